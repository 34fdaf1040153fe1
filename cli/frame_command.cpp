// lumivex-cli frame [FILE]: report dump -> level line of every frame.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/command_support.h"
#include "core/capture/channel_store.h"
#include "core/capture/frame_decoder.h"
#include "core/capture/report_dump.h"

namespace lumivex {

namespace {

int run_frame(const std::string& file, const CommandStreams& streams) {
    std::ostream& out = streams.out;
    std::ostream& err = streams.err;
    ChannelStore store;
    FrameCollector collector(store);
    return each_line_of(file, streams.in, err, [&](const std::string& line, int line_number) {
        auto report = parse_dump_line(line, line_number);
        if (!report) {
            err << "lumivex-cli: " << report.error() << "\n";
            return 1;
        }
        if (report.value()) {
            if (const DecodedFrame* frame = collector.add_report(*report.value()))
                out << frame->level_line << "\n";
        }
        return 0;
    });
}

void set_up(CLI::App& frame, CommandRun& chosen) {
    run_on_file(frame, chosen, "the dump (standard input when not given or -)", run_frame);
}

[[maybe_unused]] const bool registered = register_command(
    {"frame", 10,
     "Read a report dump (one input report per line, its data bytes as two-digit hex "
     "separated by blanks; blank lines and lines starting with '#' are skipped) and print "
     "the level line of every frame.",
     set_up});

}  // namespace

}  // namespace lumivex
