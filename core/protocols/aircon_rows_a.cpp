// Air-conditioner rows of Daikin, Mitsubishi Electric, Mitsubishi Heavy and
// Panasonic. Timings, layouts, checksums and field positions: IRremoteESP8266
// (`ir_Daikin`, `ir_Mitsubishi`, `ir_MitsubishiHeavy`, `ir_Panasonic`).
#include "core/protocols/aircon_rows.h"

#include <cstdint>
#include <string_view>

namespace lumivex::protocols {

namespace {

// ---- Daikin ---------------------------------------------------------------
// Every Daikin frame is least significant bit first and starts its sections
// with 11 DA 27 (11 DA 17 on the BRC4C153 remote); each section ends with the
// sum of its other bytes, except the 64- and 128-bit frames, which add up
// nibbles. Several frames open with five 0 bits and a 25-29 ms space.

// The five 0 bits before the first lead (a receiver's wake-up).
constexpr AcSection kDaikinPreamble = {
    .bytes = 0, .lead = false, .tail_bits = 5, .tail_value = 0, .gap_min = 20000, .gap_max = 35000};

// Modes of the 3-bit field most Daikin frames share (0 auto, 2 dry, 3 cool,
// 4 heat, 6 fan); the 4-bit fan field: 3-7 five steps, 10 auto, 11 quiet.
constexpr std::string_view kDaikinModes[] = {"auto", "", "dry", "cool", "heat", "", "fan"};
constexpr std::string_view kDaikinFans[] = {"",     "",    "", "min", "low",  "medium",
                                            "high", "max", "", "",    "auto", "quiet"};

// Daikin (ARC433, ARC466, FTXM and M series ...): 280 bits, the five bits,
// then sections of 8, 8 and 19 bytes behind a 3.65 ms + 1.62 ms lead, about
// 29-35 ms apart. Older remotes send the first section as a constant.
constexpr AcSection kDaikinSections[] = {
    kDaikinPreamble,
    {.bytes = 8, .lead = true, .gap_min = 20000, .gap_max = 40000},
    {.bytes = 8, .lead = true, .gap_min = 20000, .gap_max = 40000},
    {.bytes = 19, .lead = true},
};
constexpr AcSignature kDaikinSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x11},  {.byte = 1, .mask = 0xFF, .value = 0xDA},
    {.byte = 2, .mask = 0xFF, .value = 0x27},  {.byte = 8, .mask = 0xFF, .value = 0x11},
    {.byte = 9, .mask = 0xFF, .value = 0xDA},  {.byte = 10, .mask = 0xFF, .value = 0x27},
    {.byte = 16, .mask = 0xFF, .value = 0x11}, {.byte = 17, .mask = 0xFF, .value = 0xDA},
    {.byte = 18, .mask = 0xFF, .value = 0x27},
};
constexpr AcField kDaikinFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 21, .shift = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 21,
     .shift = 4,
     .width = 3,
     .choices = kDaikinModes},
    // Twice the degrees; dry mode sends 0xC0 (no temperature).
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 22,
     .shift = 1,
     .width = 6,
     .when_byte = 22,
     .when_mask = 0x80,
     .when_value = 0x00},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 24,
     .shift = 4,
     .width = 4,
     .choices = kDaikinFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 24, .shift = 0, .width = 4},
    {.key = "swing_horizontal", .kind = AcKind::Flag, .byte = 25, .shift = 0, .width = 4},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 29, .shift = 0},
    {.key = "quiet", .kind = AcKind::Flag, .byte = 29, .shift = 5},
    {.key = "econo", .kind = AcKind::Flag, .byte = 32, .shift = 2},
    {.key = "clean", .kind = AcKind::Flag, .byte = 33, .shift = 1},
    {.key = "comfort", .kind = AcKind::Flag, .byte = 6, .shift = 4},
};
constexpr std::uint8_t kDaikinBase[] = {0x11, 0xDA, 0x27, 0x00, 0xC5, 0x00, 0x00, 0x00, 0x11,
                                        0xDA, 0x27, 0x00, 0x42, 0x00, 0x00, 0x00, 0x11, 0xDA,
                                        0x27, 0x00, 0x00, 0x49, 0x30, 0x00, 0xA0, 0x00, 0x00,
                                        0x06, 0x60, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};

