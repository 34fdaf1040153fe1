// Air-conditioner rows of Hitachi's other lengths (HitachiAC1, HitachiAC3),
// Panasonic's 32-bit frames, Sanyo's 88-bit frames and others. The engine that reads and writes
// them is in aircon.cpp; these are its table rows.
#include "core/protocols/aircon_rows.h"

namespace lumivex::protocols {

namespace {

constexpr std::string_view kFanAutoHighMediumLow[] = {"auto", "high", "medium", "low"};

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

// SanyoAc88 (Sanyo air conditioners with the RCS-4MHVPIS4EE remote): 11
// bytes, least significant bit first, starting AA 55, sent three times 3.7 ms
// apart. No checksum: the three copies and the two first bytes tell the frame.
// Facts: IRremoteESP8266 ir_Sanyo (SanyoAc88: timing, copies, fields).
constexpr AcSection kSanyo88Sections[] = {
    {.bytes = 11, .lead = true, .gap_min = 3000, .gap_max = 4350},
    {.bytes = 11, .lead = true, .gap_min = 3000, .gap_max = 4350},
    {.bytes = 11, .lead = true},
};
constexpr AcSignature kSanyo88Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0xAA},
    {.byte = 1, .mask = 0xFF, .value = 0x55},
};
constexpr std::string_view kSanyo88Modes[] = {"auto", "", "cool", "", "heat", "fan"};
constexpr std::string_view kSanyo88Fans[] = {"auto", "low", "medium", "high"};
constexpr AcField kSanyo88Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 2, .shift = 7},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 4,
     .width = 3,
     .choices = kSanyo88Modes},
    {.key = "temperature_c", .kind = AcKind::Number, .byte = 3, .shift = 0, .width = 5},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 0,
     .width = 2,
     .choices = kSanyo88Fans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 3, .shift = 6},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 10, .shift = 3},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 10, .shift = 6},
};
constexpr std::uint8_t kSanyo88Base[] = {
    0xAA, 0x55, 0xA0, 0x16, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x10,  //
    0xAA, 0x55, 0xA0, 0x16, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x10,  //
    0xAA, 0x55, 0xA0, 0x16, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x10};

// Corona (CSH-N2211 ... CSH-N4011 units; AR-01 remote): three sections of
// 7 bytes, 10.8 ms apart, least significant bit first; each starts 28 61 and
// a byte naming the section (3D, 6D, CD), then two bytes each followed by its
// inverse. The first section carries the settings, the others the on and off
// timers. A single section named 9D is a frame of its own. Facts:
// IRremoteESP8266 ir_Corona (timing, sections, fields).
constexpr AcSection kCoronaSections[] = {
    {.bytes = 7, .lead = true, .gap_min = 9000, .gap_max = 12600},
    {.bytes = 7, .lead = true, .gap_min = 9000, .gap_max = 12600},
    {.bytes = 7, .lead = true},
};
constexpr AcSignature kCoronaSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x28},  {.byte = 1, .mask = 0xFF, .value = 0x61},
    {.byte = 2, .mask = 0xFF, .value = 0x3D},  {.byte = 7, .mask = 0xFF, .value = 0x28},
    {.byte = 8, .mask = 0xFF, .value = 0x61},  {.byte = 9, .mask = 0xFF, .value = 0x6D},
    {.byte = 14, .mask = 0xFF, .value = 0x28}, {.byte = 15, .mask = 0xFF, .value = 0x61},
    {.byte = 16, .mask = 0xFF, .value = 0xCD},
};
constexpr std::string_view kCoronaModes[] = {"heat", "dry", "cool", "fan"};
constexpr std::string_view kCoronaFans[] = {"auto", "low", "medium", "high"};
constexpr AcField kCoronaFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 5, .shift = 4},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 6,
     .width = 2,
     .choices = kCoronaModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 5,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 3,
     .shift = 0,
     .width = 2,
     .choices = kCoronaFans},
    {.key = "econo", .kind = AcKind::Flag, .byte = 3, .shift = 3},
};
constexpr std::uint8_t kCoronaBase[] = {0x28, 0x61, 0x3D, 0x10, 0xEF, 0x37, 0xC8,  //
                                        0x28, 0x61, 0x6D, 0xFF, 0x00, 0xFF, 0x00,  //
                                        0x28, 0x61, 0xCD, 0xFF, 0x00, 0xFF, 0x00};
