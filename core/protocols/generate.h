// A signal as a remote of a protocol sends it: the key's frame, then the
// frames a remote sends while the key is held.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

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

}  // namespace lumivex::protocols