// Daikin2 (ARC477A1, FTXZ series): 312 bits; a 10 ms mark and 25 ms space,
// then sections of 20 and 19 bytes behind a 3.5 ms + 1.73 ms lead, 35 ms apart.
constexpr Symbol kDaikin2Leader[] = {{10024, 25180}};
constexpr AcSection kDaikin2Sections[] = {
    {.bytes = 20, .lead = true, .gap_min = 28000, .gap_max = 42000},
    {.bytes = 19, .lead = true},
};
constexpr AcSignature kDaikin2Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x11},  {.byte = 1, .mask = 0xFF, .value = 0xDA},
    {.byte = 2, .mask = 0xFF, .value = 0x27},  {.byte = 20, .mask = 0xFF, .value = 0x11},
    {.byte = 21, .mask = 0xFF, .value = 0xDA}, {.byte = 22, .mask = 0xFF, .value = 0x27},
};
constexpr AcField kDaikin2Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 25, .shift = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 25,
     .shift = 4,
     .width = 3,
     .choices = kDaikinModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 26,
     .shift = 1,
     .width = 6,
     .when_byte = 26,
     .when_mask = 0x80,
     .when_value = 0x00},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 28,
     .shift = 4,
     .width = 4,
     .choices = kDaikinFans},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 33, .shift = 0},
    {.key = "quiet", .kind = AcKind::Flag, .byte = 33, .shift = 5},
    {.key = "econo", .kind = AcKind::Flag, .byte = 36, .shift = 2},
    {.key = "clean", .kind = AcKind::Flag, .byte = 8, .shift = 3},
};
constexpr std::uint8_t kDaikin2Base[] = {0x11, 0xDA, 0x27, 0x00, 0x01, 0x00, 0xC0, 0x70, 0x08, 0x0C,
                                         0x80, 0x04, 0xB0, 0x16, 0x24, 0x00, 0x00, 0xBE, 0xD0, 0x00,
                                         0x11, 0xDA, 0x27, 0x00, 0x00, 0x08, 0x30, 0x00, 0xA0, 0x00,
                                         0x00, 0x06, 0x60, 0x00, 0x00, 0xC1, 0x80, 0x60, 0x00};

// Daikin216 (ARC433B69): 216 bits, sections of 8 and 19 bytes behind a
// 3.44 ms + 1.75 ms lead, 29.65 ms apart; no bits before the first.
constexpr AcSection kDaikin216Sections[] = {
    {.bytes = 8, .lead = true, .gap_min = 20000, .gap_max = 40000},
    {.bytes = 19, .lead = true},
};
// Byte 3 (F0) tells it from the last two sections of a Daikin frame whose
// first was lost (00 42 there).
constexpr AcSignature kDaikin216Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x11},  {.byte = 1, .mask = 0xFF, .value = 0xDA},
    {.byte = 2, .mask = 0xFF, .value = 0x27},  {.byte = 3, .mask = 0xFF, .value = 0xF0},
    {.byte = 8, .mask = 0xFF, .value = 0x11},  {.byte = 9, .mask = 0xFF, .value = 0xDA},
    {.byte = 10, .mask = 0xFF, .value = 0x27},
};
constexpr AcField kDaikin216Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 13, .shift = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 13,
     .shift = 4,
     .width = 3,
     .choices = kDaikinModes},
    {.key = "temperature_c", .kind = AcKind::Number, .byte = 14, .shift = 1, .width = 6},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 16,
     .shift = 4,
     .width = 4,
     .choices = kDaikinFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 16, .shift = 0, .width = 4},
    {.key = "swing_horizontal", .kind = AcKind::Flag, .byte = 17, .shift = 0, .width = 4},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 21, .shift = 0},
};
constexpr std::uint8_t kDaikin216Base[] = {0x11, 0xDA, 0x27, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x11,
                                           0xDA, 0x27, 0x00, 0x00, 0x00, 0x30, 0x00, 0xA0, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};

