// Signals as source code to paste into firmware (written only):
//   C:       a comment with the name and carrier, then
//            "const unsigned int power[67] = {9000, 4500, ...};"
//   Arduino: the same array as uint16_t and the IRremote call
//            in "void send_power() { IrSender.sendRaw(power, 67, 38); }", the
//            carrier in kHz.
// Durations are whole µs; identifiers are made from the names.
#pragma once

#include <string>

#include "formats/signal.h"

namespace lumivex {

FormatResult<std::string> write_c_array(const SignalList& signals);
FormatResult<std::string> write_arduino(const SignalList& signals);

// A C identifier from a key name: letters, digits and '_', lower case,
// "signal_N" when nothing is left, prefixed with '_' before a digit.
std::string c_identifier(const std::string& name, std::size_t index);

}  // namespace lumivex
