// Small text rules the readers and writers share: trimming, the level label
// and number parsing. Result, the error shape, is in text/result.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumivex {

// Blanks as the level-line readers see them.
inline constexpr std::string_view kBlanks = " \t\r\n";

// The text without the given characters at either end.
std::string_view trim(std::string_view text, std::string_view blanks = kBlanks);
// The text without blanks and control characters (bytes up to ' ') at
// either end.
std::string_view trim_controls(std::string_view text);

// The label of level `number` (from 1): "1H_", "2L_", "3H_" ...
std::string level_label(int number);
// "H_" for odd level numbers, "L_" for even ones.
std::string_view level_suffix(int number);

// A decimal number in '.' notation, the whole text ("560", "561.4", "-2").
bool parse_number(std::string_view text, double& value);

// A whole number written as decimal digits with an optional sign, the whole
// text, within 32 bits ("20", "+7", "-3"; not "2.5", "+-1" or " 20").
bool parse_whole_number(std::string_view text, std::int32_t& value);

// A piece of input as a message may show it: at most `max_chars` characters
// (then "..."), control characters (C0, DEL, C1) and bytes that are not
// UTF-8 written as \xNN, so that no byte of a file reaches a terminal as is.
inline constexpr std::size_t kExcerptChars = 60;
std::string shown_excerpt(std::string_view text, std::size_t max_chars = kExcerptChars);

}  // namespace lumivex