// Daikin160 (ARC423A5): 160 bits, sections of 7 and 13 bytes behind a
// 5 ms + 2.15 ms lead, 29.65 ms apart; 342 us marks, spaces 700 / 1786 us.
constexpr AcSection kDaikin160Sections[] = {
    {.bytes = 7, .lead = true, .gap_min = 20000, .gap_max = 40000},
    {.bytes = 13, .lead = true},
};
constexpr AcSignature kDaikin160Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x11}, {.byte = 1, .mask = 0xFF, .value = 0xDA},
    {.byte = 2, .mask = 0xFF, .value = 0x27}, {.byte = 7, .mask = 0xFF, .value = 0x11},
    {.byte = 8, .mask = 0xFF, .value = 0xDA}, {.byte = 9, .mask = 0xFF, .value = 0x27},
};
// The fan in the low nibble of byte 17. The vertical vane (byte 13's high
// nibble: positions 1-5, 15 swinging) is not read.
constexpr AcField kDaikin160Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 12, .shift = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 12,
     .shift = 4,
     .width = 3,
     .choices = kDaikinModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 16,
     .shift = 1,
     .width = 6,
     .offset = 10},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 17,
     .shift = 0,
     .width = 4,
     .choices = kDaikinFans},
};
constexpr std::uint8_t kDaikin160Base[] = {0x11, 0xDA, 0x27, 0xF0, 0x0D, 0x00, 0x00,
                                           0x11, 0xDA, 0x27, 0x00, 0xD3, 0x31, 0x11,
                                           0x00, 0x00, 0x1C, 0x0A, 0x08, 0x00};

// Daikin176 (BRC4C153): 176 bits, sections of 7 and 15 bytes, 11 DA 17 18,
// behind a 5.07 ms + 2.14 ms lead, 29.4 ms apart. Modes 2 dry, 6 fan, 7 cool.
constexpr AcSection kDaikin176Sections[] = {
    {.bytes = 7, .lead = true, .gap_min = 20000, .gap_max = 40000},
    {.bytes = 15, .lead = true},
};
constexpr AcSignature kDaikin176Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x11}, {.byte = 1, .mask = 0xFF, .value = 0xDA},
    {.byte = 2, .mask = 0xFF, .value = 0x17}, {.byte = 3, .mask = 0xFF, .value = 0x18},
    {.byte = 7, .mask = 0xFF, .value = 0x11}, {.byte = 8, .mask = 0xFF, .value = 0xDA},
    {.byte = 9, .mask = 0xFF, .value = 0x17}, {.byte = 10, .mask = 0xFF, .value = 0x18},
};
constexpr std::string_view kDaikin176Modes[] = {"", "", "dry", "", "", "", "fan", "cool"};
constexpr std::string_view kDaikin176Fans[] = {"", "min", "", "max"};
constexpr AcField kDaikin176Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 14, .shift = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 12,
     .shift = 4,
     .width = 3,
     .choices = kDaikin176Modes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 17,
     .shift = 1,
     .width = 6,
     .offset = 9},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 18,
     .shift = 4,
     .width = 4,
     .choices = kDaikin176Fans},
};
constexpr std::uint8_t kDaikin176Base[] = {0x11, 0xDA, 0x17, 0x18, 0x04, 0x00, 0x00, 0x11,
                                           0xDA, 0x17, 0x18, 0x00, 0x73, 0x00, 0x21, 0x00,
                                           0x00, 0x20, 0x35, 0x00, 0x20, 0x00};

// Daikin128 (BRC52B63, 17 series, FTXB): two 9.8 ms + 9.8 ms pairs, a
// 4.6 ms + 2.5 ms lead, 8 bytes, a 20.3 ms space, 8 bytes (no lead) closed by a
// 4.6 ms mark. The remote sends a power toggle, not the power state.
constexpr Symbol kDaikinNineEight[] = {{9800, 9800}, {9800, 9800}};
constexpr AcSection kDaikin128Sections[] = {
    {.bytes = 8, .lead = true, .gap_min = 16000, .gap_max = 25000},
    {.bytes = 8, .lead = false, .end_mark = 4600},
};
constexpr AcSignature kDaikin128Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x16},
    {.byte = 8, .mask = 0xFF, .value = 0xA1},
};
// Mode and fan nibbles of Daikin128 and Daikin64 (one bit a mode; fan 3 is
// "powerful", 9 quiet).
constexpr std::string_view kDaikinNibbleModes[] = {"", "dry", "cool", "", "fan", "",
                                                   "", "",    "heat", "", "auto"};
