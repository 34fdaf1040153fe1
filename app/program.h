// The running program: the store, the language flag and the three windows,
// created in the start-up order. main() and the window tests both use it.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/source_directories.h"

#include "core/capture/channel_store.h"
#include "core/capture/report_dump.h"
#include "core/text/words.h"

namespace lumivex {

class TmainForm;
class TForm1;
class TForm2;
class LineWindow;
class StationStores;
class YieldWindow;
class HidBackend;
class SimulatedBox;
class QtTranslations;
class SourceLink;
class SourceMenu;
class SendWindow;

// Where the capture box's reports come from.
struct ProgramOptions {
    enum class Devices {
        System,  // the computer's HID devices (hidapi)
        Demo,    // a simulated box sending built-in captures of common remotes
        Replay,  // a simulated box sending replay_reports once
    };
    Devices devices = Devices::System;
    std::vector<ReportBytes> replay_reports;
    // When set, the HID devices are these instead (tests plug simulated boxes
    // into a virtual bus); a demo or replay box is plugged into it when it is
    // a virtual bus.
    std::shared_ptr<HidBackend> backend;
    // When set, the production line keeps its records in what this opens
    // (tests); otherwise in the databases the program was built with.
    std::shared_ptr<StationStores> station_stores;
    // The sources of captures besides the box (Source menu, Send window);
    // none given: this computer's (system_source_directories).
    std::optional<SourceDirectories> source_directories;
};

// The language of Qt's own texts for the interface language: "zh_CN" for
// Chinese, the code of the added language in use, none for English.
QString qt_language_code(Language language);

class Program {
  public:
    // Creates the main window (its creation reads the settings and arms the
    // start-up timer), then the tester and About windows, hidden. Needs a
    // QApplication.
    explicit Program(ProgramOptions options = {});
    ~Program();

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ChannelStore store;
    UiLanguage language;
    std::unique_ptr<TmainForm> mainForm;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
    // What keeps the production line's records, made before the window.
    std::shared_ptr<StationStores> station_stores;
    // The production-line windows beside the tester, on the main window's
    // "Production" menu.
    std::unique_ptr<LineWindow> line_window;
    std::unique_ptr<YieldWindow> yield_window;
    // The HID devices the main window's controller sees, and the simulated
    // box of a demo or replay run.
    std::shared_ptr<HidBackend> hid_backend;
    std::unique_ptr<SimulatedBox> simulated_box;
    // Qt's own texts (file dialogs, message box buttons) follow the
    // interface language.
    std::unique_ptr<QtTranslations> qt_translations;

    // Where captures come from besides the box: the running source and its
    // menu.
    SourceLink* source_link = nullptr;
    SourceMenu* source_menu = nullptr;
    // Signal → Send...
    std::unique_ptr<SendWindow> send_window;

  private:
    void add_line_windows(std::shared_ptr<StationStores> stores);
    void add_pause_item();
    void add_send_window();
};

}  // namespace lumivex
