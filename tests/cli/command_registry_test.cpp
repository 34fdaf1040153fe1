// Every subcommand adds itself to the registry from its own file; --help
// lists them in the registry's order, each once.
#include "cli/command_registry.h"

#include <gtest/gtest.h>
#include <CLI/CLI.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace lumivex {
namespace {

using test::CliRun;
using test::run;

// The names under "Subcommands:" in a help text, in their order.
std::vector<std::string> listed_subcommands(const std::string& help) {
    std::vector<std::string> names;
    std::istringstream lines(help);
    std::string line;
    bool in_list = false;
    while (std::getline(lines, line)) {
        if (line == "Subcommands:") {
            in_list = true;
        } else if (in_list) {
            if (line.empty())
                break;
            std::istringstream words(line);
            std::string name;
            words >> name;
            names.push_back(name);
        }
    }
    return names;
}

// The subcommands in the order --help has always listed them.
std::vector<std::string> in_help_order() {
    std::vector<std::string> names{"frame", "encode", "decode", "judge", "diff", "convert"};
#if defined(LUMIVEX_HAVE_DATABASES)
    names.insert(names.end(), {"records", "line"});
#endif
    names.insert(names.end(), {"language", "generate", "identify"});
#if defined(LUMIVEX_HAVE_LIRC)
    names.insert(names.end(), {"capture", "send"});
#endif
    return names;
}

TEST(CommandRegistry, HelpListsEveryRegisteredCommandOnceInItsOrder) {
    const std::vector<Command> commands = registered_commands();
    std::vector<std::string> names;
    for (const Command& command : commands)
        names.emplace_back(command.name);
    // Every file's command survives linking, once, in its place.
    EXPECT_EQ(names, in_help_order());
    for (std::size_t i = 1; i < commands.size(); ++i)
        EXPECT_LT(commands[i - 1].rank, commands[i].rank) << commands[i].name;

    const CliRun help = run({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(listed_subcommands(help.out), in_help_order()) << help.out;
}

// Each command is listed with its description, answers --help and chooses a
// run only when it is parsed.
TEST(CommandRegistry, EachCommandHasItsDescriptionAndHelp) {
    const CliRun help = run({"--help"});
    for (const Command& command : registered_commands()) {
        const std::string name(command.name);
        EXPECT_NE(help.out.find(std::string(command.description)), std::string::npos) << name;

        CLI::App app;
        CommandRun chosen;
        command.set_up(app, chosen);
        EXPECT_FALSE(chosen) << name << ": a run chosen before parsing";

        const CliRun own_help = run({name, "--help"});
        EXPECT_EQ(own_help.status, 0) << name;
        EXPECT_NE(own_help.out.find("Usage: lumivex-cli " + name), std::string::npos)
            << own_help.out;
    }
}

}  // namespace
}  // namespace lumivex
