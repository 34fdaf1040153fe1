#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/exit_after_start.h"
#include "app/main_form.h"
#include "app/program.h"
#include "capture/report_dump.h"
#include "i18n/captions.h"
#include "storage/text_file.h"
#include "storage/waveform_file_commands.h"
#include "tester/tester_form.h"
#include "tester/tone.h"
#include "widgets/qt_text.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

constexpr const char* kUsage =
    "usage: lumivex [--help] [--demo | --replay DUMP] [--exit-after-start]\n"
    "\n"
    "Infrared remote-control waveform analyser and production tester.\n"
    "\n"
    "  --demo          no capture box needed: a simulated box sends captures of\n"
    "                  common remotes (NEC, Samsung, Sony, RC5, air conditioner)\n"
    "                  every 2 seconds\n"
    "  --replay DUMP   a simulated box sends the reports of a report dump (one\n"
    "                  report per line, its data bytes as two-digit hexadecimal,\n"
    "                  as read by lumivex-cli frame), one frame a second\n"
    "  --exit-after-start\n"
    "                  start, show and paint the main window, then close it as\n"
    "                  the user would (the settings file is written as at every\n"
    "                  close); for timing the start-up\n";

#if defined(_WIN32)
// On Windows the program is a windowed one and has no console of its own:
// started from a command prompt, it writes its usage and messages there
// (output that was redirected stays redirected).
void write_to_parent_console() {
    const bool out = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr;
    const bool err = GetStdHandle(STD_ERROR_HANDLE) != nullptr;
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!out)
        (void)std::freopen("CONOUT$", "w", stdout);
    if (!err)
        (void)std::freopen("CONOUT$", "w", stderr);
}
#endif

int usage_error(const std::string& message) {
    std::fprintf(stderr, "lumivex: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    write_to_parent_console();
#endif
    lumivex::ProgramOptions options;
    bool demo = false;
    const char* replay = nullptr;
    bool exit_after_start = false;
    // Hidden, for measuring the memory of a loaded program: a waveform file
    // opened as File/Open does, and a test file opened in the tester window
    // as its open button does.
    const char* open_waveform = nullptr;
    const char* open_test_file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
        } else if (std::strcmp(argv[i], "--replay") == 0) {
            if (i + 1 >= argc)
                return usage_error("--replay needs a report dump");
            replay = argv[++i];
        } else if (std::strcmp(argv[i], "--exit-after-start") == 0) {
            exit_after_start = true;
        } else if (std::strcmp(argv[i], "--open-waveform") == 0 && i + 1 < argc) {
            open_waveform = argv[++i];
        } else if (std::strcmp(argv[i], "--open-test-file") == 0 && i + 1 < argc) {
            open_test_file = argv[++i];
        } else {
            return usage_error(std::string("unknown option ") + argv[i]);
        }
    }
    lumivex::check_platform();
    if (demo && replay != nullptr)
        return usage_error("--demo and --replay exclude each other");
    if (demo)
        options.devices = lumivex::ProgramOptions::Devices::Demo;
    if (replay != nullptr) {
        auto text = lumivex::read_text_file(replay);
        if (!text) {
            std::fprintf(stderr, "lumivex: %s\n", text.error().c_str());
            return 1;
        }
        auto reports = lumivex::parse_report_dump(*text);
        if (!reports) {
            std::fprintf(stderr, "lumivex: %s: %s\n", replay, reports.error().c_str());
            return 1;
        }
        options.devices = lumivex::ProgramOptions::Devices::Replay;
        options.replay_reports = std::move(*reports);
    }

    QApplication app(argc, argv);
    lumivex::set_tone_message_pump([] { QApplication::processEvents(); });
    QApplication::setApplicationName(lumivex::qs(lumivex::kApplicationTitle));
    lumivex::Program program(std::move(options));
    if (open_waveform != nullptr)
        program.mainForm->waveform_file().open_at(QString::fromLocal8Bit(open_waveform));
    if (open_test_file != nullptr) {
        program.mainForm->N9Click();
        program.Form1->open_test_file_at(QString::fromLocal8Bit(open_test_file));
    }
    if (exit_after_start)
        lumivex::exit_after_start(*program.mainForm);
    program.mainForm->show();
    return QApplication::exec();
}
