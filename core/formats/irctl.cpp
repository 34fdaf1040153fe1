/*
 * Reads and writes the +/- raw text. read_bursts and write_each handle the splitting into signals,
 * comments and names, and the lambdas here handle only the words of one signal.
 */
#include "core/formats/irctl.h"

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

}  // namespace

FormatResult<SignalList> read_irctl(std::string_view text) {
    return read_bursts(
        text, true,
        [](std::string_view body, int line_number, Signal& current,
           bool&) -> std::optional<FormatError> {
            // Each word must be a sign followed by a valid duration; the first bad word fails with
            // its own text.
            for (const std::string_view item : words(body)) {
                const auto fail = [&](Code code) {
                    return FormatError{code, line_number, current.name, std::string(item)};
                };
                const char sign = item[0];
                if (sign != '+' && sign != '-')
                    return fail(Code::BadNumber);
                const auto value = decimal_number(item.substr(1));
                if (!value)
                    return fail(Code::BadNumber);
                if (!valid_duration(*value))
                    return fail(Code::BadDuration);
                // The sign must match the word's position in the whole signal, counted across
                // wrapped lines: even positions are pulses (+), odd positions spaces (-). "+9000
                // +4500" fails on its second word.
                if ((current.durations_us.size() % 2 == 0) != (sign == '+'))
                    return fail(Code::LevelOrder);
                current.durations_us.push_back(*value);
            }
            return std::nullopt;
        });
}

FormatResult<std::string> write_irctl(const SignalList& signals) {
    return write_each(signals, [](const Signal& signal, std::string& out) {
        // When out already holds text, a blank line comes first, which the reader takes as the end
        // of the previous signal.
        if (!out.empty())
            out += "\n";
        if (!signal.name.empty())
            out += name_comment_line(signal.name) + "\n";
        for (std::size_t i = 0; i < signal.durations_us.size(); ++i) {
            if (i > 0)
                out += ' ';
            // Signs follow position only, so the first duration is always written as a pulse.
            out.append(i % 2 == 0 ? "+" : "-").append(number_text(signal.durations_us[i]));
        }
        out += "\n";
    });
}

}  // namespace lumivex
