/*
 * Writes and reads level lines, where each duration is an item numbered from 1, odd numbers marked
 * H_ and even ones L_, and each duration is written by number_text without an exponent.
 * parse_level_items reverses level_line: each item must carry the number and mark that its
 * position demands, so a missing or out-of-order item stops the parse with an error naming it.
 */
#include "capture/level_line.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace lumivex {

namespace {

// Removes trailing zeros of a fixed-point text, and the point if nothing follows.
void trim_fraction(std::string& text) {
    if (text.find('.') == std::string::npos) return;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
}

}  // namespace

// Most values come straight from %.15g, for example 560 gives "560" and 0.5 gives "0.5"; only
// texts that %g puts in exponent form take the longer path below.
std::string number_text(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    if (std::strchr(buf, 'e') == nullptr) return buf;
    // Very large or very small magnitudes: the same 15 significant digits,
    // written out without an exponent.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // For 1e20 the exponent is 20, so there are 0 decimals and "%.0f" writes all 21 digits; small
    // magnitudes get more decimals, whose trailing zeros trim_fraction removes.
    const int decimals = exponent >= 14 ? 0 : 14 - exponent;
    // Capping the decimals at 340 keeps even the smallest doubles within the 512-byte buffer.
    std::snprintf(buf, sizeof buf, "%.*f", decimals > 340 ? 340 : decimals, value);
    std::string text = buf;
    trim_fraction(text);
    if (text == "-0") text = "0";
    return text;
}

void append_level_item(std::string& line, int number, double duration_us) {
    line += std::to_string(number);
    line += (number % 2 == 1) ? "H_" : "L_";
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

// Accepts only plain fixed notation: a leading + is skipped before from_chars, exponents fail, the
// whole text must be used, and isfinite refuses infinities and NaN.
bool parse_number(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    return ec == std::errc() && ptr == last && std::isfinite(value);
}

Result<std::vector<double>> parse_level_items(std::string_view line) {
    std::vector<double> levels;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) {
            ++pos;
        }
        if (pos == line.size()) break;
        std::size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
            ++end;
        }
        const std::string_view item = line.substr(pos, end - pos);
        // The expected label follows the count so far: the third item must start with "3H_", the
        // fourth with "4L_".
        const int number = static_cast<int>(levels.size()) + 1;
        const std::string label = std::to_string(number) + (number % 2 == 1 ? "H_" : "L_");
        double value = 0;
        if (item.substr(0, label.size()) != label ||
            !parse_number(item.substr(label.size()), value)) {
            // At most 40 characters of the bad item go into the message.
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
