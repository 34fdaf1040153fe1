/*
 * Reads and writes signals as lines of signed durations, "+" for a high level and "-" for a low
 * one. A "# name:" comment or a blank line ends a signal. read_irctl checks each item's sign,
 * number and turn, and returns the first problem with its line number. write_irctl writes the same
 * form back, with a blank line between signals so it reads back the same.
 */
#include "formats/irctl.h"

#include "capture/level_line.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

}  // namespace

// Durations continue across lines until a blank line or a name comment closes the signal.
FormatResult<SignalList> read_irctl(std::string_view text) {
    SignalList signals;
    Signal current;
    auto close = [&]() {
        // A signal without durations is dropped, name included. A name followed directly by
        // another name or a blank line therefore adds nothing.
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
        if (body.empty()) {
            close();
            continue;
        }
        if (body[0] == '#')
            continue;
        for (const std::string_view item : words(body)) {
            // `words` never returns an empty item, so item[0] exists.
            const char sign = item[0];
            if (sign != '+' && sign != '-')
                return FormatError{Code::BadNumber, line_number, current.name, std::string(item)};
            // The sign is removed before parsing because decimal_number rejects a leading sign.
            const auto value = decimal_number(item.substr(1));
            if (!value)
                return FormatError{Code::BadNumber, line_number, current.name, std::string(item)};
            if (*value <= 0)
                return FormatError{Code::BadDuration, line_number, current.name, std::string(item)};
            // An even count must be followed by '+', so a signal starts high and alternates:
            // "+9000 -4500" is accepted, but a leading "-4500" fails.
            if ((current.durations_us.size() % 2 == 0) != (sign == '+'))
                return FormatError{Code::LevelOrder, line_number, current.name, std::string(item)};
            current.durations_us.push_back(*value);
        }
    }
    close();
    // Text that has only comments and blank lines counts as no signal at all.
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

FormatResult<std::string> write_irctl(const SignalList& signals) {
    return write_each(signals, [](const Signal& signal, std::string& out) {
        if (!out.empty())
            out += "\n";
        if (!signal.name.empty())
            out += name_comment_line(signal.name) + "\n";
        for (std::size_t i = 0; i < signal.durations_us.size(); ++i) {
            if (i > 0)
                out += ' ';
            // Durations are written as number_text gives them, without rounding to whole µs.
            out.append(i % 2 == 0 ? "+" : "-").append(number_text(signal.durations_us[i]));
        }
        out += "\n";
    });
}

}  // namespace lumivex
