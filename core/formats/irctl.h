// The raw text of ir-ctl and IrScrutinizer: "+9000 -4500 +560 -560 ...",
// '+' a pulse and '-' a space in µs, alternating from a pulse. A signal may
// wrap over lines; a blank line ends it. '#' lines are comments and
// "# name: KEY" names the next signal. The carrier is not part of this text.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_irctl(std::string_view text);
FormatResult<std::string> write_irctl(const SignalList& signals);

}  // namespace lumivex
