// A fast reader for one JSON line of the corpus's shape, the members identify
// needs from it:
//   {"name": "POWER", ..., "carrier_hz": 38000, "duty_cycle": 0.33,
//    "durations_us": [9000, 4500, ...]}
// It takes on only what it can read exactly as a general JSON parser would
// (plain ASCII strings, numbers it converts the same way, a shallow nesting,
// each of its members once); for any other line it answers false and the
// caller reads the line with the general parser. A line it reads is valid
// JSON, an object, with durations_us an array of numbers, none negative.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace lumivex {

struct DurationsLine {
    std::optional<std::string_view> id_json;  // the "id" member's JSON text, when given
    std::optional<double> carrier_hz;         // "carrier_hz" when a positive number
    std::optional<double> duty_cycle;         // "duty_cycle" when a number above 0, at most 1
    std::vector<double> durations_us;
};

// Reads `line` into `out` (durations cleared first); false: left to the
// general parser (out's members are then unspecified).
bool read_durations_line(std::string_view line, DurationsLine& out);

}  // namespace lumivex
