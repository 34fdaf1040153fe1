// Air-conditioner rows of Hitachi's other lengths (HitachiAC1, HitachiAC3)
// and Panasonic's 32-bit frames. The engine that reads and writes them is in
// aircon.cpp; these are its table rows.
#include "core/protocols/aircon_rows.h"

namespace lumivex::protocols {

namespace {

// Panasonic's 32-bit frames (A75C2600 remotes; CS-RE, CS-YW units): 4 bytes
// b0-b3, sent as two sections, b2 b3 first. Each byte comes twice in a row and
// each block of 4 twice, a block closed by the next lead; a section ends with a
// lead, a mark and a 14 ms space. Bytes are kept as received: b2 b2 b3 b3
// b2 b2 b3 b3 b0 b0 b1 b1 b0 b0 b1 b1, least significant bit first. Facts:
// IRremoteESP8266 ir_Panasonic (PanasonicAc32: timing, blocks, fields).
constexpr Symbol kPanasonic32Lead = {3543, 3450};
constexpr AcSection kPanasonic32Sections[] = {
    {.bytes = 4, .lead = true, .end_mark = 3543, .gap_min = 2600, .gap_max = 4300},
    {.bytes = 4, .lead = false, .end_mark = 3543, .gap_min = 2600, .gap_max = 4300},
    {.bytes = 0, .lead = false, .gap_min = 10000, .gap_max = 17892},
    {.bytes = 4, .lead = true, .end_mark = 3543, .gap_min = 2600, .gap_max = 4300},
    {.bytes = 4, .lead = false, .end_mark = 3543, .gap_min = 2600, .gap_max = 4300},
    {.bytes = 0, .lead = false},
};
constexpr std::string_view kPanasonic32Modes[] = {"", "fan", "cool", "dry", "heat", "", "auto"};
constexpr std::string_view kPanasonic32Fans[] = {
    "", "", "min", "low", "medium", "high", "max", "", "", "", "", "", "", "", "", "auto"};
constexpr AcField kPanasonic32Fields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 0,
     .width = 3,
     .choices = kPanasonic32Modes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 0,
     .shift = 0,
     .width = 4,
     .offset = 15},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 0,
     .shift = 4,
     .width = 4,
     .choices = kPanasonic32Fans},
    // A clear bit switches the unit on or off, whichever it was.
    {.key = "power_toggle", .kind = AcKind::FlagClear, .byte = 2, .shift = 3},
    {.key = "swing_horizontal", .kind = AcKind::Flag, .byte = 8, .shift = 3},
};
constexpr std::uint8_t kPanasonic32Base[] = {0xF1, 0xF1, 0x0A, 0x0A, 0xF1, 0xF1, 0x0A, 0x0A,
                                             0xFC, 0xFC, 0x36, 0x36, 0xFC, 0xFC, 0x36, 0x36};
// The same remotes' 16-bit frames (their powerful, quiet, ion and swing
// keys): one section of three blocks; the usual bytes are the A75C2600
// remote's powerful key.
constexpr AcSection kPanasonic32ShortSections[] = {
    {.bytes = 4, .lead = true, .end_mark = 3543, .gap_min = 2600, .gap_max = 4300},
    {.bytes = 4, .lead = false, .end_mark = 3543, .gap_min = 2600, .gap_max = 4300},
    {.bytes = 4, .lead = false, .end_mark = 3543, .gap_min = 2600, .gap_max = 4300},
    {.bytes = 0, .lead = false},
};
constexpr std::uint8_t kPanasonic32ShortBase[] = {0x86, 0x86, 0x35, 0x35, 0x86, 0x86,
                                                  0x35, 0x35, 0x86, 0x86, 0x35, 0x35};

// HitachiAC1 (Hitachi KAZE-312KSDP; R-LT0541-HTA remotes): 13 bytes. Read
// least significant bit first, as the other Hitachi rows (IRremoteESP8266
// writes them most significant bit first): every value of a nibble or less
// then reads bit-reversed (the mode's and fan's numbers below), the
// temperature plainly. The last byte is the sum of the nibbles of bytes 5-11.
// Facts: IRremoteESP8266 ir_Hitachi (HitachiAc1: timing, layout, checksum,
// fields).
constexpr AcSection kHitachi1Sections[] = {{.bytes = 13, .lead = true}};
constexpr AcSignature kHitachi1Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x4D},
    {.byte = 1, .mask = 0xFF, .value = 0x75},
    {.byte = 2, .mask = 0xFF, .value = 0xB2},
};
constexpr std::string_view kHitachi1Modes[] = {"", "",     "fan",  "", "dry",
                                               "", "cool", "auto", "", "heat"};
