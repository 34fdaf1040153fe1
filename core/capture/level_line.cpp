/*
 * Converts durations to text and back for the level line. number_text tries a hand-written path
 * for whole tenths first, then falls back to %.15g, and when that would print an exponent it uses
 * a fixed-point form with trailing zeros trimmed. append_level_item and level_line build
 * "<number><suffix><duration> " items. parse_level_items reads them back and checks each item's
 * label against its position in the line.
 */
#include "core/capture/level_line.h"

#include "core/text/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace lumivex {

namespace {

// Removes trailing zeros of a fixed-point text, and the point if nothing follows.
void trim_fraction(std::string& text) {
    // Without a point, trailing zeros belong to the whole number ("9000") and must stay.
    if (text.find('.') == std::string::npos)
        return;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
}

}  // namespace

namespace {

// Whole tenths below 1e14 (every captured duration): written by hand. The
// result equals the %.15g text, since a decimal of at most 15 significant
// digits survives the trip through a double.
bool tenths_text(double value, std::string& out) {
    // Worked examples: 561.4 scales to 5614 and 5614 / 10 gives back 561.4, so it is accepted.
    // 0.25 scales to 2.5, llround makes it 3, and 0.3 differs from 0.25, so it is rejected.
    const double scaled = value * 10.0;
    if (!(std::fabs(scaled) < 1e14))
        return false;
    const auto tenths = static_cast<long long>(std::llround(scaled));
    if (static_cast<double>(tenths) / 10.0 != value)
        return false;
    const unsigned long long magnitude = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                                    : static_cast<unsigned long long>(tenths);
    // The digits are written backwards from the end of buf. A magnitude below 1e14 tenths needs at
    // most 13 whole digits plus the point, one tenth digit and the sign.
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const unsigned digit = static_cast<unsigned>(magnitude % 10);
    unsigned long long whole = magnitude / 10;
    // A zero tenth digit writes no fraction, so 90000 tenths gives "9000".
    if (digit != 0) {
        *--p = static_cast<char>('0' + digit);
        *--p = '.';
    }
    // The do-while writes at least one digit, so 2 tenths gives "0.2".
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (tenths < 0)
        *--p = '-';
    // Nothing is appended before this point, so a false return leaves `out` untouched.
    out.append(p, end);
    return true;
}

}  // namespace

std::string number_text(double value) {
    std::string fast;
    if (tenths_text(value, fast))
        return fast;
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    // %.15g used no exponent, so its text is already the wanted form.
    if (std::strchr(buf, 'e') == nullptr)
        return buf;
    // Very large or very small magnitudes: the same 15 significant digits,
    // written out without an exponent.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Worked examples: 1.5e20 has exponent 20, so 0 decimals are used. 1e-5 has exponent -5, so
    // %.19f is used and trimming leaves "0.00001".
    const int decimals = exponent >= 14 ? 0 : 14 - exponent;
    // The cap keeps even the smallest subnormals (exponent -324, 338 decimals) inside buf.
    std::snprintf(buf, sizeof buf, "%.*f", decimals > 340 ? 340 : decimals, value);
    std::string text = buf;
    trim_fraction(text);
    // A tiny negative value printed as all zeros trims to "-0", which is written as "0".
    if (text == "-0")
        text = "0";
    return text;
}

void append_level_item(std::string& line, int number, double duration_us) {
    line += std::to_string(number);
    line += level_suffix(number);
    // The fast path writes straight into the line. Only when it declines does number_text handle
    // NaN, infinity and other values.
    if (!tenths_text(duration_us, line))
        line += number_text(duration_us);
    line += ' ';
}

std::string level_line(std::span<const double> levels) {
    std::string line;
    line.reserve(levels.size() * 10);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        append_level_item(line, static_cast<int>(i) + 1, levels[i]);
    }
    return line;
}

}  // namespace lumivex

#include <charconv>

namespace lumivex {

Result<std::vector<double>> parse_level_items(std::string_view line) {
    std::vector<double> levels;
    std::size_t pos = 0;
    while (pos < line.size()) {
        // Blanks, tabs and carriage returns separate items, so a line read with CRLF endings
        // parses too.
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) {
            ++pos;
        }
        // A line that is empty or only blanks gives an empty vector.
        if (pos == line.size())
            break;
        std::size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
            ++end;
        }
        const std::string_view item = line.substr(pos, end - pos);
        // The expected number comes from the count parsed so far, so items must run 1, 2, 3 with
        // no gaps or reordering.
        const int number = static_cast<int>(levels.size()) + 1;
        const std::string label = level_label(number);
        double value = 0;
        if (item.substr(0, label.size()) != label ||
            !parse_number(item.substr(label.size()), value)) {
            // At most 40 characters of the bad item are quoted in the error.
            std::string shown(item.substr(0, 40));
            return Error{"item " + std::to_string(number) + ": \"" + shown + "\" is not " + label +
                         " followed by a duration"};
        }
        levels.push_back(value);
        pos = end;
    }
    return levels;
}

}  // namespace lumivex
