// lumivex --exit-after-start: the program starts as usual, shows its main
// window, and ends as soon as the window has been painted once and the
// start-up step (Timer1) has applied the stored settings and the language.
// It ends by closing the main window, the way the user would, so the close
// handler writes the settings file as at every close: an existing, valid
// file is written back with the values it held. Used to time the start-up.
#pragma once

namespace lumivex {

class TmainForm;

// Arms the exit for a main window that is about to be shown. When nothing
// has been painted after `give_up_ms`, the program ends with exit code 1
// without writing anything.
void exit_after_start(TmainForm& form, int give_up_ms = 20000);

}  // namespace lumivex