constexpr std::string_view kDaikinNibbleFans[] = {"", "auto", "high", "max", "medium",
                                                  "", "",     "",     "low", "quiet"};
constexpr AcField kDaikin128Fields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .choices = kDaikinNibbleModes},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 4,
     .width = 4,
     .choices = kDaikinNibbleFans},
    {.key = "temperature_c", .kind = AcKind::Bcd, .byte = 6, .shift = 0, .width = 8},
    {.key = "power_toggle", .kind = AcKind::Flag, .byte = 7, .shift = 3},
    {.key = "swing", .kind = AcKind::Flag, .byte = 7, .shift = 0},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 7, .shift = 1},
    {.key = "econo", .kind = AcKind::Flag, .byte = 9, .shift = 2},
};
constexpr std::uint8_t kDaikin128Base[] = {0x16, 0x12, 0x00, 0x00, 0x00, 0x00, 0x24, 0x04,
                                           0xA1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Daikin64 (DGS01 remote, FFN-C / FCN-F units): the two 9.8 ms pairs, a
// 4.6 ms + 2.5 ms lead, 8 bytes starting 16, a 20.3 ms space and a 4.6 ms mark.
constexpr AcSection kDaikin64Sections[] = {
    {.bytes = 8, .lead = true, .gap_min = 16000, .gap_max = 25000},
    {.bytes = 0, .lead = false, .end_mark = 4600},
};
constexpr AcSignature kDaikin64Signature[] = {{.byte = 0, .mask = 0xFF, .value = 0x16}};
constexpr AcField kDaikin64Fields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .choices = kDaikinNibbleModes},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 4,
     .width = 4,
     .choices = kDaikinNibbleFans},
    {.key = "temperature_c", .kind = AcKind::Bcd, .byte = 6, .shift = 0, .width = 8},
    {.key = "power_toggle", .kind = AcKind::Flag, .byte = 7, .shift = 3},
    {.key = "swing", .kind = AcKind::Flag, .byte = 7, .shift = 0},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 7, .shift = 1},
};
constexpr std::uint8_t kDaikin64Base[] = {0x16, 0x42, 0x20, 0x07, 0x16, 0x16, 0x16, 0x0C};

// Daikin152 (ARC480A5 and ARC480A41/A53): the five bits, then 19 bytes behind
// a 3.49 ms + 1.72 ms lead; 433 us marks, spaces 433 / 1529 us.
constexpr AcSection kDaikin152Sections[] = {kDaikinPreamble, {.bytes = 19, .lead = true}};
constexpr AcSignature kDaikin152Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x11},
    {.byte = 1, .mask = 0xFF, .value = 0xDA},
    {.byte = 2, .mask = 0xFF, .value = 0x27},
};
constexpr AcField kDaikin152Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 5, .shift = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 4,
     .width = 3,
     .choices = kDaikinModes},
    // Fan mode sends 96 (0xC0): no temperature.
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 6,
     .shift = 1,
     .width = 6,
     .when_byte = 6,
     .when_mask = 0x80,
     .when_value = 0x00},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 8,
     .shift = 4,
     .width = 4,
     .choices = kDaikinFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 8, .shift = 0, .width = 4},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 13, .shift = 0},
    {.key = "quiet", .kind = AcKind::Flag, .byte = 13, .shift = 5},
    {.key = "econo", .kind = AcKind::Flag, .byte = 16, .shift = 2},
    {.key = "comfort", .kind = AcKind::Flag, .byte = 16, .shift = 1},
};
constexpr std::uint8_t kDaikin152Base[] = {0x11, 0xDA, 0x27, 0x00, 0x00, 0x49, 0x30,
                                           0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0xC5, 0x00, 0x00, 0x00};

