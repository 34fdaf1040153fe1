// Air-conditioner rows of Mitsubishi Electric's 112-bit frames, Teco,
// Argo's WREM2 remote and Carrier's 128-bit frames. The first two share their frames with an older
// row (TCL112, Gree's first section): where a frame fits both, the reader names both. The engine
// that reads and writes them is in aircon.cpp; these are its table rows.
#include "core/protocols/aircon_rows.h"

namespace lumivex::protocols {

namespace {

// Mitsubishi Electric 112-bit (MSH-A24WV / MUH-A24WV units, KPOA remote):
// TCL112's frame (14 bytes, least significant bit first, starting 23 CB 26
// 01, the last byte the sum of the others) behind a 3.45 ms lead, with its
// own values. Facts: IRremoteESP8266 ir_Mitsubishi (Mitsubishi112: timing,
// layout, fields; its checksum is TCL112's).
constexpr AcSection kMitsubishi112Sections[] = {{.bytes = 14, .lead = true}};
constexpr AcSignature kMitsubishi112Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x23},
    {.byte = 1, .mask = 0xFF, .value = 0xCB},
    {.byte = 2, .mask = 0xFF, .value = 0x26},
    {.byte = 3, .mask = 0xFF, .value = 0x01},
};
constexpr std::string_view kMitsubishi112Modes[] = {"", "heat", "dry", "cool", "", "", "", "auto"};
constexpr std::string_view kMitsubishi112Fans[] = {"max", "", "min", "low", "", "medium"};
constexpr AcField kMitsubishi112Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 5, .shift = 2},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 0,
     .width = 3,
     .choices = kMitsubishi112Modes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 7,
     .shift = 0,
     .width = 4,
     .offset = 31,
     .scale = -1},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 8,
     .shift = 0,
     .width = 3,
     .choices = kMitsubishi112Fans},
    // The vertical vane: 7 swings, 1-5 are fixed positions (no value given).
    {.key = "swing", .kind = AcKind::Flag, .byte = 8, .shift = 3, .width = 3},
};
constexpr std::uint8_t kMitsubishi112Base[] = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24, 0x03,
                                               0x0B, 0x10, 0x00, 0x00, 0x00, 0x30, 0x00};

// Teco (Teco and some Alaska units): 35 bits, least significant bit first,
// that is Gree's first section alone: 4 bytes, byte 3 = 0x50, then the 3 bits
// 0b010, and no checksum. A Gree frame cut after its first section reads the
// same, so a frame of this row is named Teco and Gree. Its values lie where
// Gree's do. Facts: IRremoteESP8266 ir_Teco (timing, layout, fields).
constexpr AcSection kTecoSections[] = {
    {.bytes = 4, .lead = true, .tail_bits = 3, .tail_value = 0b010},
};
constexpr AcSignature kTecoSignature[] = {{.byte = 3, .mask = 0xFF, .value = 0x50}};
constexpr std::string_view kTecoModes[] = {"auto", "cool", "dry", "fan", "heat"};
constexpr std::string_view kTecoFans[] = {"auto", "low", "medium", "high"};
constexpr AcField kTecoFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 0, .shift = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 0,
     .shift = 0,
     .width = 3,
     .choices = kTecoModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan", .kind = AcKind::Choice, .byte = 0, .shift = 4, .width = 2, .choices = kTecoFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 0, .shift = 6},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 0, .shift = 7},
};
constexpr std::uint8_t kTecoBase[] = {0x09, 0x08, 0x00, 0x50};

