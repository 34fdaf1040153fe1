/*
 * Trims, renders and parses short pieces of text for the file readers and writers. trim and
 * trim_controls return views into the caller's text, so their results live only as long as that
 * text does. shown_excerpt walks the input one character at a time and asks utf8_length whether
 * each character is copied whole or escaped byte by byte. The two parsers succeed only when
 * std::from_chars consumes the whole text.
 */
#include "core/text/text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace lumivex {

std::string_view trim(std::string_view text, std::string_view blanks) {
    // With the default blanks, " \t a \n" gives first 3 and last 3, so the result is "a". A text
    // made only of blanks returns an empty view.
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string_view trim_controls(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Compares unsigned bytes so UTF-8 lead and continuation bytes (0x80 and up) stay. Only space
    // and the C0 controls are cut.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

namespace {

// The length of the UTF-8 sequence at the start of `text` (1 to 4), or 0
// when it is no well-formed sequence.
std::size_t utf8_length(std::string_view text) {
    // Callers pass a non-empty view, because text[0] is read unchecked.
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (text.size() < n)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(text[k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms. For example, C0 80 decodes to 0, which is below the two-byte minimum
    // of 0x80.
    const bool overlong =
        (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    // C1 controls and the line and paragraph separators are shown escaped too.
    if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029)
        return 0;
    return n;
}

}  // namespace

std::string shown_excerpt(std::string_view text, std::size_t max_chars) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size() && chars < max_chars) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C0 controls and DEL are escaped without decoding. Every other byte goes through
        // utf8_length, which answers 0 for anything that must not be shown as is.
        const std::size_t n = c < 0x20 || c == 0x7F ? 0 : utf8_length(text.substr(i));
        if (n == 0) {
            // A C1 control or separator is escaped byte by byte, as is any other byte.
            shown.append("\\x").append(1, kDigits[c >> 4]).append(1, kDigits[c & 0xF]);
            ++i;
        } else {
            shown.append(text.substr(i, n));
            i += n;
        }
        // An escaped byte counts as one character. With max_chars 3, "\t\tab" becomes
        // "\x09\x09a...".
        ++chars;
    }
    if (i < text.size())
        shown += "...";
    return shown;
}

std::string_view level_suffix(int number) {
    return number % 2 == 1 ? "H_" : "L_";
}

std::string level_label(int number) {
    std::string label = std::to_string(number);
    label += level_suffix(number);
    return label;
}

bool parse_number(std::string_view text, double& value) {
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts a leading '-' but not '+', so one '+' is skipped here.
    if (*first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    // The whole text must be consumed and the result finite. "561.4x" stops at 'x' and is refused.
    return ec == std::errc() && ptr == last && std::isfinite(value);
}

bool parse_whole_number(std::string_view text, std::int32_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        // After a skipped '+', from_chars would still accept a '-', so "+-1" is refused here.
        if (first != last && *first == '-')
            return false;
    }
    if (first == last)
        return false;
    std::int32_t parsed = 0;
    const auto [ptr, ec] = std::from_chars(first, last, parsed);
    // A value outside 32 bits fails with result_out_of_range. value is written only on success.
    if (ec != std::errc() || ptr != last)
        return false;
    value = parsed;
    return true;
}

}  // namespace lumivex
