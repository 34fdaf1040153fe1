// The field layout of a protocol row, read once into operations, and the
// reading and writing of a frame's bits through it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/protocols/protocol_table.h"

namespace lumivex::protocols {

enum class OpKind : std::uint8_t { Field, Inverse, Copy, Constant, Skip, Sync };

struct LayoutOp {
    OpKind kind = OpKind::Skip;
    Field field = kAddress;
    int width = 0;
    std::uint32_t value = 0;
};

struct Layout {
    std::array<LayoutOp, 12> ops{};
    int count = 0;
    int sync_after = -1;  // bits read before the sync pair; -1: none
};

// Field values of one frame; `present` has bit f set for each field f given.
struct FieldValues {
    std::array<std::uint32_t, kFieldCount> value{};
    std::uint32_t present = 0;

    bool has(Field f) const { return (present >> f) & 1U; }
    void set(Field f, std::uint32_t v) {
        value[f] = v;
        present |= 1U << f;
    }
};

// A row with its layout read.
struct CompiledRow {
    const ProtocolRow* row = nullptr;
    Layout layout;
    double min_gap = 0;  // the shortest space that ends a frame
    // Quick refusal before the engine runs: the frame's first level and the
    // sum of its first two levels must lie in these windows.
    double first_min = 0, first_max = 1e300;
    double pair_min = 0, pair_max = 1e300;
    int min_levels = 1;    // the fewest levels a frame of the row has
    int timing_group = 0;  // rows of one timing (NEC and NECext) read the same bits
};

std::span<const CompiledRow> compiled_rows();

// Check values some protocols send beside their fields.
// The bits of an 8-bit value in the other order (Coolix sends most
// significant bit first; its row reads least significant first).
std::uint32_t reversed_byte(std::uint32_t value);
// Coolix's first byte has this high nibble.
inline constexpr std::uint32_t kCoolixPrefix = 0xB;
std::uint32_t kaseikyo_vendor_parity(std::uint32_t vendor);  // xor of the vendor's nibbles
std::uint32_t kaseikyo_data_parity(std::uint64_t bits);      // xor of bytes 2, 3 and 4
std::uint32_t directv_checksum(std::uint32_t command);       // 4 bits over the command's pairs
// XMP: the nibble that makes all nibbles of a frame (S:4 X:4 E:16 A:8) add up
// to a multiple of 16.
std::uint32_t xmp_checksum(std::uint32_t subdevice, std::uint32_t extension, std::uint32_t address);

// Ortek's parity bit: 1 when address, frame type and command hold an even
// number of ones. The first frame of a key has type 3.
constexpr std::uint32_t kOrtekFirstFrame = 3;
std::uint32_t ortek_parity(std::uint32_t address, std::uint32_t type, std::uint32_t command);

// Kathrein sends two bits a space, most significant first: 0, 1, or 2 for the
// long space that stands for a 1 in the command's second bit and for a 0 in
// its fourth when the fifth is 0 too. kathrein_bits() reads `count` such pairs
// (nullopt when one is no bit), kathrein_symbols() writes them.
std::optional<std::uint32_t> kathrein_bits(std::uint32_t symbols, int count);
std::uint32_t kathrein_symbols(std::uint32_t value, int count);

// Reads `bits` (bit i = i-th bit received) through the layout; false when a
// check (inverse, copy, constant) fails.
bool read_fields(const CompiledRow& row, std::uint64_t bits, FieldValues& fields);

// Writes the fields into the bits of a frame (the inverse of read_fields);
// false when a field the layout needs is missing or does not fit its width
// (that field in *failed when given).
bool write_fields(const CompiledRow& row, const FieldValues& fields, std::uint64_t& bits,
                  Field* failed = nullptr);

}  // namespace lumivex::protocols
