// Runs lumivex-cli in-process with given arguments and standard input.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace lumivex::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun run(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), "lumivex-cli");
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_cli(args, in, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace lumivex::test
