// Value change dumps (.vcd) of logic analyzers and simulators (PulseView and
// sigrok-cli export them): one 1-bit wire is read, the first one declared or
// the one of a given name, and demodulated (see demodulate.h) into one
// signal named as the wire, with its carrier and duty cycle where the wire
// carries a carrier. Read only.
#pragma once

#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_vcd(std::string_view text);
// The wire `wire_name` (its reference name, "IR" for "$var wire 1 ! IR $end").
FormatResult<SignalList> read_vcd(std::string_view text, std::string_view wire_name);

}  // namespace lumivex