constexpr AcSection kCoronaShortSections[] = {{.bytes = 7, .lead = true}};
constexpr AcSignature kCoronaShortSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x28},
    {.byte = 1, .mask = 0xFF, .value = 0x61},
    {.byte = 2, .mask = 0xFF, .value = 0x9D},
};
constexpr std::uint8_t kCoronaShortBase[] = {0x28, 0x61, 0x9D, 0x10, 0xEF, 0x00, 0xFF};

// Amcor (ADR-853H; TAC-495, TAC-444 remotes): 8 bytes, least significant
// bit first, coded in the mark (a 1 is a 1.5 ms mark and a 600 us space, a 0
// the other way round), closed by a 1.9 ms mark; the last byte is the sum of
// the nibbles of the others. Facts: IRremoteESP8266 ir_Amcor (timing,
// layout, checksum, fields).
constexpr AcSection kAmcorSections[] = {{.bytes = 8, .lead = true, .end_mark = 1900}};
constexpr std::string_view kAmcorModes[] = {"", "cool", "heat", "fan", "dry", "auto"};
constexpr std::string_view kAmcorFans[] = {"", "min", "medium", "max", "auto"};
constexpr AcField kAmcorFields[] = {
    {.key = "power",
     .kind = AcKind::FlagValues,
     .byte = 5,
     .shift = 4,
     .width = 4,
     .on_value = 0x3,
     .off_value = 0xC},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 0,
     .width = 3,
     .choices = kAmcorModes},
    {.key = "temperature_c", .kind = AcKind::Number, .byte = 2, .shift = 1, .width = 6},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 4,
     .width = 3,
     .choices = kAmcorFans},
};
constexpr std::uint8_t kAmcorBase[] = {0x01, 0x45, 0x32, 0x00, 0x00, 0x30, 0x00, 0x00};

// Voltas (122LZF window units): 10 bytes, most significant bit first, with
// no lead: a frame starts only after 20 ms of silence (or where the capture
// does) and is followed by as much. The last byte is the sum of the others,
// inverted. Facts: IRremoteESP8266 ir_Voltas (timing, layout, checksum,
// fields).
constexpr AcSection kVoltasSections[] = {
    {.bytes = 10, .lead = false, .gap_min = 20000, .gap_max = 1e9}};
constexpr std::string_view kVoltasModes[] = {"", "fan", "heat", "", "dry", "", "", "", "cool"};
constexpr std::string_view kVoltasFans[] = {"", "high", "medium", "", "low", "", "", "auto"};
constexpr AcField kVoltasFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 2, .shift = 7},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .choices = kVoltasModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 5,
     .width = 3,
     .choices = kVoltasFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 2, .shift = 0, .width = 3},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 2, .shift = 5},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 2, .shift = 6},
    {.key = "econo", .kind = AcKind::Flag, .byte = 3, .shift = 6},
    {.key = "light", .kind = AcKind::Flag, .byte = 8, .shift = 5},
};
constexpr std::uint8_t kVoltasBase[] = {0x33, 0x28, 0x80, 0x17, 0x3B, 0x3B, 0x3B, 0x11, 0x00, 0x00};

// Bosch144 (Bosch CL3000i; RG10A(G2S)BGEF remote): three sections of 6
// bytes, 5.2 ms apart, most significant bit first. The first two are the
// same Coolix-like section (B2, then every second byte the one before it
// inverted), the third starts D5 and ends with the sum of its other bytes.
// Facts: IRremoteESP8266 ir_Bosch (timing, sections, checksum, fields).
constexpr AcSection kBoschSections[] = {
    {.bytes = 6, .lead = true, .gap_min = 4300, .gap_max = 6200},
    {.bytes = 6, .lead = true, .gap_min = 4300, .gap_max = 6200},
    {.bytes = 6, .lead = true},
};
constexpr AcSignature kBoschSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0xB2},
    {.byte = 6, .mask = 0xFF, .value = 0xB2},
    {.byte = 12, .mask = 0xFF, .value = 0xD5},
};
constexpr AcField kBoschFields[] = {
    {.key = "quiet", .kind = AcKind::Flag, .byte = 14, .shift = 7},
};
constexpr std::uint8_t kBoschBase[] = {0xB2, 0x4D, 0x1F, 0xE0, 0xC8, 0x37, 0xB2, 0x4D, 0x1F,
                                       0xE0, 0xC8, 0x37, 0xD5, 0x65, 0x00, 0x00, 0x00, 0x3A};

