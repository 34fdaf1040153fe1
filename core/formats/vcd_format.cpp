/*
 * Reads a value change dump into one demodulated signal. Tokens splits the text into
 * blank-separated words and counts lines for error messages. read_vcd first walks the
 * keyword-to-$end declarations for the timescale and the 1-bit $var wires, then picks a wire. It
 * scans the value changes, tracking the current #time and recording each level change of that wire
 * relative to its first value. The edges and the last timestamp become runs for demodulate.
 */
#include "core/formats/vcd_format.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/formats/demodulate.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

struct Token {
    std::string_view text;
    int line;
};

// Blank-separated words with their line numbers.
class Tokens {
  public:
    explicit Tokens(std::string_view text) : text_(text) {}

    // Skips blanks while counting newlines, so a token carries the line it starts on; gives none
    // once only blanks remain.
    std::optional<Token> next() {
        while (at_ < text_.size() && is_blank(text_[at_])) {
            if (text_[at_] == '\n')
                ++line_;
            ++at_;
        }
        if (at_ == text_.size())
            return std::nullopt;
        const std::size_t start = at_;
        while (at_ < text_.size() && !is_blank(text_[at_]))
            ++at_;
        return Token{text_.substr(start, at_ - start), line_};
    }
    int line() const { return line_; }

  private:
    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

struct Wire {
    std::string id;
    std::string name;
};

// Needs at least one digit and nothing else; a value beyond the uint64 range fails.
std::optional<std::uint64_t> whole_number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// "1ns", "10 us", "100ps": the length of one time unit in µs.
std::optional<double> timescale_us(const std::string& text) {
    // Number and unit arrive joined because the caller concatenates the $timescale words: "10 us"
    // becomes "10us", giving 10 × 1.0 = 10 µs per unit. Only 1, 10 and 100 are accepted as counts.
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    const auto count = whole_number(std::string_view(text).substr(0, digits));
    if (!count || (*count != 1 && *count != 10 && *count != 100))
        return std::nullopt;
    const std::string_view unit = std::string_view(text).substr(digits);
    constexpr std::pair<std::string_view, double> kUnits[] = {
        {"s", 1e6}, {"ms", 1e3}, {"us", 1.0}, {"ns", 1e-3}, {"ps", 1e-6}, {"fs", 1e-9}};
    for (const auto& [name, us] : kUnits) {
        if (unit == name)
            return static_cast<double>(*count) * us;
    }
    return std::nullopt;
}

FormatError error(Code code, int line, std::string detail) {
    return FormatError{code, line, {}, std::move(detail)};
}

}  // namespace

FormatResult<SignalList> read_vcd(std::string_view text) {
    return read_vcd(text, {});
}