// Daikin200: 200 bits, sections of 7 and 18 bytes behind a 4.92 ms + 2.23 ms
// lead, 29.4 ms apart; 290 us marks, spaces 780 / 1850 us. Its fields are not
// documented: named and checked, no state.
constexpr AcSection kDaikin200Sections[] = {
    {.bytes = 7, .lead = true, .gap_min = 20000, .gap_max = 40000},
    {.bytes = 18, .lead = true},
};
constexpr std::uint8_t kDaikin200Base[25] = {};

// Daikin312: the five bits and a 25.1 ms space, then sections of 20 and 19
// bytes behind a 3.52 ms + 1.69 ms lead, 35.5 ms apart. Fields not
// documented: named and checked, no state.
constexpr AcSection kDaikin312Sections[] = {
    kDaikinPreamble,
    {.bytes = 20, .lead = true, .gap_min = 28000, .gap_max = 42000},
    {.bytes = 19, .lead = true},
};
constexpr std::uint8_t kDaikin312Base[39] = {};

// ---- Mitsubishi Electric -------------------------------------------------
// Least significant bit first, starting 23 CB 26. The 112-bit frames of
// Mitsubishi Electric (MSH, MUH units) have TCL112's layout and a lead a
// few per cent longer: the TCL112 row reads them (see docs/protocols.md).

// MitsubishiAC (MS-GK24VA, MSY-GE10VA ...): 18 bytes behind a 3.4 ms +
// 1.75 ms lead, sent twice 17 ms apart; the last byte is the sum of the
// others.
constexpr AcSection kMitsubishiAcSections[] = {{.bytes = 18, .lead = true}};
constexpr AcSignature kMitsubishiAcSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x23}, {.byte = 1, .mask = 0xFF, .value = 0xCB},
    {.byte = 2, .mask = 0xFF, .value = 0x26}, {.byte = 3, .mask = 0xFF, .value = 0x01},
    {.byte = 4, .mask = 0xFF, .value = 0x00},
};
constexpr std::string_view kMitsubishiAcModes[] = {"", "heat", "dry", "cool", "auto"};
constexpr std::string_view kMitsubishiAcFans[] = {"auto", "low", "medium", "high", "max"};
constexpr AcField kMitsubishiAcFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 5, .shift = 5},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 3,
     .width = 3,
     .choices = kMitsubishiAcModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 7,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 9,
     .shift = 0,
     .width = 3,
     .choices = kMitsubishiAcFans},
    // The vane: 7 moving, 0 where the unit puts it, 1-5 positions.
    {.key = "swing", .kind = AcKind::Flag, .byte = 9, .shift = 3, .width = 3},
};
constexpr std::uint8_t kMitsubishiAcBase[] = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x20, 0x18, 0x08, 0x30,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Mitsubishi136 (PEAD-RP71JAA ducted units, remote 001CP T7WE10714): 17
// bytes behind a 3.32 ms + 1.47 ms lead, 23 CB 26 21 00; bytes 11-16 repeat
// bytes 5-10 inverted.
constexpr AcSection kMitsubishi136Sections[] = {{.bytes = 17, .lead = true}};
constexpr AcSignature kMitsubishi136Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x23}, {.byte = 1, .mask = 0xFF, .value = 0xCB},
    {.byte = 2, .mask = 0xFF, .value = 0x26}, {.byte = 3, .mask = 0xFF, .value = 0x21},
    {.byte = 4, .mask = 0xFF, .value = 0x00},
};
constexpr std::string_view kMitsubishi136Modes[] = {"fan", "cool", "heat", "auto", "", "dry"};
constexpr std::string_view kMitsubishi136Fans[] = {"min", "low", "medium", "max"};
constexpr AcField kMitsubishi136Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 5, .shift = 6},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 0,
     .width = 3,
     .choices = kMitsubishi136Modes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 6,
     .shift = 4,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 7,
     .shift = 1,
     .width = 2,
     .choices = kMitsubishi136Fans},
};
constexpr std::uint8_t kMitsubishi136Base[] = {0x23, 0xCB, 0x26, 0x21, 0x00, 0x40, 0x81, 0xC7, 0x04,
                                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// ---- Mitsubishi Heavy Industries -----------------------------------------
// 3.14 ms + 1.63 ms lead, 370 us marks; a short space (420 us) is a 1, a
// long one (1220 us) a 0. Five signature bytes, then each byte followed by
// its inverse (bytes 3-4 of the signature are such a pair too).
constexpr std::string_view kHeavyModes[] = {"auto", "cool", "dry", "fan", "heat"};

// MitsubishiHeavy88 (RKX502A001C remote, SRKxxZJ-S units): 11 bytes, AD 51
// 3C D9 26.
constexpr AcSection kHeavy88Sections[] = {{.bytes = 11, .lead = true}};
constexpr AcSignature kHeavy88Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0xAD}, {.byte = 1, .mask = 0xFF, .value = 0x51},
    {.byte = 2, .mask = 0xFF, .value = 0x3C}, {.byte = 3, .mask = 0xFF, .value = 0xD9},
    {.byte = 4, .mask = 0xFF, .value = 0x26},
};
// Fan 6 is "turbo", 7 "econo".
constexpr std::string_view kHeavy88Fans[] = {"auto", "", "low", "medium", "high", "", "max", "min"};
constexpr AcField kHeavy88Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 9, .shift = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 9,
     .shift = 0,
     .width = 3,
     .choices = kHeavyModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 9,
     .shift = 4,
     .width = 4,
     .offset = 17},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 7,
     .shift = 5,
     .width = 3,
     .choices = kHeavy88Fans},
    {.key = "clean", .kind = AcKind::Flag, .byte = 5, .shift = 5},
};
constexpr std::uint8_t kHeavy88Base[] = {0xAD, 0x51, 0x3C, 0xD9, 0x26, 0x00,
                                         0xFF, 0x00, 0xFF, 0x79, 0x86};