constexpr std::string_view kHitachi1Fans[] = {"", "low", "medium", "", "high", "", "", "", "auto"};
constexpr AcField kHitachi1Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 11, .shift = 2},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 0,
     .width = 4,
     .choices = kHitachi1Modes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 6,
     .shift = 1,
     .width = 5,
     .offset = 7},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 4,
     .width = 4,
     .choices = kHitachi1Fans},
    {.key = "power_toggle", .kind = AcKind::Flag, .byte = 11, .shift = 3},
    {.key = "swing", .kind = AcKind::Flag, .byte = 11, .shift = 1},
    {.key = "swing_horizontal", .kind = AcKind::Flag, .byte = 11, .shift = 0},
};
constexpr std::uint8_t kHitachi1Base[] = {0x4D, 0x75, 0xB2, 0x89, 0x0F, 0x87, 0x25,
                                          0x00, 0x00, 0x00, 0x00, 0x04, 0x00};

// HitachiAC3 (Hitachi PC-LH3B): 15, 17, 21, 23 or 27 bytes (cancel timer,
// change temperature, change mode, normal, set timer), least significant bit
// first, starting 01 10; from byte 3 on, bytes come in pairs (a byte, then
// its inverse). Facts: IRremoteESP8266 ir_Hitachi (HitachiAc3: timing,
// lengths, pairs).
constexpr AcSection kHitachi3Sections15[] = {{.bytes = 15, .lead = true}};
constexpr AcSection kHitachi3Sections17[] = {{.bytes = 17, .lead = true}};
constexpr AcSection kHitachi3Sections21[] = {{.bytes = 21, .lead = true}};
constexpr AcSection kHitachi3Sections23[] = {{.bytes = 23, .lead = true}};
constexpr AcSection kHitachi3Sections27[] = {{.bytes = 27, .lead = true}};
constexpr AcSignature kHitachi3Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x01},
    {.byte = 1, .mask = 0xFF, .value = 0x10},
};
constexpr std::uint8_t kHitachi3Base[] = {0x01, 0x10, 0x00, 0x40, 0xBF, 0xFF, 0x00, 0xE8, 0x17,
                                          0x89, 0x76, 0x0B, 0xF4, 0x3F, 0xC0, 0x15, 0xEA, 0x00,
                                          0xFF, 0x00, 0xFF, 0x4B, 0xB4, 0x18, 0xE7, 0x00, 0xFF};
constexpr Symbol kHitachi3Lead = {3400, 1660};

constexpr AcRow hitachi3(std::string_view name, std::span<const AcSection> sections) {
    const int length = sections.front().bytes;
    return AcRow{
        .name = name,
        .lead = kHitachi3Lead,
        .bit_mark = 460,
        .zero_space = 410,
        .one_space = 1250,
        .sections = sections,
        .signature = kHitachi3Signature,
        .base =
            std::span<const std::uint8_t>(kHitachi3Base).first(static_cast<std::size_t>(length)),
        .pairs_first = 3,
        .pairs_end = length};
}

constexpr AcRow kRows[] = {
    {.name = "PanasonicAC32",
     .lead = kPanasonic32Lead,
     .bit_mark = 920,
     .zero_space = 828,
     .one_space = 2575,
     .sections = kPanasonic32Sections,
     .checksum = AcChecksum::DoubledBlocks,
     .checksum_bytes = 16,
     .fields = kPanasonic32Fields,
     .base = kPanasonic32Base},
    {.name = "PanasonicAC32Short",
     .lead = kPanasonic32Lead,
     .bit_mark = 920,
     .zero_space = 828,
     .one_space = 2575,
     .sections = kPanasonic32ShortSections,
     .checksum = AcChecksum::DoubledBlocks,
     .checksum_bytes = 12,
     .base = kPanasonic32ShortBase},
    {.name = "HitachiAC1",
     .lead = {3400, 3400},
     .bit_mark = 400,
     .zero_space = 500,
     .one_space = 1250,
     .sections = kHitachi1Sections,
     .signature = kHitachi1Signature,
     .checksum = AcChecksum::NibbleSum,
     .checksum_bytes = 13,
     .checksum_first = 5,
     .fields = kHitachi1Fields,
     .base = kHitachi1Base},
    hitachi3("HitachiAC3", kHitachi3Sections27),
    hitachi3("HitachiAC3_184", kHitachi3Sections23),
    hitachi3("HitachiAC3_168", kHitachi3Sections21),
    hitachi3("HitachiAC3_136", kHitachi3Sections17),
    hitachi3("HitachiAC3_120", kHitachi3Sections15),
};

}  // namespace

std::span<const AcRow> aircon_rows_e() {
    return kRows;
}

}  // namespace lumivex::protocols
