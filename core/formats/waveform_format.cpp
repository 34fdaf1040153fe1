/*
 * Adapts the waveform file to the generic signal interchange. read_waveform runs
 * read_waveform_text and turns each accepted block into a Signal named after its channel.
 * write_waveform checks a signal list against the file's limits before building the tag and level
 * lines. File errors become FormatError values whose line numbers count the tag line and the level
 * line of each block.
 */
#include "core/formats/waveform_format.h"

#include "core/capture/channel_store.h"
#include "core/capture/level_line.h"
#include "core/formats/waveform_file.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

std::string channel_name(int channel) {
    return "channel " + std::to_string(channel);
}

}  // namespace

FormatResult<SignalList> read_waveform(std::string_view text) {
    const WaveFileRead read = read_waveform_text(text);
    if (!read.ok()) {
        const WaveFileError& error = read.failure();
        // Each block is a tag line and a level line.
        const int line = error.block > 0 ? 2 * error.block : 1;
        if (error.kind == WaveFileError::Kind::BadDuration)
            return FormatError{Code::BadNumber, line, channel_name(error.block), error.text};
        return FormatError{Code::BadHeader, line > 1 ? line - 1 : 1, {}, error.tag};
    }
    SignalList signals;
    for (const WaveBlock& block : read.value().blocks) {
        Signal signal;
        signal.name = channel_name(block.channel);
        signal.durations_us = block.line.levels;
        if (auto bad = check_durations(signal))
            return *bad;
        // A block without one complete pair has no durations; it is dropped rather than returned
        // as an empty signal.
        if (signal.durations_us.empty())
            continue;
        signals.push_back(std::move(signal));
    }
    // Empty when every block was rejected or had no complete pair.
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

FormatResult<std::string> write_waveform(const SignalList& signals) {
    if (auto missing = require_durations(signals))
        return *missing;
    if (signals.size() > static_cast<std::size_t>(kWaveFileBlocks))
        return FormatError{Code::TooManySignals, 0, {}, std::to_string(kWaveFileBlocks)};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const Signal& signal = signals[i];
        if (auto bad = check_durations(signal))
            return *bad;
        if (signal.durations_us.size() > static_cast<std::size_t>(kMaxLevels))
            return FormatError{Code::TooLong, 0, signal.name, std::to_string(kMaxLevels)};
        // The file keeps high/low pairs: a lone high would not read back.
        if (signal.durations_us.size() < 2)
            return FormatError{Code::OddCount, 0, signal.name, "a single level"};
        // Channels follow list order, so the third signal is written as save_3 whatever its name.
        lines.push_back(channel_tag(static_cast<int>(i) + 1));
        // Three durations pass the checks and are written, but reading drops the lone third level
        // and returns two.
        lines.push_back(level_line(signal.durations_us));
    }
    lines.emplace_back(kWaveEndTag);
    return join_lines_crlf(lines);
}

}  // namespace lumivex
