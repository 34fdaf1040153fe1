// The subcommands of lumivex-cli. Each lives in its own file
// (cli/<name>_command.cpp) that adds itself here from a static initialiser:
//   [[maybe_unused]] const bool registered =
//       register_command({"frame", 10, "Read a report dump ...", set_up});
// run_cli adds every registered command, by rank, to the program's CLI::App
// under its name and description and lets it set up its options, so the rank
// is the order --help lists them in.
// lumivex_cli is an OBJECT library: every command's object file is linked
// into each program that links it, though nothing names the file.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumivex {

struct CommandStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// What a parsed subcommand runs once the whole command line is parsed; its
// answer is the exit status.
using CommandRun = std::function<int(const CommandStreams&)>;

// Sets up one subcommand's options (and its own subcommands) on COMMAND; its
// callback hands what it runs to CHOSEN. What the options fill is owned by
// the callbacks, so it lives as long as COMMAND.
using CommandSetUp = void (*)(CLI::App& command, CommandRun& chosen);

struct Command {
    std::string_view name;
    int rank = 0;  // lower first in --help
    std::string_view description;
    CommandSetUp set_up = nullptr;
};

// Adds a command; always true (for a static initialiser).
bool register_command(const Command& command);

// Every registered command by rank.
std::vector<Command> registered_commands();

// Once COMMAND is parsed, FINISH completes or checks the options (a CLI::Error
// for a usage error) and CHOSEN gets RUN over them.
template <class Options, class Run, class Finish>
void run_when_parsed(CLI::App& command, CommandRun& chosen, std::shared_ptr<Options> options,
                     Run run, Finish finish) {
    command.callback([&chosen, options, run, finish] {
        finish(*options);
        chosen = [options, run](const CommandStreams& streams) { return run(*options, streams); };
    });
}

template <class Options, class Run>
void run_when_parsed(CLI::App& command, CommandRun& chosen, std::shared_ptr<Options> options,
                     Run run) {
    run_when_parsed(command, chosen, std::move(options), run, [](Options&) {});
}

// A command whose one argument is the file it reads (standard input when not
// given or -): the argument with `help`, and `run` given its path.
template <class Run>
void run_on_file(CLI::App& command, CommandRun& chosen, const std::string& help, Run run) {
    auto file = std::make_shared<std::string>();
    command.add_option("FILE", *file, help);
    run_when_parsed(command, chosen, file, run);
}

}  // namespace lumivex
