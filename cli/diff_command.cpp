/*
 * Compares the levels of two captured channels and prints a table of the levels that fall outside
 * the tolerance. Each reference, FILE or FILE:CHANNEL, is read into a ChannelStore as File/Open
 * reads waveform files, and the level durations of its channel are copied out. compare_levels does
 * the matching, and run_diff only formats the result. A bad range or a capture that cannot be read
 * prints one line on err and returns kDiffTrouble before anything is written to out. Otherwise the
 * result is kDiffWithin or kDiffDiffers.
 */
#include "cli/diff_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "cli/command_registry.h"
#include "core/analysis/compare.h"
#include "core/formats/waveform_file.h"
#include "core/tester/judging.h"
#include "core/text/text.h"

namespace lumivex {

namespace {

// name is what the "A:" and "B:" header lines show, and the channel in it is the one actually
// chosen.
struct Capture {
    std::string name;  // FILE:CHANNEL
    std::vector<double> levels;
};

int trouble(std::ostream& err, const std::string& message) {
    err << "lumivex-cli: " << message << "\n";
    return kDiffTrouble;
}

// The levels of the channel a reference names, as File/Open stores them.
std::optional<Capture> read_capture(const std::string& text, std::ostream& err) {
    // parse_capture_reference fills this in on failure; it starts out as EmptyName for the text
    // given.
    CaptureReferenceError error{CaptureReferenceError::Code::EmptyName, text, 0};
    const auto reference = parse_capture_reference(text, &error);
    if (!reference) {
        trouble(err, describe(error));
        return std::nullopt;
    }
    const WaveFileRead read = read_waveform_file(reference->file);
    if (!read.ok()) {
        trouble(err, reference->file + ": " + describe(read.failure(), Language::English));
        return std::nullopt;
    }
    ChannelStore store;
    apply_waveform_file(store, read.value());
    // Channel 0 means the reference named no channel. The loop then takes the lowest-numbered
    // channel whose channel_ready is 1 and stops there, so with channels 2 and 3 ready it picks 2.
    int channel = reference->channel;
    for (int ch = 1; channel == 0 && ch <= kChannelCount; ++ch) {
        if (store.channel(ch).channel_ready == 1)
            channel = ch;
    }
    if (channel == 0) {
        trouble(err, describe(CaptureReferenceError{CaptureReferenceError::Code::FileHasNoChannel,
                                                    reference->file, 0}));
        return std::nullopt;
    }
    const Channel& stored = store.channel(channel);
    // A channel that was named must be ready too, or the reference fails with NoSuchChannel.
    if (stored.channel_ready != 1) {
        trouble(err, describe(CaptureReferenceError{CaptureReferenceError::Code::NoSuchChannel,
                                                    reference->file, channel}));
        return std::nullopt;
    }
    Capture capture{reference->file + ":" + std::to_string(channel), {}};
    // Only the first level_count() entries of wave_levels are copied; any entries after them are
    // left out.
    capture.levels.assign(stored.wave_levels.begin(),
                          stored.wave_levels.begin() + stored.level_count());
    return capture;
}

// A value of any length (a level of 1e300 µs has 300 digits): never cut, so
// a row always ends with its own line break.
std::string number(const char* format, std::optional<double> value) {
    if (!value)
        return "-";
    // The first call only measures the length. The buffer gets one extra byte for snprintf's
    // terminating zero, which pop_back then removes. A negative length gives an empty text.
    const int length = std::snprintf(nullptr, 0, format, *value);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, *value);
    text.pop_back();
    return text;
}

// `text` in a column `width` wide, right-aligned (a longer text is kept whole).
std::string column(const std::string& text, std::size_t width) {
    // For example, "12.5" in a column 12 wide gets 8 leading spaces, while a 15-character value is
    // printed whole and widens its row.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

int run_diff(const DiffOptions& options, std::ostream& out, std::ostream& err) {
    // The range must parse as a percentage and must not be negative; both captures are read only
    // after that check.
    const std::optional<double> tolerance = parse_tolerance(options.range);
    if (!tolerance || *tolerance < 0)
        return trouble(
            err, "the range \"" + shown_excerpt(options.range) + "\" is not a percentage like 20%");
    const std::optional<Capture> a = read_capture(options.a, err);
    if (!a)
        return kDiffTrouble;
    const std::optional<Capture> b = read_capture(options.b, err);
    if (!b)
        return kDiffTrouble;

    const LevelComparison comparison = compare_levels(a->levels, b->levels, *tolerance);
    out << "A: " << a->name << " (" << comparison.a_count << " levels)\n";
    out << "B: " << b->name << " (" << comparison.b_count << " levels)\n";
    if (!comparison.within()) {
        // Only the header and the short level-number and high/low cells go through this 160-byte
        // buffer; the numbers go through number(), so they are never cut.
        char line[160];
        std::snprintf(line, sizeof line, "%-6s %-4s %12s %12s %12s %9s\n", "level", "", "A us",
                      "B us", "B-A us", "B-A %");
        out << line;
        for (const LevelDifference& d : comparison.differing) {
            // Each row shows the level's number and whether it is a mark (high) or a space (low);
            // a value missing from one capture prints as "-".
            std::snprintf(line, sizeof line, "%-6d %-4s ", d.number, d.is_mark() ? "high" : "low");
            out << line << column(number("%.1f", d.a), 12) << ' ' << column(number("%.1f", d.b), 12)
                << ' ' << column(number("%+.1f", d.difference_us()), 12) << ' '
                << column(number("%+.1f", d.difference_percent()), 9) << '\n';
        }
    }
    // The count is that of the longer capture, so captures of 40 and 42 levels report "of 42".
    const int compared = std::max(comparison.a_count, comparison.b_count);
    if (comparison.within()) {
        out << "all " << compared << " levels within " << options.range << "\n";
        return kDiffWithin;
    }
    out << comparison.differing.size() << " of " << compared << " levels differ by more than "
        << options.range << "\n";
    return kDiffDiffers;
}

namespace {

void set_up(CLI::App& diff, CommandRun& chosen) {
    auto options = std::make_shared<DiffOptions>();
    diff.add_option("--range", options->range, "the tolerance (20% unless given)")
        ->option_text("P%");
    diff.add_option("A", options->a, "the reference capture: FILE or FILE:CHANNEL")->required();
    diff.add_option("B", options->b, "the capture compared: FILE or FILE:CHANNEL")->required();
    run_when_parsed(diff, chosen, options, [](const DiffOptions& parsed, const CommandStreams& s) {
        return run_diff(parsed, s.out, s.err);
    });
}

// Registered from a static initialiser at rank 50, which sets its place in --help.
[[maybe_unused]] const bool registered = register_command(
    {"diff", 50,
     "Compare two captures level by level and list the levels of B that lie outside A's "
     "level +- the range. A and B are waveform files: FILE (its first channel) or "
     "FILE:CHANNEL (1..4). Exit status 0 when every level is within the range, 1 when "
     "some differ, 2 for a usage error or a capture that cannot be read.",
     set_up});

}  // namespace

}  // namespace lumivex
