/*
 * Reads and writes LIRC mode2 text on the shared frames of signal.h. read_mode2 hands each
 * non-comment line to read_bursts through a lambda that checks the line and appends its duration
 * to the signal being filled. write_mode2 lets write_each validate the signals, then prints them
 * level by level.
 */
#include "core/formats/mode2.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

}  // namespace

FormatResult<SignalList> read_mode2(std::string_view text) {
    return read_bursts(
        text, false,
        [](std::string_view body, int line_number, Signal& current,
           bool& end_burst) -> std::optional<FormatError> {
            const auto fail = [&](Code code, std::string_view shown) {
                return FormatError{code, line_number, current.name, std::string(shown)};
            };
            const auto items = words(body);
            // Every accepted line is exactly two words, so a bare "pulse" or "timeout" without a
            // number is refused as BadStructure.
            if (items.size() != 2)
                return fail(Code::BadStructure, body);
            const std::string_view kind = items[0];
            if (kind == "timeout") {
                end_burst = true;
                return std::nullopt;
            }
            if (kind != "pulse" && kind != "space")
                return fail(Code::BadStructure, body);
            const auto value = decimal_number(items[1]);
            if (!value)
                return fail(Code::BadNumber, items[1]);
            if (!valid_duration(*value))
                return fail(Code::BadDuration, items[1]);
            const bool pulse = kind == "pulse";
            const std::size_t count = current.durations_us.size();
            if (count == 0 && !pulse)
                return std::nullopt;  // idle time before the burst
            // Levels alternate, starting with a pulse: an even count of stored durations wants a
            // pulse and an odd count a space, so with three stored a "pulse" line is refused as
            // LevelOrder.
            if ((count % 2 == 0) != pulse)
                return fail(Code::LevelOrder, body);
            current.durations_us.push_back(*value);
            return std::nullopt;
        });
}

FormatResult<std::string> write_mode2(const SignalList& signals) {
    const bool several = signals.size() > 1;
    return write_each(signals, [several](const Signal& signal, std::string& out) {
        // Even an unnamed signal gets a name line when there are several, since on reading back
        // that line is what closes one signal and starts the next.
        if (!signal.name.empty() || several)
            out += name_comment_line(signal.name) + "\n";
        for (std::size_t i = 0; i < signal.durations_us.size(); ++i) {
            out += i % 2 == 0 ? "pulse " : "space ";
            out += std::to_string(whole_us(signal.durations_us[i])) + "\n";
        }
    });
}

}  // namespace lumivex
