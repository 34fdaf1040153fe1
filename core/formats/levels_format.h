// Our level line, one signal a line: "1H_9000 2L_4500 3H_560 ...". "# name:
// KEY" names the next line's signal; other '#' lines and blank lines are
// skipped.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_levels(std::string_view text);
FormatResult<std::string> write_levels(const SignalList& signals);

}  // namespace lumivex
