/*
 * Entry point: hands run_cli every argument, the program name included, along with the standard
 * streams.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv, argv + argc);
    return lumivex::run_cli(args, std::cin, std::cout, std::cerr);
}
