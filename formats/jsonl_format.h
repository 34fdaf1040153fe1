// JSON lines, the corpus's shape: one object a line,
//   {"name": "POWER", "carrier_hz": 38000, "durations_us": [9000, 4500, ...]}
// carrier_hz null (or absent) when not known. Other members are ignored.
#pragma once

#include <string>
#include <string_view>

#include "formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_jsonl(std::string_view text);
FormatResult<std::string> write_jsonl(const SignalList& signals);

}  // namespace lumivex
