// The protocols a parametric lircd.conf is written for: LIRC's parameters for
// each (flags, carrier, header, bit pairs, lead, trail, sync pair, gap) and
// how a key's fields become LIRC's code. The numbers are those LIRC's own
// remote files use (NEC's 563/1687 us, ...); a test checks each against the
// identifier's row of the protocol.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/formats/signal.h"

namespace lumivex::lircd {

struct LevelPair {
    std::int64_t pulse = 0, space = 0;
};

// The timings a group of protocols is written with.
struct LircTiming {
    const char* flags;
    double carrier_hz;  // when no signal knows its own
    LevelPair header, one, zero;
    std::int64_t plead = 0, ptrail = 0;
    LevelPair pre;  // a pair after pre_data: the frame's sync (needs one pre_data for all keys)
    std::int64_t gap = 0;
    int min_repeat = 0;
};

// What a key sends: one code, or a frame and its twin sent while the key is held.
using KeyCodes = std::vector<std::uint64_t>;

// A protocol written as a parametric remote. Keys of protocols with the same
// timing and bit count may share one remote (NEC and NECext, RC5 and RC5X).
struct LircProtocol {
    std::string_view name;
    const LircTiming* timing;
    int bits;       // of the whole frame
    int pre_bits;   // first bits written as pre_data when every key shares them
    int post_bits;  // last bits written as post_data when every key shares them
    std::uint64_t toggle_bit_mask, rc6_mask;   // over the whole frame
    KeyCodes (*codes)(const ProtocolFields&);  // nothing when the fields do not fit
};

// Every protocol a parametric remote is written for, and the one of a name
// (null when there is none).
std::span<const LircProtocol> lircd_protocols();
const LircProtocol* lircd_protocol(std::string_view name);

}  // namespace lumivex::lircd
