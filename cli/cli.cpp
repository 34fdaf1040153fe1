#include "cli/cli.h"

#include <CLI/CLI.hpp>

#include <istream>
#include <ostream>

#include "cli/command_registry.h"
#include "core/text/text_file.h"

namespace lumivex {

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err) {
    CLI::App app{"The rules of the Lumivex analyser and tester without windows.", "lumivex-cli"};
    app.require_subcommand(1);
    // The same command line on every system: on Windows CLI11 would take an
    // argument such as "/data/dump.txt" for an option "/data". Set before the
    // subcommands are added, which inherit it.
    app.allow_windows_style_options(false);
    app.footer(
        "FILE of frame, encode and convert defaults to standard input; lines may end "
        "with LF, CR LF or CR and hold at most " +
        std::to_string(kMaxLineBytes) + " bytes. Files read whole hold at most " +
        std::to_string(kMaxTextFileBytes) + " bytes.");
    app.failure_message([](const CLI::App* command, const CLI::Error& e) {
        std::string message = "lumivex-cli: " + std::string(e.what()) + "\n";
        message += "Run '" + command->get_name() + " --help' for the usage.\n";
        return message;
    });
    // Each subcommand's file adds it (cli/command_registry.h); the one parsed
    // leaves what it runs here.
    CommandRun command;
    for (const Command& registered : registered_commands())
        registered.set_up(
            *app.add_subcommand(std::string(registered.name), std::string(registered.description)),
            command);

    try {
        // The parser takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        if (!reversed.empty())
            reversed.pop_back();  // the program's own name
        app.parse(std::move(reversed));
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return status == 0 ? 0 : 2;
    }
    return command(CommandStreams{in, out, err});
}

}  // namespace lumivex