// MitsubishiHeavy152 (RLA502A700B remote, SRKxxZM-S units): 19 bytes, AD 51
// 3C E5 1A.
constexpr AcSection kHeavy152Sections[] = {{.bytes = 19, .lead = true}};
constexpr AcSignature kHeavy152Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0xAD}, {.byte = 1, .mask = 0xFF, .value = 0x51},
    {.byte = 2, .mask = 0xFF, .value = 0x3C}, {.byte = 3, .mask = 0xFF, .value = 0xE5},
    {.byte = 4, .mask = 0xFF, .value = 0x1A},
};
// Fan 6 is "econo"; 8 (turbo) is read as its own flag.
constexpr std::string_view kHeavy152Fans[] = {"auto", "low", "medium", "high", "max", "", "min"};
constexpr AcField kHeavy152Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 5, .shift = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 0,
     .width = 3,
     .choices = kHeavyModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 7,
     .shift = 0,
     .width = 4,
     .offset = 17},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 9,
     .shift = 0,
     .width = 4,
     .choices = kHeavy152Fans},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 9, .shift = 3},
    {.key = "clean", .kind = AcKind::Flag, .byte = 5, .shift = 5},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 15, .shift = 6},
    {.key = "quiet", .kind = AcKind::Flag, .byte = 15, .shift = 7},
};
constexpr std::uint8_t kHeavy152Base[] = {0xAD, 0x51, 0x3C, 0xE5, 0x1A, 0x09, 0xF6,
                                          0x07, 0xF8, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                                          0xFF, 0x00, 0xFF, 0x80, 0x7F};

