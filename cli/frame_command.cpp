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

int run_frame(const std::string& file, std::istream& in, std::ostream& out, std::ostream& err) {
    Input input(file, in);
    if (!input.ok())
        return open_failed(err, input);
    ChannelStore store;
    FrameCollector collector(store);
    return each_line(input, err, [&](const std::string& line, int line_number) {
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

void set_up(CLI::App& app, CommandRun& chosen) {
    auto file = std::make_shared<std::string>();
    CLI::App* frame = app.add_subcommand(
        "frame",
        "Read a report dump (one input report per line, its data bytes as two-digit hex "
        "separated by blanks; blank lines and lines starting with '#' are skipped) and print "
        "the level line of every frame.");
    frame->add_option("FILE", *file, "the dump (standard input when not given or -)");
    frame->callback([file, &chosen] {
        chosen = [file](const CommandStreams& s) { return run_frame(*file, s.in, s.out, s.err); };
    });
}

[[maybe_unused]] const bool registered = register_command({"frame", 10, set_up});

}  // namespace

}  // namespace lumivex
