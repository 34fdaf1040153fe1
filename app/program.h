// The running program: the store, the language flag and the three windows,
// created in the start-up order. main() and the window tests both use it.
#pragma once

#include <memory>

#include "capture/channel_store.h"
#include "i18n/captions.h"

namespace lumivex {

class TmainForm;
class TForm1;
class TForm2;

class Program {
  public:
    // Creates the main window (its creation reads the settings and arms the
    // start-up timer), then the tester and About windows, hidden. Needs a
    // QApplication.
    Program();
    ~Program();

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ChannelStore store;
    UiLanguage language;
    std::unique_ptr<TmainForm> mainForm;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
};

}  // namespace lumivex
