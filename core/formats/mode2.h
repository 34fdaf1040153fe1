// LIRC's mode2 text: one "pulse N" or "space N" line per level (µs), as the
// mode2 tool prints and irsimsend writes. Lines starting with '#' are
// comments; "# name: KEY" starts a new signal with that name, and a
// "timeout N" line ends the current one. Spaces before the first pulse of a
// signal (the idle time before a press) are skipped.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_mode2(std::string_view text);
FormatResult<std::string> write_mode2(const SignalList& signals);

}  // namespace lumivex
