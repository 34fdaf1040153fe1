// Signals as source code to paste into firmware (written only):
//   C:       a comment with the name and carrier, then
//            "const unsigned long power[67] = {9000, 4500, ...};"
//   Arduino: the same array as uint16_t and the IRremote call
//            in "void send_power() { IrSender.sendRaw(power, 67, 38); }", the
//            carrier in kHz. sendRaw takes durations up to 65535 µs: a longer
//            low splits the signal into arrays power_part1, power_part2 ... sent
//            one after the other with delay() between them; a longer high goes
//            out as highs of 65535 µs with lows of 0 between them.
// Durations are whole µs (at least 1); identifiers are made from the names,
// unique within one snippet and never a C++ keyword or an Arduino function.
#pragma once

#include <string>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<std::string> write_c_array(const SignalList& signals);
FormatResult<std::string> write_arduino(const SignalList& signals);

// A C identifier from a key name: letters, digits and '_', lower case,
// "signal_N" when nothing is left, prefixed with '_' before a digit, with
// "_key" after a keyword or an Arduino function's name.
std::string c_identifier(const std::string& name, std::size_t index);

}  // namespace lumivex