// Delonghi (PAC A95 portables): 8 bytes, least significant bit first, under
// a 9 ms + 4.2 ms lead; the last byte is the sum of the others. What tells it
// from other 64-bit frames of that lead: its first byte, 0x53, and the clear
// bits 22-23, 30-31 and 38-39. Facts: IRremoteESP8266 ir_Delonghi (timing,
// bit map, checksum, fields).
constexpr AcSection kDelonghiSections[] = {{.bytes = 8, .lead = true}};
constexpr AcSignature kDelonghiSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x53},
    {.byte = 2, .mask = 0xC0, .value = 0x00},
    {.byte = 3, .mask = 0xC0, .value = 0x00},
    {.byte = 4, .mask = 0xC0, .value = 0x00},
};
constexpr std::string_view kDelonghiModes[] = {"cool", "dry", "fan", "", "auto"};
constexpr AcField kDelonghiFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 2, .shift = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 1,
     .width = 3,
     .choices = kDelonghiModes},
    // A set temperature in the cooling mode only (the others send a
    // constant there); byte 1 bit 7 marks Fahrenheit.
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 0,
     .width = 5,
     .offset = 17,
     .when_byte = 1,
     .when_mask = 0x80,
     .when_value = 0x00,
     .when2_byte = 2,
     .when2_mask = 0x0E,
     .when2_value = 0x00},
    {.key = "temperature_f",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 0,
     .width = 5,
     .offset = 63,
     .when_byte = 1,
     .when_mask = 0x80,
     .when_value = 0x80,
     .when2_byte = 2,
     .when2_mask = 0x0E,
     .when2_value = 0x00},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 5,
     .width = 2,
     .choices = kFanAutoHighMediumLow},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 2, .shift = 4},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 2, .shift = 5},
};
constexpr std::uint8_t kDelonghiBase[] = {0x53, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x54};

// Goodweather (ZH/JT-03 remotes): 6 bytes, least significant bit first, each
// followed by its inverse, a short space being a 1; then a mark, a 6.8 ms
// space and one more mark. Bytes are kept as received (b0 ~b0 b1 ~b1 ...).
// Facts: IRremoteESP8266 ir_Goodweather (timing, pairs, fields).
constexpr AcSection kGoodweatherSections[] = {
    {.bytes = 12, .lead = true, .gap_min = 5000, .gap_max = 8600},
    {.bytes = 0, .lead = false},
};
constexpr std::string_view kGoodweatherModes[] = {"auto", "cool", "dry", "fan", "heat"};
constexpr AcField kGoodweatherFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 6, .shift = 1},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 8,
     .shift = 5,
     .width = 3,
     .choices = kGoodweatherModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 8,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 5,
     .width = 2,
     .choices = kFanAutoHighMediumLow},
};
constexpr std::uint8_t kGoodweatherBase[] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                                             0x02, 0xFD, 0x28, 0xD7, 0x00, 0xFF};

