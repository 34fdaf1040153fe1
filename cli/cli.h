// lumivex-cli: the program's rules on the command line, without windows.
//   lumivex-cli frame [FILE]    report dump -> level line of every frame
//   lumivex-cli encode [FILE]   level lines -> report dump of their frames
//   lumivex-cli decode [--coefficient K] [--language en|zh] FILE
//                               waveform file -> memo lines (level line, bits, hex)
//   lumivex-cli records export|yield ...   production records (cli/records_command.h)
//   lumivex-cli language check FILE | template   language files (cli/language_command.h)
// Every subcommand is in its own file, cli/<name>_command.cpp, and adds
// itself to cli/command_registry.h.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lumivex {

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err);

}  // namespace lumivex
