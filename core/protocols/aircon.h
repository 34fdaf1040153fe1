// Air-conditioner remotes send their whole state (power, mode, temperature,
// fan ...) in every frame: long pulse-distance frames of bytes, sometimes in
// several sections, closed by a checksum. Each protocol is a row of a table
// (lead, bit timing, sections, bit order, signature bytes, checksum kind and
// where each state field lies); one engine reads every row, one encoder
// writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/protocols/protocol_table.h"

namespace lumivex::protocols {

// How a row's checksum is computed over its bytes (as read in the row's bit order).
enum class AcChecksum : std::uint8_t {
    None,
    Sum,            // the last byte is the sum of the bytes before it, modulo 256
    GreeNibbles,    // byte 7's high nibble: 10 + low nibbles of bytes 0-3 + high nibbles of 4-6
    MideaReversed,  // with each byte's bits reversed, all six bytes add up to 0 modulo 256
    NegatedSum,     // the last byte makes the bytes from checksum_first on add up to 0 (mod 256)
    WhirlpoolXor,   // byte 13 = XOR of bytes 2-12, the last byte = XOR of bytes 14 to it
    Carrier64Sum,   // byte 2's low nibble = sum of the nibbles after it (mod 16)
    NibbleSum,      // the last byte = sum of every nibble of the bytes before it (mod 256)
    VestelBits,     // bits 12-19 = 0xFF - 2 - the number of set bits from bit 20 on
    AirtonSum,      // the last byte = (0x7F - sum of the bytes before it) XOR 0x2C
    // Per 7-byte section, the ones outside byte 1's high and byte 2's low nibble, inverted:
    SamsungSections,
    // The last byte is the XOR of the bytes before it:
    Xor,
    // The last byte is 62 minus the sum of the bytes before it (mod 256):
    Hitachi,
    // Byte checksum_first - 1 is the sum of the bytes before it, the last byte
    // the sum of the bytes from checksum_first on (mod 256):
    TwoSums,
    // The last byte's high nibble is the XOR of every other nibble of the frame:
    SharpNibbles,
    // GreeNibbles for each block of 8 bytes:
    GreeNibblesPerBlock,
    // The last byte's high nibble is the sum of the nibbles of the bytes from
    // checksum_first up to it (mod 16):
    HighNibbleSum,
    SectionSums,     // each section of 2 bytes or more ends with the sum of its other bytes
    DaikinNibbles,   // byte 7's high nibble: nibbles of bytes 0-6 + its low nibble; byte 15: 8-14's
    InvertedPairs,   // from checksum_first on, every second byte is the one before it inverted
    InvertedHalves,  // from checksum_first on, the second half is the first half inverted
    // 2 + the sum of the bytes before checksum_bytes - 2, in bits 2-7 of the
    // byte there and bits 0-1 of the last byte, whose other bits are clear
    // (Argo WREM2):
    ArgoWrem2Sum,
    // Every byte is sent twice in a row, and each section repeats the one
    // before it unless an empty section lies between them (Panasonic's 32-bit frames):
    DoubledBlocks,
    RepeatedSections,  // every section repeats the first (SanyoAc88's three copies)
    // In each section, from its byte checksum_first on, every second byte is
    // the one before it inverted (Corona):
    SectionPairs,
    InvertedSum,  // the last byte is the sum of the bytes before it, inverted (Voltas)
    // The last two bytes are the CRC-16 (reflected 0xA001, from 0) of bytes
    // 0 to checksum_first - 1, low byte first (York):
    Crc16,
};

// One section of a frame: a run of bytes, then what separates it from the next.
struct AcSection {
    int bytes = 0;
    bool lead = true;   // the row's lead opens the section
    int tail_bits = 0;  // constant bits after the bytes, at most 8 (Gree's 0b010 connector)
    std::uint32_t tail_value = 0;
    bool inverted_copy = false;  // the bytes of the section before, every bit inverted
    double end_mark = 0;         // the closing mark, when it is not a bit's mark
    // The space after the section's closing mark, when a section follows;
    // after the last section, gap_min (when set) is the silence that must
    // follow it unless the capture ends.
    double gap_min = 0;
    double gap_max = 0;
    // The last section's last bit has no space of its own: the frame ends
    // with that bit's mark, the silence after it standing for a 0 (Argo
    // WREM2 sends no closing mark).
    bool open_end = false;
    // The lead that opens this section when it is not the row's (Carrier's
    // 128-bit frame opens its second half with a longer one).
    Symbol own_lead = {};
};

// Bytes a frame must hold to be the row's: (byte & mask) == value.
struct AcSignature {
    int byte = 0;
    std::uint8_t mask = 0;
    std::uint8_t value = 0;
};

enum class AcKind : std::uint8_t {
    Flag,        // on / off
    Number,      // offset + scale x bits
    Choice,      // one of the field's choice names
    HalfDegree,  // adds 0.5 to the field before it when set
    FlagClear,   // on when all its bits are clear, off when all are set
    // A flag that is on unless every bit is set (a mode whose all-ones value is off):
    OnUnlessAll,
    // A flag that is on when the bits hold on_value, off when they hold off_value:
    FlagValues,
    Bcd,  // offset + two decimal digits, one a nibble
};

// Where one state value lies: `width` bits from bit `shift` (0 = least
// significant) of byte `byte` (running on into the next byte when shift +
// width is above 8); read only when (byte `when_byte` & when_mask)
// == when_value and the same holds for when2 (a mask of 0: always).
struct AcField {
    std::string_view key = {};
    AcKind kind = AcKind::Flag;
    int byte = 0;
    int shift = 0;
    int width = 1;
    double offset = 0;
    double scale = 1;
    std::span<const std::string_view> choices = {};  // "" marks a value with no name
    int when_byte = 0;
    std::uint8_t when_mask = 0;
    std::uint8_t when_value = 0;
    int when2_byte = 0;
    std::uint8_t when2_mask = 0;
    std::uint8_t when2_value = 0;
    std::uint8_t on_value = 0;  // FlagValues only
    std::uint8_t off_value = 0;
    bool when_not = false;  // read when (byte `when_byte` & when_mask) != when_value instead
};

struct AcRow {
    std::string_view name = {};
    Symbol lead = {};
    std::span<const Symbol> leader = {};  // mark/space pairs sent before the first section
    double bit_mark = 0;
    double zero_space = 0;
    double one_space = 0;    // shorter than zero_space where a short space is a 1
    bool msb_first = false;  // bit order within each byte
    std::span<const AcSection> sections = {};
    std::span<const AcSignature> signature = {};
    std::span<const AcSignature> state_when = {};  // the state fields are read only then
    AcChecksum checksum = AcChecksum::None;
    int checksum_bytes = 0;          // bytes up to the checksum, its own included
    int checksum_first = 0;          // the first byte a Sum, NibbleSum or NegatedSum covers
    std::uint8_t checksum_init = 0;  // what a Sum starts from (Panasonic's 0xF4)
    std::span<const AcField> fields = {};
    std::span<const std::uint8_t> base = {};  // the first section's bytes a state is written over
    // The silence a frame needs before its lead (0: wherever a frame may start).
    double start_gap_min = 0;
    // A mark and space before the first section's lead (Samsung's 690 us
    // mark), read when present: receivers often lose a mark this short.
    Symbol header = {};
    // Bytes [pairs_first, pairs_end) come in pairs, the second the first inverted.
    int pairs_first = 0;
    int pairs_end = 0;
    // Bits the frame's last byte lacks (LG's 28-bit frame: its low nibble).
    int short_last = 0;
    // A protocol whose frames, cut short, are this row's frames (Teco's
    // frame is Gree's first section): a frame of this row may be that one's.
    std::string_view cut_of = {};
    // A 1's mark where it differs from a 0's (Amcor's pulse-width bits; 0: bit_mark).
    double one_mark = 0;
};

std::span<const AcRow> aircon_rows();
// The rows of further families, each group in a file of its own
// (aircon_rows_<group>.cpp); aircon_rows() holds them after the rows above.
std::span<const AcRow> aircon_rows_b();
const AcRow* aircon_row(std::string_view name);

// One decoded state value: a flag (number 0 or 1), a number, or a choice name.
struct AcValue {
    std::string_view key = {};
    AcKind kind = AcKind::Flag;
    double number = 0;
    std::string_view choice = {};
};

using AcState = std::vector<AcValue>;

// The bytes of every section of a frame, as read.
struct AcFrame {
    const AcRow* row = nullptr;
    std::vector<std::uint8_t> bytes;
    int first_level = 0;
    int level_count = 0;   // levels from the lead's mark to the last mark
    double deviation = 0;  // worst level's relative distance from nominal
    bool checksum_ok = false;
    // Other protocols whose rows read the same levels, as long, their checks
    // passing too (or whose frame cut short this may be): nothing in the
    // frame tells them apart.
    std::vector<std::string_view> also;
};

// Reads a frame of any row at level `p` (where a frame may start). The frame
// is returned when its timing, layout and signature are a row's, whatever its
// checksum says.
std::optional<AcFrame> read_aircon_frame(std::span<const double> levels, int p);

// The state a frame's bytes carry.
AcState decode_state(const AcRow& row, std::span<const std::uint8_t> bytes);

// The checksum and inverted copies a row's bytes must agree with.
bool aircon_checks_pass(const AcRow& row, std::span<const std::uint8_t> bytes);

// The bytes of a frame that carries `state` (values of keys the row has;
// others ignored; fields not given keep the row's usual value), checksum and
// copies filled in. nullopt for an unknown key or a value out of range.
std::optional<std::vector<std::uint8_t>> encode_state(const AcRow& row, const AcState& state);

// The durations (us, high first, ending with the last mark) of a frame of these bytes.
std::vector<double> aircon_levels(const AcRow& row, std::span<const std::uint8_t> bytes);

}  // namespace lumivex::protocols
