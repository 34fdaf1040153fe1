#include "cli/command_registry.h"

#include <algorithm>

namespace lumivex {

namespace {

// Filled from static initialisers of other files: made on first use.
std::vector<Command>& commands() {
    static std::vector<Command> registered;
    return registered;
}

}  // namespace

bool register_command(const Command& command) {
    commands().push_back(command);
    return true;
}

std::vector<Command> registered_commands() {
    std::vector<Command> sorted = commands();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Command& a, const Command& b) { return a.rank < b.rank; });
    return sorted;
}

}  // namespace lumivex
