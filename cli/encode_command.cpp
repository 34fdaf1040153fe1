// lumivex-cli encode [FILE]: level lines -> report dump of their frames.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/command_support.h"
#include "core/capture/frame_encoder.h"
#include "core/capture/level_line.h"
#include "core/capture/report_dump.h"

namespace lumivex {

namespace {

int run_encode(const std::string& file, const CommandStreams& streams) {
    std::ostream& out = streams.out;
    std::ostream& err = streams.err;
    return each_line_of(file, streams.in, err, [&](const std::string& line, int line_number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            return 0;
        auto levels = parse_level_items(line);
        if (!levels) {
            err << "lumivex-cli: line " << line_number << ": " << levels.error() << "\n";
            return 1;
        }
        auto frame = encode_frame(*levels);
        if (!frame) {
            err << "lumivex-cli: line " << line_number << ": " << frame.error() << "\n";
            return 1;
        }
        for (const Report& report : *frame)
            out << dump_line(report) << "\n";
        return 0;
    });
}

void set_up(CLI::App& encode, CommandRun& chosen) {
    run_on_file(encode, chosen, "the level lines (standard input when not given or -)", run_encode);
}

[[maybe_unused]] const bool registered = register_command(
    {"encode", 20,
     "Read level lines (\"1H_9000 2L_4500 ...\") and print the report dump of the frame "
     "that carries each.",
     set_up});

}  // namespace

}  // namespace lumivex
