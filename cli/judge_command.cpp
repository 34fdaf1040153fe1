// lumivex-cli judge --keys TESTFILE [--range P%] [--language en|zh] WAVEFILE:
// each channel of the waveform file judged as one capture in test mode.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/command_support.h"
#include "core/capture/channel_store.h"
#include "core/formats/waveform_file.h"
#include "core/tester/judging.h"
#include "core/tester/tester_texts.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

struct JudgeOptions {
    std::string keys_file;
    std::string range{kPassRangeDefault};
    Language language = Language::English;
    std::string wave_file;
};

// Opens the keys file as the tester does in test mode, reads the pass range and the waveform file,
// then judges each ready channel as one capture and prints its report lines. Any failure before
// judging prints one message and returns 1; once judging starts, 0 is returned whatever the lines
// say.
int run_judge(const JudgeOptions& options, const CommandStreams& streams) {
    std::ostream& out = streams.out;
    std::ostream& err = streams.err;
    const std::string& keys_file = options.keys_file;
    const std::string& range = options.range;
    const Language language = options.language;
    const std::string& wave_file = options.wave_file;
    // The key table, as the tester opens it.
    TesterState tester;
    TesterMode tester_mode = TesterMode::Test;
    const Result<std::string> keys_text = read_text_file(keys_file);
    if (!keys_text) {
        err << test_file_unreadable(keys_text.error(), language) << "\n";
        return 1;
    }
    const Result<bool> opened = open_test_file(tester, tester_mode, *keys_text, language);
    if (!opened) {
        err << opened.error() << "\n";
        return 1;
    }
    // Parsed after the keys file is opened, so an unreadable keys file is reported first.
    const std::optional<double> tolerance = parse_tolerance(range);
    if (!tolerance) {
        err << pass_range_unreadable(range, language) << "\n";
        return 1;
    }

    const WaveFileRead read = read_waveform_file(wave_file);
    ChannelStore store;
    // apply_read writes its own message to err on failure, so only the status is returned here.
    if (!apply_read(read, language, store, err))
        return 1;
    // Each ready channel is one capture handed over to the tester in test mode.
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const Channel& channel = store.channel(ch);
        // Only channels whose channel_ready is 1 are judged; any other value skips the channel.
        if (channel.channel_ready != 1)
            continue;
        const int count = channel.level_count();
        // The levels are copied into the store's tester buffer and the count set to match, so
        // judge_capture sees only this channel's levels, overwriting the previous channel's.
        std::copy_n(channel.wave_levels.begin(), count, store.tester_levels.begin());
        store.tester_level_count = count;
        for (const ReportLine& line : judge_capture(
                 tester, store.tester_levels, store.tester_level_count, *tolerance, language)) {
            out << line.text << "\n";
        }
    }
    return 0;
}

void set_up(CLI::App& judge, CommandRun& chosen) {
    // Held by a shared pointer so the fields CLI11 writes into outlive set_up for run_judge.
    auto options = std::make_shared<JudgeOptions>();
    judge.add_option("--keys", options->keys_file, "the test file with the learned keys")
        ->required()
        ->option_text("TESTFILE");
    judge.add_option("--range", options->range, "the pass range (20% unless given)")
        ->option_text("P%");
    add_language_option(judge, options->language);
    judge.add_option("WAVEFILE", options->wave_file, "the waveform file")->required();
    run_when_parsed(judge, chosen, options, run_judge);
}

[[maybe_unused]] const bool registered = register_command(
    {"judge", 40,
     "Open a test file as the tester does, judge each channel of the waveform file as one "
     "capture in test mode and print the report lines.",
     set_up});

}  // namespace

}  // namespace lumivex
