// Which protocol, which device, which key: the frames of one capture.
//
// identify() takes the level durations of a capture (microseconds, high and
// low alternating, starting with high) and returns, for each frame it finds,
// the protocol, its fields and where the frame lies. Levels that belong to no
// known protocol are left out; a capture with no frame is unknown.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/protocols/aircon.h"
#include "core/protocols/layout.h"

namespace lumivex::protocols {

struct IdentifiedFrame {
    std::string_view protocol;     // "NEC", "SIRC15", "Kaseikyo", ..., "PulseDistance"
    FieldValues fields;            // address, command and the protocol's extra fields
    int first_level = 0;           // index of the frame's first level
    int level_count = 0;           // levels from the first to the last mark
    double deviation_percent = 0;  // worst level's distance from its nominal duration
    int bits = 0;                  // data bits of the frame
    std::uint64_t raw = 0;         // the bits, bit i = i-th received
    bool repeat = false;           // repeats the key of the frame before (repeat code, copy, twin)
    bool preamble = false;         // start frame sent before the key's frames
    std::vector<std::uint8_t> bytes;  // a PulseDistance frame's bits, LSB first in each byte;
                                      // an air conditioner's bytes in its own bit order
    AcState state;                    // an air conditioner's state (none when a check fails)
    bool checksum_wrong = false;      // an air conditioner's frame whose checksum fails
    // Other protocols the frame is as well: rows that read the same levels
    // and whose checks pass, nothing in the frame telling them apart.
    std::vector<std::string_view> also;

    std::optional<std::uint32_t> address() const {
        return fields.has(kAddress) ? std::optional(fields.value[kAddress]) : std::nullopt;
    }
    std::optional<std::uint32_t> command() const {
        return fields.has(kCommand) ? std::optional(fields.value[kCommand]) : std::nullopt;
    }
};

// The fields a frame may have beside address and command, in the order they
// are shown.
inline constexpr Field kExtraFields[] = {kToggle, kSubdevice, kExtension, kVendor,
                                         kGenre1, kGenre2,    kId,        kMode};

// A frame's bytes as text ("02 20 E0"): those of a PulseDistance or an
// air-conditioner frame; empty for the others.
std::string bytes_text(const IdentifiedFrame& frame);

struct Identification {
    std::vector<IdentifiedFrame> frames;

    // The frame that names the key: the first one that is no start frame.
    const IdentifiedFrame* key_frame() const;
};

Identification identify(std::span<const double> levels);

// The frames identify() finds for rows of this one name (for tests and the
// encoder's round trip): the names protocol_rows() use.
bool is_protocol_name(std::string_view name);

}  // namespace lumivex::protocols