// ---- Panasonic -----------------------------------------------------------
// Panasonic AC (CS-E9HKR, CS-UE12RKE; remotes A75C4179, A75C4187 ...): the
// Kaseikyo timing (3.46 ms + 1.73 ms lead, 432 us marks, spaces 432 / 1296
// us), a constant first section of 8 bytes 02 20 E0 04 00 00 00 06, a 10 ms
// space, then 19 bytes starting 02 20 E0 04; the last byte is 0xF4 plus the
// sum of all the others. Some keys (powerful, quiet, timer ...) send a
// second section of 8 bytes instead: named, checked, no state.
constexpr AcSection kPanasonicSections[] = {
    {.bytes = 8, .lead = true, .gap_min = 7000, .gap_max = 15000},
    {.bytes = 19, .lead = true},
};
constexpr AcSection kPanasonicShortSections[] = {
    {.bytes = 8, .lead = true, .gap_min = 7000, .gap_max = 15000},
    {.bytes = 8, .lead = true},
};
constexpr AcSignature kPanasonicSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x02},  {.byte = 1, .mask = 0xFF, .value = 0x20},
    {.byte = 2, .mask = 0xFF, .value = 0xE0},  {.byte = 3, .mask = 0xFF, .value = 0x04},
    {.byte = 4, .mask = 0xFF, .value = 0x00},  {.byte = 5, .mask = 0xFF, .value = 0x00},
    {.byte = 6, .mask = 0xFF, .value = 0x00},  {.byte = 7, .mask = 0xFF, .value = 0x06},
    {.byte = 8, .mask = 0xFF, .value = 0x02},  {.byte = 9, .mask = 0xFF, .value = 0x20},
    {.byte = 10, .mask = 0xFF, .value = 0xE0}, {.byte = 11, .mask = 0xFF, .value = 0x04},
};
// Modes and fan steps are numbered as Daikin's (fan 3-7 min to max, 10 auto).
constexpr AcField kPanasonicFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 13, .shift = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 13,
     .shift = 4,
     .width = 3,
     .choices = kDaikinModes},
    {.key = "temperature_c", .kind = AcKind::Number, .byte = 14, .shift = 1, .width = 5},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 16,
     .shift = 4,
     .width = 4,
     .choices = kDaikinFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 16, .shift = 0, .width = 4},
};
constexpr std::uint8_t kPanasonicBase[] = {0x02, 0x20, 0xE0, 0x04, 0x00, 0x00, 0x00, 0x06, 0x02,
                                           0x20, 0xE0, 0x04, 0x00, 0x31, 0x30, 0x80, 0xAF, 0x00,
                                           0x00, 0x0E, 0xE0, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00};
constexpr std::uint8_t kPanasonicShortBase[] = {0x02, 0x20, 0xE0, 0x04, 0x00, 0x00, 0x00, 0x06,
                                                0x02, 0x20, 0xE0, 0x04, 0x00, 0x00, 0x00, 0x00};

