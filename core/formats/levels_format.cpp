/*
 * Reads and writes level-line text, one signal per line, parsed by parse_level_items and printed
 * by level_line. A name comment names the next signal line, and writing puts such a comment before
 * each named signal.
 */
#include "core/formats/levels_format.h"

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

}  // namespace

FormatResult<SignalList> read_levels(std::string_view text) {
    SignalList signals;
    std::string name;
    int line_number = 0;
    for (const std::string_view line : text_lines(text)) {
        ++line_number;
        // The name waits for the next signal line. A second name comment before it replaces the
        // first, and a name with no signal after it is dropped.
        if (const auto named = name_comment(line)) {
            name = *named;
            continue;
        }
        const std::string_view body = trim(line);
        if (body.empty() || body[0] == '#')
            continue;
        auto levels = parse_level_items(body);
        if (!levels)
            return FormatError{Code::BadStructure, line_number, name, levels.error()};
        Signal signal;
        signal.name = std::move(name);
        // The name is cleared after it is moved, so the next signal without its own comment gets
        // an empty name rather than a moved-from string.
        name.clear();
        signal.durations_us = std::move(levels).value();
        if (auto bad = check_durations(signal, line_number))
            return *bad;
        signals.push_back(std::move(signal));
    }
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

FormatResult<std::string> write_levels(const SignalList& signals) {
    return write_each(signals, [](const Signal& signal, std::string& out) {
        if (!signal.name.empty())
            out += name_comment_line(signal.name) + "\n";
        out += level_line(signal.durations_us) + "\n";
    });
}

}  // namespace lumivex
