/*
 * Small text helpers: trimming views, labels for numbered levels, and strict parsing of decimal
 * and whole numbers that must fill the whole text.
 */
#include "text/text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace lumivex {

// Returns a view into text that is empty when text holds only blanks; last is searched only once
// first exists, so last - first + 1 cannot underflow.
std::string_view trim(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Drops every byte up to and including space from both ends, so tabs, CR and LF go too; the
// unsigned cast keeps bytes above 127 from counting as controls.
std::string_view trim_controls(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

std::string_view level_suffix(int number) {
    return number % 2 == 1 ? "H_" : "L_";
}

// Odd numbers get H_ and even numbers L_: 3 gives 3H_, 4 gives 4L_.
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
    if (*first == '+')
        ++first;
    // Fixed format rejects exponents such as 1e3. from_chars takes no plus sign, hence the skip
    // above, and isfinite turns away inf and nan.
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    return ec == std::errc() && ptr == last && std::isfinite(value);
}

bool parse_whole_number(std::string_view text, std::int32_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        // Refused here because from_chars would otherwise read the minus after the skipped plus.
        if (first != last && *first == '-')
            return false;
    }
    if (first == last)
        return false;
    std::int32_t parsed = 0;
    const auto [ptr, ec] = std::from_chars(first, last, parsed);
    if (ec != std::errc() || ptr != last)
        return false;
    value = parsed;
    return true;
}

}  // namespace lumivex