// Truma (Aventa units; 40091-86700 remote): a 20.2 ms mark and 1 ms space,
// a 1.8 ms + 630 us lead, then 7 bytes, least significant bit first, told by
// the mark (600 us a 1, 1200 us a 0; every space 630 us). Bytes 0 and 3-5
// are fixed (81, FF FF FF); the last is 5 + the sum of the others. Facts:
// IRremoteESP8266 ir_Truma (timing, layout, checksum, fields).
constexpr Symbol kTrumaLeader[] = {{20200, 1000}};
constexpr AcSection kTrumaSections[] = {{.bytes = 7, .lead = true, .end_mark = 600}};
constexpr AcSignature kTrumaSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x81}, {.byte = 1, .mask = 0xC0, .value = 0xC0},
    {.byte = 3, .mask = 0xFF, .value = 0xFF}, {.byte = 4, .mask = 0xFF, .value = 0xFF},
    {.byte = 5, .mask = 0xFF, .value = 0xFF},
};
constexpr std::string_view kTrumaModes[] = {"auto", "", "cool", "fan"};
constexpr std::string_view kTrumaFans[] = {"", "", "", "quiet", "high", "medium", "low"};
constexpr AcField kTrumaFields[] = {
    {.key = "power", .kind = AcKind::FlagClear, .byte = 1, .shift = 2},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 0,
     .width = 2,
     .choices = kTrumaModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 2,
     .shift = 0,
     .width = 5,
     .offset = 10},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 3,
     .width = 3,
     .choices = kTrumaFans},
};
constexpr std::uint8_t kTrumaBase[] = {0x81, 0xE7, 0xE6, 0xFF, 0xFF, 0xFF, 0x50};

// York (MHH07P17 units; GRYLH2A remote): 17 bytes, least significant bit
// first, starting 08 10 07 02 40 08, byte 14 0xEC; bytes 15-16 are the
// CRC-16 of bytes 0-13, low byte first. Facts: IRremoteESP8266 ir_York
// (timing, layout, CRC, fields).
constexpr AcSection kYorkSections[] = {{.bytes = 17, .lead = true}};
constexpr AcSignature kYorkSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x08},  {.byte = 1, .mask = 0xFF, .value = 0x10},
    {.byte = 2, .mask = 0xFF, .value = 0x07},  {.byte = 3, .mask = 0xFF, .value = 0x02},
    {.byte = 4, .mask = 0xFF, .value = 0x40},  {.byte = 5, .mask = 0xFF, .value = 0x08},
    {.byte = 14, .mask = 0xFF, .value = 0xEC},
};
constexpr std::string_view kYorkModes[] = {"", "heat", "cool", "dry", "fan", "", "", "", "auto"};
constexpr std::string_view kYorkFans[] = {"", "low", "medium", "high", "", "", "", "", "auto"};
constexpr AcField kYorkFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 7, .shift = 4},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 8,
     .shift = 0,
     .width = 4,
     .choices = kYorkModes},
    {.key = "temperature_c", .kind = AcKind::Number, .byte = 9, .shift = 2, .width = 6},
    {.key = "fan", .kind = AcKind::Choice, .byte = 7, .shift = 0, .width = 4, .choices = kYorkFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 13, .shift = 0},
};
constexpr std::uint8_t kYorkBase[] = {0x08, 0x10, 0x07, 0x02, 0x40, 0x08, 0x03, 0x18, 0x01,
                                      0x60, 0x00, 0x00, 0x00, 0x00, 0xEC, 0xF5, 0xF2};

