// A signal as a remote of a protocol sends it: the key's frame, then the
// frames a remote sends while the key is held.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/protocols/aircon.h"
#include "core/protocols/encode.h"

namespace lumivex::protocols {

struct GeneratedSignal {
    std::vector<double> durations_us;  // high first, ending with a mark
    double carrier_hz = 0;
    // Index of the first level of the first repeat (the size when none).
    std::size_t repeat_from = 0;
};

// Repeats after the key's frame: NEC's family sends its repeat code (9 ms +
// 2.25 ms + 560 us) every 108 ms, every other protocol its frame again after
// kRepeatGapUs.
inline constexpr double kRepeatGapUs = 40000;
inline constexpr double kNecFramePeriodUs = 108000;
inline constexpr int kMostRepeats = 100;

Result<GeneratedSignal, ProtocolError> generate_signal(std::string_view protocol,
                                                       const FieldValues& fields, int repeats);

// The protocols a signal can be generated for, each once, in table order;
// the air conditioners' last.
std::vector<std::string_view> generatable_protocols();

// A state typed as "key=value,key=value" for an air conditioner's row: a flag
// takes on/off/true/false/1/0, a number a decimal number, a choice one of its
// names. "temperature" stands for "temperature_c" where the row has no key of
// that name. Each value is checked against the frame on its own, so an error
// names the key and value at fault.
Result<AcState, ProtocolError> parse_state(const AcRow& row, std::string_view text);

// The signal of an air conditioner's frame carrying `state` (the rest of the
// row keeps its usual value), then `repeats` copies of it.
Result<GeneratedSignal, ProtocolError> generate_state_signal(const AcRow& row, const AcState& state,
                                                             int repeats);

}  // namespace lumivex::protocols