// Argo (Ulisse 13 DCI with the WREM2 remote): 12 bytes, least significant
// bit first, starting AC F5, with no closing mark: the frame ends with its
// last bit's mark (that bit, byte 11's bit 7, is always 0). Byte 10's bits
// 0-1 are 0b10; 2 + the sum of bytes 0-9 fills byte 10's bits 2-7 and byte
// 11's bits 0-1, the rest of byte 11 is clear. Facts: IRremoteESP8266 ir_Argo
// (ArgoProtocol, the WREM2 remote: timing, layout, fields, checksum).
constexpr AcSection kArgoWrem2Sections[] = {{.bytes = 12, .lead = true, .open_end = true}};
constexpr AcSignature kArgoWrem2Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0xAC},
    {.byte = 1, .mask = 0xFF, .value = 0xF5},
    {.byte = 10, .mask = 0x03, .value = 0x02},
    {.byte = 11, .mask = 0xFC, .value = 0x00},
};
// 3 is the off key's mode, 5 and 6 heat variants (automatic, blinking): no
// mode given for them.
constexpr std::string_view kArgoWrem2Modes[] = {"cool", "dry", "auto", "", "heat"};
constexpr std::string_view kArgoWrem2Fans[] = {"auto", "low", "medium", "high"};
constexpr AcField kArgoWrem2Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 9, .shift = 5},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 3,
     .width = 3,
     .choices = kArgoWrem2Modes},
    // Bits 6-7 of byte 2 and 0-2 of byte 3.
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 2,
     .shift = 6,
     .width = 5,
     .offset = 4},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 3,
     .shift = 3,
     .width = 2,
     .choices = kArgoWrem2Fans},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 9, .shift = 2},  // night
    {.key = "turbo", .kind = AcKind::Flag, .byte = 9, .shift = 3},  // max
};
// Cool, 24 degrees, fan auto, on.
constexpr std::uint8_t kArgoWrem2Base[] = {0xAC, 0xF5, 0x00, 0x05, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x20, 0x02, 0x00};

// Carrier 128-bit (Carrier units, as IRremoteESP8266's CarrierAc128): 8
// bytes behind a 4.6 ms + 2.6 ms lead, least significant bit first, a mark
// and a 20.6 ms space; a 4.6 ms mark and a 6.7 ms space; 8 bytes behind a
// 9.3 ms + 5 ms lead, a mark and a 20.6 ms space; a closing 4.6 ms mark. No
// checksum nor field is documented (the source's checksum test is switched
// off): the frame is told by this layout of two leads and the 4.6 ms marks
// between its halves. Facts: IRremoteESP8266 ir_Carrier (CarrierAc128:
// timing, layout).
constexpr AcSection kCarrier128Sections[] = {
    {.bytes = 8, .lead = true, .gap_min = 16000, .gap_max = 25200},
    {.bytes = 0, .lead = false, .end_mark = 4600, .gap_min = 5000, .gap_max = 8400},
    {.bytes = 8, .lead = true, .gap_min = 16000, .gap_max = 25200, .own_lead = {9300, 5000}},
    {.bytes = 0, .lead = false, .end_mark = 4600},
};
constexpr std::uint8_t kCarrier128Base[16] = {};

constexpr AcRow kRows[] = {
    {.name = "Mitsubishi112",
     .lead = {3450, 1696},
     .bit_mark = 450,
     .zero_space = 385,
     .one_space = 1250,
     .sections = kMitsubishi112Sections,
     .signature = kMitsubishi112Signature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 14,
     .fields = kMitsubishi112Fields,
     .base = kMitsubishi112Base},
    {.name = "Teco",
     .lead = {9000, 4440},
     .bit_mark = 620,
     .zero_space = 580,
     .one_space = 1650,
     .sections = kTecoSections,
     .signature = kTecoSignature,
     .fields = kTecoFields,
     .base = kTecoBase,
     .cut_of = "Gree"},
    {.name = "ArgoWREM2",
     .lead = {6400, 3300},
     .bit_mark = 400,
     .zero_space = 900,
     .one_space = 2200,
     .sections = kArgoWrem2Sections,
     .signature = kArgoWrem2Signature,
     .checksum = AcChecksum::ArgoWrem2Sum,
     .checksum_bytes = 12,
     .fields = kArgoWrem2Fields,
     .base = kArgoWrem2Base},
    {.name = "CarrierAC128",
     .lead = {4600, 2600},
     .bit_mark = 340,
     .zero_space = 400,
     .one_space = 1000,
     .sections = kCarrier128Sections,
     .base = kCarrier128Base},
};

}  // namespace

std::span<const AcRow> aircon_rows_d() {
    return kRows;
}

}  // namespace lumivex::protocols
