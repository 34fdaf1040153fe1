// The subcommands of lumivex-cli. Each lives in its own file
// (cli/<name>_command.cpp) that adds itself here from a static initialiser:
//   [[maybe_unused]] const bool registered = register_command({"frame", 10, set_up});
// run_cli asks every registered command, by rank, to set itself up on the
// program's CLI::App, so the rank is the order --help lists them in.
// lumivex_cli is an OBJECT library: every command's object file is linked
// into each program that links it, though nothing names the file.
#pragma once

#include <functional>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace lumivex {

struct CommandStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// What a parsed subcommand runs once the whole command line is parsed; its
// answer is the exit status.
using CommandRun = std::function<int(const CommandStreams&)>;

// Adds one subcommand (and its own subcommands) to the program's APP; its
// callback hands what it runs to CHOSEN. What the options fill is owned by
// the callbacks, so it lives as long as APP.
using CommandSetUp = void (*)(CLI::App& app, CommandRun& chosen);

struct Command {
    std::string_view name;
    int rank = 0;  // lower first in --help
    CommandSetUp set_up = nullptr;
};

// Adds a command; always true (for a static initialiser).
bool register_command(const Command& command);

// Every registered command by rank.
std::vector<Command> registered_commands();

}  // namespace lumivex
