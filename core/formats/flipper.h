// Flipper Zero infrared files:
//   Filetype: IR signals file        (or "IR library file")
//   Version: 1
//   #
//   name: POWER
//   type: raw
//   frequency: 38000
//   duty_cycle: 0.330000
//   data: 9000 4500 560 560 ...
//   #
//   name: MUTE
//   type: parsed
//   protocol: NEC
//   address: 04 00 00 00             (little-endian bytes)
//   command: 08 00 00 00
// A parsed signal keeps its fields; the injected encoder, when there is one,
// gives it durations too. Writing puts a signal with fields of a protocol the
// Flipper knows back as parsed, every other one as raw.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

inline constexpr double kFlipperDefaultDutyCycle = 0.33;

FormatResult<SignalList> read_flipper(std::string_view text, const ProtocolEncoder& encoder = {});
FormatResult<std::string> write_flipper(const SignalList& signals);

}  // namespace lumivex