FormatResult<SignalList> read_vcd(std::string_view text, std::string_view wire_name) {
    Tokens tokens(text);
    std::optional<Token> first = tokens.next();
    if (!first)
        return error(Code::Empty, 0, {});
    // A dump must open with a declaration keyword; otherwise its first 40 characters are shown.
    if (first->text.empty() || first->text[0] != '$')
        return error(Code::BadHeader, first->line, std::string(first->text.substr(0, 40)));

    // --- declarations
    double unit_us = 1e-3;  // 1 ns when the file does not say
    std::vector<Wire> wires;
    bool definitions_ended = false;
    std::optional<Token> token = first;
    // Each pass reads one keyword and its words up to $end; a keyword with no $end is a structure
    // error at the keyword's line.
    while (token && !definitions_ended) {
        const std::string_view keyword = token->text;
        const int line = token->line;
        std::vector<std::string_view> body;
        for (token = tokens.next(); token && token->text != "$end"; token = tokens.next())
            body.push_back(token->text);
        if (!token)
            return error(Code::BadStructure, line, std::string(keyword));
        if (keyword == "$timescale") {
            std::string joined;
            for (const std::string_view word : body)
                joined += word;
            const auto unit = timescale_us(joined);
            if (!unit)
                return error(Code::BadHeader, line, "$timescale " + joined);
            unit_us = *unit;
        } else if (keyword == "$var") {
            // $var wire 1 ! IR $end
            if (body.size() < 4)
                return error(Code::BadHeader, line, "$var");
            // Only one-bit wires are kept: body[1] is the width, body[2] the identifier code and
            // body[3] the reference name. The var type in body[0] is not checked.
            if (body[1] == "1")
                wires.push_back({std::string(body[2]), std::string(body[3])});
        } else if (keyword == "$enddefinitions") {
            definitions_ended = true;
        } else if (keyword.empty() || keyword[0] != '$') {
            return error(Code::BadStructure, line, std::string(keyword.substr(0, 40)));
        }
        token = tokens.next();
    }
    if (!definitions_ended)
        return error(Code::MissingField, 0, "$enddefinitions");

    const Wire* wire = nullptr;
    for (const Wire& w : wires) {
        // An empty name picks the first one-bit wire declared.
        if (wire_name.empty() || w.name == wire_name) {
            wire = &w;
            break;
        }
    }
    if (wire == nullptr)
        return error(Code::MissingField, 0,
                     wire_name.empty() ? "1-bit $var" : std::string(wire_name));

    // --- value changes
    std::optional<std::uint64_t> now;
    std::optional<std::uint64_t> start;
    bool first_level = false;
    bool level = false;
    std::vector<double> edges_us;
    // token already holds the first word after the $end of $enddefinitions.
    for (; token; token = tokens.next()) {
        const std::string_view word = token->text;
        const char c = word[0];
        if (c == '#') {
            const auto time = whole_number(word.substr(1));
            if (!time)
                return error(Code::BadNumber, token->line, std::string(word.substr(0, 40)));
            // Timestamps may repeat but not go back.
            if (now && *time < *now)
                return error(Code::BadStructure, token->line, std::string(word));
            now = time;
        } else if (c == '$') {
            // $dumpvars, $dumpall, $dumpon, $dumpoff and their $end frame
            // value changes; a comment is skipped whole.
            if (word == "$comment") {
                // The loop starts on $comment itself and stops on its $end, which the outer loop
                // then steps past; other $ words are passed over one at a time.
                while (token && token->text != "$end")
                    token = tokens.next();
                if (!token)
                    return error(Code::BadStructure, tokens.line(), "$comment");
            }
        } else if (c == 'b' || c == 'B' || c == 'r' || c == 'R') {
            // A vector or real value: its identifier follows.
            token = tokens.next();
            // A vector or real change is two words; its identifier is consumed here so it is not
            // read as a scalar change.
            if (!token)
                break;
        } else if (c == '0' || c == '1' || c == 'x' || c == 'X' || c == 'z' || c == 'Z') {
            // A scalar change is one word, the value followed by the identifier; changes of other
            // wires, and x or z values, leave the level as it was.
            if (word.substr(1) != wire->id || c == 'x' || c == 'X' || c == 'z' || c == 'Z')
                continue;
            const bool value = c == '1';
            // A change before any #time counts at time 0.
            const std::uint64_t at = now.value_or(0);
            // Times are measured from the wire's first value, so the signal starts at 0 µs.
            if (!start) {
                start = at;
                first_level = level = value;
            } else if (value != level) {
                edges_us.push_back(static_cast<double>(at - *start) * unit_us);
                level = value;
            }
        } else {
            return error(Code::BadStructure, token->line, std::string(word.substr(0, 40)));
        }
    }
    if (!start)
        return error(Code::Empty, 0, {});
    // The signal ends at the last timestamp read, even one after the wire's last change; with no
    // timestamp its length is 0.
    const double end_us = static_cast<double>(now.value_or(*start) - *start) * unit_us;
    auto demodulated = demodulate(runs_from_edges(first_level, 0.0, edges_us, end_us));
    if (!demodulated)
        return demodulated.failure();
    return SignalList{demodulated_signal(std::move(*demodulated), wire->name)};
}

}  // namespace lumivex
