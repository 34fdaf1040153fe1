// Number text and the level line, the one text form of a waveform that the
// memo, the waveform file and the test file share:
//   "1H_9000 2L_4500 3H_560 4L_1690 "
// level number from 1, "H_" for odd numbers and "L_" for even ones, the
// duration in microseconds in shortest form, and one blank after every item.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumivex {

// Shortest general decimal text with up to 15 significant digits, '.' as the
// decimal point, no exponent and no trailing zeros: 9000, 561.4, 0.25.
std::string number_text(double value);

// Appends the item of level `number` (from 1) with its duration: "3H_560 ".
void append_level_item(std::string& line, int number, double duration_us);

// The whole level line of the given durations.
std::string level_line(std::span<const double> levels);

}  // namespace lumivex

#include <vector>

#include "core/text/result.h"
#include "core/text/text.h"

namespace lumivex {

// Strict reading of a level line: blank-separated items "<i>H_<us>" (odd i) or
// "<i>L_<us>" (even i), numbered 1, 2, 3 ... The error names the item.
Result<std::vector<double>> parse_level_items(std::string_view line);

}  // namespace lumivex