constexpr AcRow kRowsA[] = {
    {.name = "Daikin",
     .lead = {3650, 1623},
     .bit_mark = 428,
     .zero_space = 428,
     .one_space = 1280,
     .sections = kDaikinSections,
     .signature = kDaikinSignature,
     .checksum = AcChecksum::SectionSums,
     .checksum_bytes = 35,
     .fields = kDaikinFields,
     .base = kDaikinBase},
    {.name = "Daikin2",
     .lead = {3500, 1728},
     .leader = kDaikin2Leader,
     .bit_mark = 460,
     .zero_space = 420,
     .one_space = 1270,
     .sections = kDaikin2Sections,
     .signature = kDaikin2Signature,
     .checksum = AcChecksum::SectionSums,
     .checksum_bytes = 39,
     .fields = kDaikin2Fields,
     .base = kDaikin2Base},
    {.name = "Daikin216",
     .lead = {3440, 1750},
     .bit_mark = 420,
     .zero_space = 450,
     .one_space = 1300,
     .sections = kDaikin216Sections,
     .signature = kDaikin216Signature,
     .checksum = AcChecksum::SectionSums,
     .checksum_bytes = 27,
     .fields = kDaikin216Fields,
     .base = kDaikin216Base},
    {.name = "Daikin160",
     .lead = {5000, 2145},
     .bit_mark = 342,
     .zero_space = 700,
     .one_space = 1786,
     .sections = kDaikin160Sections,
     .signature = kDaikin160Signature,
     .checksum = AcChecksum::SectionSums,
     .checksum_bytes = 20,
     .fields = kDaikin160Fields,
     .base = kDaikin160Base},
    {.name = "Daikin176",
     .lead = {5070, 2140},
     .bit_mark = 370,
     .zero_space = 710,
     .one_space = 1780,
     .sections = kDaikin176Sections,
     .signature = kDaikin176Signature,
     .checksum = AcChecksum::SectionSums,
     .checksum_bytes = 22,
     .fields = kDaikin176Fields,
     .base = kDaikin176Base},
    {.name = "Daikin128",
     .lead = {4600, 2500},
     .leader = kDaikinNineEight,
     .bit_mark = 350,
     .zero_space = 382,
     .one_space = 954,
     .sections = kDaikin128Sections,
     .signature = kDaikin128Signature,
     .checksum = AcChecksum::DaikinNibbles,
     .checksum_bytes = 16,
     .fields = kDaikin128Fields,
     .base = kDaikin128Base},
    {.name = "Daikin64",
     .lead = {4600, 2500},
     .leader = kDaikinNineEight,
     .bit_mark = 350,
     .zero_space = 382,
     .one_space = 954,
     .sections = kDaikin64Sections,
     .signature = kDaikin64Signature,
     .checksum = AcChecksum::DaikinNibbles,
     .checksum_bytes = 8,
     .fields = kDaikin64Fields,
     .base = kDaikin64Base},
    {.name = "Daikin152",
     .lead = {3492, 1718},
     .bit_mark = 433,
     .zero_space = 433,
     .one_space = 1529,
     .sections = kDaikin152Sections,
     .signature = kDaikin152Signature,
     .checksum = AcChecksum::SectionSums,
     .checksum_bytes = 19,
     .fields = kDaikin152Fields,
     .base = kDaikin152Base},
    {.name = "Daikin200",
     .lead = {4920, 2230},
     .bit_mark = 290,
     .zero_space = 780,
     .one_space = 1850,
     .sections = kDaikin200Sections,
     .checksum = AcChecksum::SectionSums,
     .checksum_bytes = 25,
     .base = kDaikin200Base},
    {.name = "Daikin312",
     .lead = {3518, 1688},
     .bit_mark = 453,
     .zero_space = 414,
     .one_space = 1275,
     .sections = kDaikin312Sections,
     .checksum = AcChecksum::SectionSums,
     .checksum_bytes = 39,
     .base = kDaikin312Base},
    {.name = "MitsubishiAC",
     .lead = {3400, 1750},
     .bit_mark = 450,
     .zero_space = 420,
     .one_space = 1300,
     .sections = kMitsubishiAcSections,
     .signature = kMitsubishiAcSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 18,
     .fields = kMitsubishiAcFields,
     .base = kMitsubishiAcBase},
    {.name = "Mitsubishi136",
     .lead = {3324, 1474},
     .bit_mark = 467,
     .zero_space = 351,
     .one_space = 1137,
     .sections = kMitsubishi136Sections,
     .signature = kMitsubishi136Signature,
     .checksum = AcChecksum::InvertedHalves,
     .checksum_bytes = 17,
     .checksum_first = 5,
     .fields = kMitsubishi136Fields,
     .base = kMitsubishi136Base},
    {.name = "MitsubishiHeavy88",
     .lead = {3140, 1630},
     .bit_mark = 370,
     .zero_space = 1220,
     .one_space = 420,
     .sections = kHeavy88Sections,
     .signature = kHeavy88Signature,
     .checksum = AcChecksum::InvertedPairs,
     .checksum_bytes = 11,
     .checksum_first = 3,
     .fields = kHeavy88Fields,
     .base = kHeavy88Base},
    {.name = "MitsubishiHeavy152",
     .lead = {3140, 1630},
     .bit_mark = 370,
     .zero_space = 1220,
     .one_space = 420,
     .sections = kHeavy152Sections,
     .signature = kHeavy152Signature,
     .checksum = AcChecksum::InvertedPairs,
     .checksum_bytes = 19,
     .checksum_first = 3,
     .fields = kHeavy152Fields,
     .base = kHeavy152Base},
    {.name = "PanasonicAC",
     .lead = {3456, 1728},
     .bit_mark = 432,
     .zero_space = 432,
     .one_space = 1296,
     .sections = kPanasonicSections,
     .signature = kPanasonicSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 27,
     .checksum_init = 0xF4,
     .fields = kPanasonicFields,
     .base = kPanasonicBase},
    {.name = "PanasonicACShort",
     .lead = {3456, 1728},
     .bit_mark = 432,
     .zero_space = 432,
     .one_space = 1296,
     .sections = kPanasonicShortSections,
     .signature = kPanasonicSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 16,
     .checksum_init = 0xF4,
     .base = kPanasonicShortBase},
};

}  // namespace

std::span<const AcRow> aircon_rows_a() {
    return kRowsA;
}

}  // namespace lumivex::protocols