// Mirage (Mirage VLU units; Maxell MX-CH18CF with KKG9A-C1 and KKG29A-C1
// remotes): 15 bytes, least significant bit first, starting 0x56; the last
// byte is the sum of the nibbles of the others. The two remotes place their
// other fields differently (and swap two fan steps): only what both share is
// read. Facts: IRremoteESP8266 ir_Mirage (timing, layout, checksum, fields).
constexpr AcSection kMirageSections[] = {{.bytes = 15, .lead = true}};
constexpr AcSignature kMirageSignature[] = {{.byte = 0, .mask = 0xFF, .value = 0x56}};
constexpr std::string_view kMirageModes[] = {"", "heat", "cool", "dry", "", "fan"};
constexpr AcField kMirageFields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 4,
     .shift = 4,
     .width = 3,
     .choices = kMirageModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 0,
     .width = 8,
     .offset = -0x5C},
};
constexpr std::uint8_t kMirageBase[] = {0x56, 0x74, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24};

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
    {.name = "SanyoAc88",
     .lead = {5400, 2000},
     .bit_mark = 500,
     .zero_space = 750,
     .one_space = 1500,
     .sections = kSanyo88Sections,
     .signature = kSanyo88Signature,
     .checksum = AcChecksum::RepeatedSections,
     .checksum_bytes = 33,
     .fields = kSanyo88Fields,
     .base = kSanyo88Base},
    {.name = "CoronaAc",
     .lead = {3500, 1680},
     .bit_mark = 450,
     .zero_space = 420,
     .one_space = 1270,
     .sections = kCoronaSections,
     .signature = kCoronaSignature,
     .checksum = AcChecksum::SectionPairs,
     .checksum_bytes = 21,
     .checksum_first = 3,
     .fields = kCoronaFields,
     .base = kCoronaBase},
    {.name = "CoronaAcShort",
     .lead = {3500, 1680},
     .bit_mark = 450,
     .zero_space = 420,
     .one_space = 1270,
     .sections = kCoronaShortSections,
     .signature = kCoronaShortSignature,
     .checksum = AcChecksum::SectionPairs,
     .checksum_bytes = 7,
     .checksum_first = 3,
     .base = kCoronaShortBase},
    {.name = "Amcor",
     .lead = {8200, 4200},
     .bit_mark = 600,
     .zero_space = 1500,
     .one_space = 600,
     .sections = kAmcorSections,
     .checksum = AcChecksum::NibbleSum,
     .checksum_bytes = 8,
     .fields = kAmcorFields,
     .base = kAmcorBase,
     .one_mark = 1500},
    {.name = "Voltas",
     .bit_mark = 1026,
     .zero_space = 554,
     .one_space = 2553,
     .msb_first = true,
     .sections = kVoltasSections,
     .checksum = AcChecksum::InvertedSum,
     .checksum_bytes = 10,
     .fields = kVoltasFields,
     .base = kVoltasBase,
     .start_gap_min = 20000},
    {.name = "Bosch144",
     .lead = {4366, 4415},
     .bit_mark = 502,
     .zero_space = 571,
     .one_space = 1645,
     .msb_first = true,
     .sections = kBoschSections,
     .signature = kBoschSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 18,
     .checksum_first = 12,
     .fields = kBoschFields,
     .base = kBoschBase,
     .pairs_first = 0,
     .pairs_end = 12},
    {.name = "Delonghi",
     .lead = {8984, 4200},
     .bit_mark = 572,
     .zero_space = 510,
     .one_space = 1558,
     .sections = kDelonghiSections,
     .signature = kDelonghiSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 8,
     .fields = kDelonghiFields,
     .base = kDelonghiBase},
    {.name = "Goodweather",
     .lead = {6800, 6800},
     .bit_mark = 640,
     .zero_space = 1600,
     .one_space = 580,
     .sections = kGoodweatherSections,
     .checksum = AcChecksum::InvertedPairs,
     .checksum_bytes = 12,
     .fields = kGoodweatherFields,
     .base = kGoodweatherBase},
    {.name = "Truma",
     .lead = {1800, 630},
     .leader = kTrumaLeader,
     .bit_mark = 1200,
     .zero_space = 630,
     .one_space = 630,
     .sections = kTrumaSections,
     .signature = kTrumaSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 7,
     .checksum_init = 5,
     .fields = kTrumaFields,
     .base = kTrumaBase,
     .one_mark = 600},
    {.name = "York",
     .lead = {4887, 2267},
     .bit_mark = 612,
     .zero_space = 579,
     .one_space = 1778,
     .sections = kYorkSections,
     .signature = kYorkSignature,
     .checksum = AcChecksum::Crc16,
     .checksum_bytes = 17,
     .checksum_first = 14,
     .fields = kYorkFields,
     .base = kYorkBase},
    {.name = "Mirage",
     .lead = {8360, 4248},
     .bit_mark = 554,
     .zero_space = 545,
     .one_space = 1592,
     .sections = kMirageSections,
     .signature = kMirageSignature,
     .checksum = AcChecksum::NibbleSum,
     .checksum_bytes = 15,
     .fields = kMirageFields,
     .base = kMirageBase},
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
