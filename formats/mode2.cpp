/*
 * Reads and writes the form with one level per line: "pulse N", "space N" or "timeout N", in µs.
 * read_mode2 collects levels until a "timeout" line or a "# name:" comment closes the signal,
 * skips any spaces before the first pulse, and rejects any other line shape. Unlike the irctl
 * reader, it does not treat a blank line as the end of a signal. write_mode2 writes each level
 * rounded to whole µs and separates signals with name comments.
 */
#include "formats/mode2.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

}  // namespace

FormatResult<SignalList> read_mode2(std::string_view text) {
    SignalList signals;
    Signal current;
    auto close = [&]() {
        if (!current.durations_us.empty())
            signals.push_back(std::move(current));
        current = Signal{};
    };
    int line_number = 0;
    for (const std::string_view line : text_lines(text)) {
        ++line_number;
        if (const auto named = name_comment(line)) {
            close();
            current.name = *named;
            continue;
        }
        const std::string_view body = trim(line);
        // Blank lines are skipped without closing the current signal.
        if (body.empty() || body[0] == '#')
            continue;
        const auto items = words(body);
        // "pulse 9000" is accepted, while "pulse" alone or a third word is a structure error.
        if (items.size() != 2)
            return FormatError{Code::BadStructure, line_number, current.name, std::string(body)};
        const std::string_view kind = items[0];
        // The value of a timeout line is not read; the line only closes the signal.
        if (kind == "timeout") {
            close();
            continue;
        }
        if (kind != "pulse" && kind != "space")
            return FormatError{Code::BadStructure, line_number, current.name, std::string(body)};
        const auto value = decimal_number(items[1]);
        if (!value)
            return FormatError{Code::BadNumber, line_number, current.name, std::string(items[1])};
        if (*value <= 0)
            return FormatError{Code::BadDuration, line_number, current.name, std::string(items[1])};
        const bool pulse = kind == "pulse";
        const std::size_t count = current.durations_us.size();
        // Spaces before the first pulse are idle time and are dropped, so every signal starts with
        // a pulse.
        if (count == 0 && !pulse)
            continue;  // idle time before the burst
        // After a pulse must come a space and after a space a pulse; two pulses in a row are
        // refused.
        if ((count % 2 == 0) != pulse)
            return FormatError{Code::LevelOrder, line_number, current.name, std::string(body)};
        current.durations_us.push_back(*value);
    }
    close();
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

FormatResult<std::string> write_mode2(const SignalList& signals) {
    // With more than one signal, a name comment is the only separator the reader recognizes.
    // Unnamed signals therefore get "# name: " as well, which closes the previous signal on
    // reading.
    const bool several = signals.size() > 1;
    return write_each(signals, [several](const Signal& signal, std::string& out) {
        if (!signal.name.empty() || several)
            out += name_comment_line(signal.name) + "\n";
        for (std::size_t i = 0; i < signal.durations_us.size(); ++i) {
            out += i % 2 == 0 ? "pulse " : "space ";
            out += std::to_string(whole_us(signal.durations_us[i])) + "\n";
        }
    });
}

}  // namespace lumivex
