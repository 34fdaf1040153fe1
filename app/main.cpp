/*
 * Entry point. It prints the usage without starting Qt when help is asked for. Otherwise it lets
 * QApplication take Qt's own options, then parses the program's options from what is left. A
 * replay dump is read and checked before any window exists. Then it builds the Program, optionally
 * loads the hidden measurement files, arms the timed exit, shows the main window and runs the
 * event loop. It returns 0 for help, 2 for a usage error and 1 for an unreadable or unparsable
 * dump; otherwise it returns what the event loop returns.
 */
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <cstdio>
#include <cstring>
#include <string>

#include "adapters/sound/tone.h"
#include "app/exit_after_start.h"
#include "app/main_form.h"
#include "app/program.h"
#include "core/capture/report_dump.h"
#include "core/text/text_file.h"
#include "core/words/captions.h"
#include "ui/analyser/waveform_file_commands.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// Printed to stdout for --help, and to stderr after the message of every usage error.
constexpr const char* kUsage =
    "usage: lumivex [--help] [--demo | --replay DUMP] [--exit-after-start] [Qt options]\n"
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
    "                  close); for timing the start-up\n"
    "\n"
    "Qt's own options are taken too, among them -platform NAME (offscreen, xcb,\n"
    "wayland ...), -style NAME and -reverse.\n";

#if defined(_WIN32)
// On Windows the program is a windowed one and has no console of its own:
// started from a command prompt, it writes its usage and messages there
// (output that was redirected stays redirected).
void write_to_parent_console() {
    // GetStdHandle gives null when the process has no handle for that stream. A redirected stream
    // has a handle and is never reopened.
    const bool out = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr;
    const bool err = GetStdHandle(STD_ERROR_HANDLE) != nullptr;
    // Nothing is done when both streams already exist, or when there is no parent console to
    // attach to.
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!out)
        (void)std::freopen("CONOUT$", "w", stdout);
    if (!err)
        (void)std::freopen("CONOUT$", "w", stderr);
}
#endif

// Usage errors end with code 2, which keeps them apart from the code 1 of a dump that cannot be
// used.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "lumivex: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Scans the raw arguments before QApplication exists, so help works with no display. Any argument
// equal to --help or -h counts, wherever it stands.
bool asks_for_help(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    write_to_parent_console();
#endif
    // The usage needs no display.
    if (asks_for_help(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    lumivex::check_platform();
    // QApplication takes Qt's own options (-platform, -style, ...) out of the
    // arguments; ours are read from what is left.
    QApplication app(argc, argv);
    const QCommandLineOption demo_option(QStringLiteral("demo"));
    const QCommandLineOption replay_option(QStringLiteral("replay"), QString(),
                                           QStringLiteral("DUMP"));
    const QCommandLineOption exit_option(QStringLiteral("exit-after-start"));
    // Hidden, for measuring the memory of a loaded program: a waveform file
    // opened as File/Open does, and a test file opened in the tester window
    // as its open button does.
    const QCommandLineOption open_waveform_option(QStringLiteral("open-waveform"), QString(),
                                                  QStringLiteral("FILE"));
    const QCommandLineOption open_test_file_option(QStringLiteral("open-test-file"), QString(),
                                                   QStringLiteral("FILE"));
    QCommandLineParser parser;
    // Lets single-dash words such as -demo be read as --demo, the same way Qt's own -platform and
    // -style are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(
        {demo_option, replay_option, exit_option, open_waveform_option, open_test_file_option});
    if (!parser.parse(QApplication::arguments())) {
        // For an unknown option the name is shown with one dash when it is one letter and two
        // dashes otherwise, for example "x" → "-x" and "foo" → "--foo". Other failures, such as
        // --replay with no value, use the parser's own text.
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return usage_error(parser.errorText().toStdString());
        const QString& name = unknown.front();
        return usage_error("unknown option " + std::string(name.size() == 1 ? "-" : "--") +
                           name.toStdString());
    }
    // The program takes no positional arguments. The first one found is reported.
    if (!parser.positionalArguments().isEmpty())
        return usage_error("unknown argument " +
                           parser.positionalArguments().front().toStdString());

    lumivex::ProgramOptions options;
    const bool demo = parser.isSet(demo_option);
    if (demo && parser.isSet(replay_option))
        return usage_error("--demo and --replay exclude each other");
    if (demo)
        options.devices = lumivex::ProgramOptions::Devices::Demo;
    if (parser.isSet(replay_option)) {
        const QString replay = parser.value(replay_option);
        // A read failure prints the reader's own message. A parse failure also names the dump
        // file.
        auto text = lumivex::read_text_file(replay.toLocal8Bit().toStdString());
        if (!text) {
            std::fprintf(stderr, "lumivex: %s\n", text.error().c_str());
            return 1;
        }
        auto reports = lumivex::parse_report_dump(*text);
        if (!reports) {
            std::fprintf(stderr, "lumivex: %s: %s\n", replay.toLocal8Bit().constData(),
                         reports.error().c_str());
            return 1;
        }
        options.devices = lumivex::ProgramOptions::Devices::Replay;
        // The parsed reports move into the options, and from there into the Program built below.
        options.replay_reports = std::move(*reports);
    }

    // The sound adapter is given a function that processes pending Qt events.
    lumivex::set_tone_message_pump([] { QApplication::processEvents(); });
    QApplication::setApplicationName(lumivex::qs(lumivex::kApplicationTitle));
    lumivex::Program program(std::move(options));
    // These hidden options run after the Program is built and before the window is shown, so the
    // loaded data is in memory when the event loop starts.
    if (parser.isSet(open_waveform_option))
        program.mainForm->waveform_file().open_at(parser.value(open_waveform_option));
    if (parser.isSet(open_test_file_option)) {
        // Opens the tester window in learn mode, as the menu command does, before loading the test
        // file into it.
        program.mainForm->N9Click();
        program.Form1->open_test_file_at(parser.value(open_test_file_option));
    }
    // Armed before show(), because the exit waits for the first paint of the main window.
    if (parser.isSet(exit_option))
        lumivex::exit_after_start(*program.mainForm);
    program.mainForm->show();
    return QApplication::exec();
}
