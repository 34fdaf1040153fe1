// JSON lines, the corpus's shape: one object a line,
//   {"name": "POWER", "carrier_hz": 38000, "durations_us": [9000, 4500, ...]}
// carrier_hz null (or absent) when not known. Other members are ignored.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_jsonl(std::string_view text);

// A JSON line nests its arrays and objects at most this deep; a deeper line
// is refused before it is parsed (copying or printing a value of some
// hundred thousand levels would overflow the stack).
inline constexpr int kMaxJsonDepth = 32;
// Whether `line` nests deeper than kMaxJsonDepth (brackets inside strings
// not counted).
bool json_too_deep(std::string_view line);
FormatResult<std::string> write_jsonl(const SignalList& signals);

}  // namespace lumivex
