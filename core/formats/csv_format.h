// CSV, one row per level under the header "channel,level,state,duration_us":
// the signal's number (from 1), the level number within it (from 1), H or L
// (H for odd level numbers), and the duration in µs. Names, carriers and
// protocol fields are not part of it.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

inline constexpr std::string_view kCsvHeader = "channel,level,state,duration_us";

FormatResult<SignalList> read_csv(std::string_view text);
FormatResult<std::string> write_csv(const SignalList& signals);

}  // namespace lumivex
