/*
 * Reads and writes a four-column CSV of levels: channel number, level number, H or L, and
 * duration. read_csv needs kCsvHeader as the first nonblank line. After it, each signal starts at
 * level 1 and continues with consecutive levels, H on odd numbers and L on even ones. Each signal
 * is named "channel N" after its first cell. write_csv writes the same layout, numbering signals
 * from 1 in list order.
 */
#include "core/formats/csv_format.h"

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

// Splits at every comma and trims each cell. A line without commas gives one cell; "1,2,H," gives
// four cells, the last one empty.
std::vector<std::string_view> cells(std::string_view line) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t comma = line.find(',');
        out.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos)
            return out;
        line.remove_prefix(comma + 1);
    }
}

}  // namespace

FormatResult<SignalList> read_csv(std::string_view text) {
    SignalList signals;
    int line_number = 0;
    bool header_seen = false;
    for (const std::string_view line : text_lines(text)) {
        ++line_number;
        const std::string_view body = trim(line);
        // Blank lines are skipped anywhere, before the header too.
        if (body.empty())
            continue;
        if (!header_seen) {
            if (body != kCsvHeader)
                return FormatError{Code::BadHeader, line_number, {}, std::string(body)};
            header_seen = true;
            continue;
        }
        const auto row = cells(body);
        if (row.size() != 4)
            return FormatError{Code::BadStructure, line_number, {}, std::string(body)};
        std::int32_t channel = 0, level = 0;
        if (!parse_whole_number(row[0], channel) || channel < 1)
            return FormatError{Code::BadNumber, line_number, {}, std::string(row[0])};
        if (!parse_whole_number(row[1], level) || level < 1)
            return FormatError{Code::BadNumber, line_number, {}, std::string(row[1])};
        // The channel number only names the signal: two runs of channel 1, each starting at level
        // 1, become two signals with the same name.
        const std::string key = "channel " + std::to_string(channel);
        const auto duration = decimal_number(row[3]);
        if (!duration)
            return FormatError{Code::BadNumber, line_number, key, std::string(row[3])};
        if (!valid_duration(*duration))
            return FormatError{Code::BadDuration, line_number, key, std::string(row[3])};
        // A new channel starts at level 1; levels run on without gaps.
        if (level == 1) {
            signals.push_back(Signal{});
            signals.back().name = key;
        } else if (signals.empty() || signals.back().name != key ||
                   static_cast<std::size_t>(level) != signals.back().durations_us.size() + 1) {
            // Rejects a level that does not follow the last signal's count or that carries another
            // channel number: levels 1, 2, 4 fail at 4.
            return FormatError{Code::LevelOrder, line_number, key, std::string(body)};
        }
        const std::string_view state = level % 2 == 1 ? "H" : "L";
        // Cells are trimmed, so the state cell must be exactly "H" or "L", checked after the level
        // order.
        if (row[2] != state)
            return FormatError{Code::LevelOrder, line_number, key, std::string(body)};
        signals.back().durations_us.push_back(*duration);
    }
    // Text with no header (empty or all blank) reports MissingField; a header with no rows reports
    // Empty.
    if (!header_seen)
        return FormatError{Code::MissingField, 0, {}, std::string(kCsvHeader)};
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

FormatResult<std::string> write_csv(const SignalList& signals) {
    if (auto missing = require_durations(signals))
        return *missing;
    std::string out = std::string(kCsvHeader) + "\n";
    for (std::size_t s = 0; s < signals.size(); ++s) {
        if (auto bad = check_durations(signals[s]))
            return *bad;
        const auto& durations = signals[s].durations_us;
        for (std::size_t i = 0; i < durations.size(); ++i) {
            // The signal's own name is not written; the channel column is its position s + 1.
            out += std::to_string(s + 1) + "," + std::to_string(i + 1) + "," +
                   (i % 2 == 0 ? "H" : "L") + "," + number_text(durations[i]) + "\n";
        }
    }
    return out;
}

}  // namespace lumivex
