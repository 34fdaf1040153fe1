// Signal → Generate...: the item and the window it opens.
#pragma once

#include "core/text/words.h"

namespace lumivex {

class GenerateWindow;
class SignalExchange;
class TmainForm;

// Adds Generate... to the Signal menu of both bars; the window follows the
// program's language.
GenerateWindow* add_generate_item(TmainForm& form, SignalExchange& exchange,
                                  const UiLanguage& language);

}  // namespace lumivex
