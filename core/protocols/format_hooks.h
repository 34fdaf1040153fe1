// The identifier and the encoders as the exchange formats take them: a
// parsed signal (protocol, address, command) turned into durations with the
// protocol's carrier, and a burst named by its key frame.
#pragma once

#include "core/formats/format_table.h"

namespace lumivex::protocols {

FormatHooks format_hooks();

// The carrier a protocol is sent on: its row's (38 kHz for a name no row sends).
double protocol_carrier_hz(std::string_view protocol);

}  // namespace lumivex::protocols
