// Air-conditioner rows of the Samsung, Toshiba, Hitachi, Haier, LG, Sharp
// and Kelvinator families (the engine and the first rows: aircon.cpp).
#include <array>

#include "core/protocols/aircon.h"

namespace lumivex::protocols {

namespace {

constexpr std::string_view kAutoCoolDryFanHeat[] = {"auto", "cool", "dry", "fan", "heat"};

// Samsung AC (AR09/AR12 units, DB93 and DB96 remotes): a 690 us mark and
// a 17.8 ms space, then sections of 7 bytes, each behind a 3 ms lead and
// closed by a mark and a 2.9 ms space; least significant bit first. A
// running unit gets two sections (14 bytes); switching on or off, timers and
// sleep take three (21 bytes), the state in the last. Every section holds a
// checksum in byte 1's high and byte 2's low nibble. Facts: IRremoteESP8266
// ir_Samsung (timing, layout, section checksum, fields).
constexpr double kSamsungGapMin = 2200;
constexpr double kSamsungGapMax = 3600;
constexpr AcSection kSamsungSections[] = {
    {.bytes = 7, .lead = true, .gap_min = kSamsungGapMin, .gap_max = kSamsungGapMax},
    {.bytes = 7, .lead = true},
};
constexpr AcSection kSamsung168Sections[] = {
    {.bytes = 7, .lead = true, .gap_min = kSamsungGapMin, .gap_max = kSamsungGapMax},
    {.bytes = 7, .lead = true, .gap_min = kSamsungGapMin, .gap_max = kSamsungGapMax},
    {.bytes = 7, .lead = true},
};
// Every section starts 0x01 or 0x02 and byte 2's high nibble is clear.
constexpr AcSignature kSamsungSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x02},
    {.byte = 2, .mask = 0xF0, .value = 0x00},
    {.byte = 7, .mask = 0xFF, .value = 0x01},
};
constexpr AcSignature kSamsung168Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x02},
    {.byte = 2, .mask = 0xF0, .value = 0x00},
    {.byte = 7, .mask = 0xFF, .value = 0x01},
    {.byte = 14, .mask = 0xFF, .value = 0x01},
};
constexpr std::string_view kSamsungFans[] = {"auto",   "",     "low",  "",
                                             "medium", "high", "auto", "max"};
// The state section's fields, from its first byte `o`.
template <int o>
constexpr std::array<AcField, 9> samsung_fields() {
    return {{
        // Power in the state section and again in the first one (byte 6).
        {.key = "power", .kind = AcKind::Flag, .byte = o + 6, .shift = 4, .width = 2},
        {.key = "power", .kind = AcKind::Flag, .byte = 6, .shift = 4, .width = 2},
        {.key = "mode",
         .kind = AcKind::Choice,
         .byte = o + 5,
         .shift = 4,
         .width = 3,
         .choices = kAutoCoolDryFanHeat},
        {.key = "temperature_c",
         .kind = AcKind::Number,
         .byte = o + 4,
         .shift = 4,
         .width = 4,
         .offset = 16},
        {.key = "fan",
         .kind = AcKind::Choice,
         .byte = o + 5,
         .shift = 1,
         .width = 3,
         .choices = kSamsungFans},
        // Vertical swing 0b010, stopped 0b111 (0b011 and 0b100 are the
        // horizontal and both swings of some models: not read).
        {.key = "swing",
         .kind = AcKind::FlagValues,
         .byte = o + 2,
         .shift = 4,
         .width = 3,
         .on_value = 0b010,
         .off_value = 0b111},
        {.key = "turbo",
         .kind = AcKind::FlagValues,
         .byte = o + 3,
         .shift = 1,
         .width = 3,
         .on_value = 0b011,
         .off_value = 0},
        {.key = "econo",
         .kind = AcKind::FlagValues,
         .byte = o + 3,
         .shift = 1,
         .width = 3,
         .on_value = 0b111,
         .off_value = 0},
        {.key = "light", .kind = AcKind::Flag, .byte = o + 3, .shift = 4},
    }};
}
constexpr auto kSamsungFields = samsung_fields<7>();
constexpr auto kSamsung168Fields = samsung_fields<14>();
constexpr std::uint8_t kSamsungBase[] = {0x02, 0x92, 0x0F, 0x00, 0x00, 0x00, 0xF0,
                                         0x01, 0x02, 0xFE, 0x71, 0x80, 0x11, 0xF0};
constexpr std::uint8_t kSamsung168Base[] = {0x02, 0x92, 0x0F, 0x00, 0x00, 0x00, 0xF0,
                                            0x01, 0xD2, 0x0F, 0x00, 0x00, 0x00, 0x00,
                                            0x01, 0x02, 0xFE, 0x71, 0x80, 0x11, 0xF0};

// Toshiba AC (RAS-B13N3KV2, Akita EVO II, WH-TA04NE and WH-UB03NJ remotes,
// some Carrier units): one frame of 7, 9 or 10 bytes, most significant bit
// first: F2 0D, the payload length (byte 2's low nibble: 1, 3 or 4) and its
// inverse, then the payload; the last byte is the XOR of the others. 9 bytes
// carry the state, 10 add econo / turbo, 7 carry a swing key. Facts:
// IRremoteESP8266 ir_Toshiba (timing, layout, checksum, fields).
constexpr AcSection kToshiba56Sections[] = {{.bytes = 7, .lead = true}};
constexpr AcSection kToshibaSections[] = {{.bytes = 9, .lead = true}};
constexpr AcSection kToshiba80Sections[] = {{.bytes = 10, .lead = true}};
template <std::uint8_t payload>
constexpr std::array<AcSignature, 3> toshiba_signature() {
    return {{
        {.byte = 0, .mask = 0xFF, .value = 0xF2},
        {.byte = 1, .mask = 0xFF, .value = 0x0D},
        {.byte = 2, .mask = 0x0F, .value = payload},
    }};
}
constexpr auto kToshiba56Signature = toshiba_signature<1>();
constexpr auto kToshibaSignature = toshiba_signature<3>();
constexpr auto kToshiba80Signature = toshiba_signature<4>();
constexpr std::string_view kToshibaModes[] = {"auto", "cool", "dry", "heat", "fan"};
constexpr std::string_view kToshibaFans[] = {"auto", "", "min", "low", "medium", "high", "max"};
constexpr AcField kToshibaFields[] = {
    // Mode 0b111 is off.
    {.key = "power", .kind = AcKind::OnUnlessAll, .byte = 6, .shift = 0, .width = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 0,
     .width = 3,
     .choices = kToshibaModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 5,
     .shift = 4,
     .width = 4,
     .offset = 17},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 5,
     .width = 3,
     .choices = kToshibaFans},
};
constexpr AcField kToshiba80Fields[] = {
    {.key = "power", .kind = AcKind::OnUnlessAll, .byte = 6, .shift = 0, .width = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 0,
     .width = 3,
     .choices = kToshibaModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 5,
     .shift = 4,
     .width = 4,
     .offset = 17},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 5,
     .width = 3,
     .choices = kToshibaFans},
    // Byte 8: 1 turbo, 3 econo.
    {.key = "turbo",
     .kind = AcKind::FlagValues,
     .byte = 8,
     .shift = 0,
     .width = 8,
     .on_value = 1,
     .off_value = 0},
    {.key = "econo",
     .kind = AcKind::FlagValues,
     .byte = 8,
     .shift = 0,
     .width = 8,
     .on_value = 3,
     .off_value = 0},
};
// The swing key's frame: what the key asked of the vanes.
constexpr std::string_view kToshibaSwingKeys[] = {"step", "on", "off", "", "toggle"};
constexpr AcField kToshiba56Fields[] = {
    {.key = "swing_key",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 0,
     .width = 3,
     .choices = kToshibaSwingKeys},
};
constexpr std::uint8_t kToshiba56Base[] = {0xF2, 0x0D, 0x01, 0xFE, 0x21, 0x02, 0x00};
constexpr std::uint8_t kToshibaBase[] = {0xF2, 0x0D, 0x03, 0xFC, 0x01, 0x50, 0x00, 0x00, 0x00};
constexpr std::uint8_t kToshiba80Base[] = {0xF2, 0x0D, 0x04, 0xFB, 0x09,
                                           0x50, 0x00, 0x00, 0x00, 0x00};
constexpr Symbol kToshibaLead = {4400, 4300};
constexpr double kToshibaMark = 580;
constexpr double kToshibaZero = 490;
constexpr double kToshibaOne = 1600;

// Hitachi: every length is read least significant bit first, so that each
// value is a plain number (IRremoteESP8266 writes the 28-byte frame most
// significant bit first with every value bit-reversed). All but the 424-bit
// frame share one timing; the 424-bit frame has its own and a 29.8 ms leader
// mark and 49.3 ms space, which some remotes also send before the 28-byte
// frame (read when present). Facts: IRremoteESP8266 ir_Hitachi (timing,
// layouts, checksum, inverted pairs, fields).
constexpr Symbol kHitachiLead = {3300, 1700};
constexpr double kHitachiMark = 400;
constexpr double kHitachiZero = 500;
constexpr double kHitachiOne = 1250;
constexpr Symbol kHitachiLeader = {29784, 49290};

// HitachiAC (RAS-35THA6, RAK35 remotes): 28 bytes, the last 62 minus the
// sum of the others.
constexpr AcSection kHitachiSections[] = {{.bytes = 28, .lead = true}};
constexpr AcSignature kHitachiSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x01},
    {.byte = 1, .mask = 0xFF, .value = 0x10},
    {.byte = 3, .mask = 0xFF, .value = 0x40},
    {.byte = 4, .mask = 0xFF, .value = 0xBF},
};
constexpr std::string_view kHitachiModes[] = {"", "", "auto", "heat", "cool", "dry", "",
                                              "", "", "",     "",     "",     "fan"};
constexpr std::string_view kHitachiFans[] = {"", "auto", "low", "medium", "high", "max"};
constexpr AcField kHitachiFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 17, .shift = 7},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 10,
     .shift = 0,
     .width = 4,
     .choices = kHitachiModes},
    // The fan mode sends 64 there (bit 7): no set temperature.
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 11,
     .shift = 1,
     .width = 6,
     .when_byte = 11,
     .when_mask = 0x80,
     .when_value = 0x00},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 13,
     .shift = 0,
     .width = 3,
     .choices = kHitachiFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 14, .shift = 0},
    {.key = "swing_horizontal", .kind = AcKind::Flag, .byte = 15, .shift = 0},
};
constexpr std::uint8_t kHitachiBase[] = {0x01, 0x10, 0x30, 0x40, 0xBF, 0x01, 0xFE, 0x11, 0x12, 0x08,
                                         0x04, 0x2E, 0x00, 0x01, 0x06, 0x06, 0x00, 0x80, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

// The longer frames (264 to 424 bits): 01 10 00, then pairs of a byte and
// its inverse; no checksum beyond the pairs.
constexpr AcSignature kHitachiPairedSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x01}, {.byte = 1, .mask = 0xFF, .value = 0x10},
    {.byte = 2, .mask = 0xFF, .value = 0x00}, {.byte = 3, .mask = 0xFF, .value = 0x40},
    {.byte = 5, .mask = 0xFF, .value = 0xFF}, {.byte = 7, .mask = 0xFF, .value = 0xCC},
};
// HitachiAC296 (RAK-18QH8, RAR-3U3 remotes): 37 bytes.
constexpr AcSection kHitachi296Sections[] = {{.bytes = 37, .lead = true}};
constexpr std::string_view kHitachi296Modes[] = {"", "", "", "cool", "", "dry", "heat", "auto"};
constexpr std::string_view kHitachi296Fans[] = {"", "quiet", "low", "medium", "high", "auto"};
constexpr AcField kHitachi296Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 27, .shift = 4},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 25,
     .shift = 0,
     .width = 4,
     .choices = kHitachi296Modes},
    // The auto mode sends 1 there: no set temperature.
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 13,
     .shift = 2,
     .width = 6,
     .when_byte = 13,
     .when_mask = 0xFC,
     .when_value = 0x04,
     .when_not = true},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 25,
     .shift = 4,
     .width = 3,
     .choices = kHitachi296Fans},
};
constexpr std::uint8_t kHitachi296Base[] = {
    0x01, 0x10, 0x00, 0x40, 0xBF, 0xFF, 0x00, 0xCC, 0x33, 0x92, 0x6D, 0x13, 0xEC,
    0x5C, 0xA3, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x53,
    0xAC, 0xF1, 0x0E, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x03, 0xFC};
// HitachiAC424 (RAR-8P2 remote, RAS-AJ25H), HitachiAC344 (RAS-22NK,
// RF11T1 remote) and HitachiAC264: 53, 43 and 33 bytes of one layout; byte
// 11 names the key.
constexpr AcSection kHitachi424Sections[] = {{.bytes = 53, .lead = true}};
constexpr AcSection kHitachi344Sections[] = {{.bytes = 43, .lead = true}};
constexpr AcSection kHitachi264Sections[] = {{.bytes = 33, .lead = true}};
constexpr std::string_view kHitachi424Modes[] = {"", "fan", "", "cool", "", "dry", "heat"};
constexpr std::string_view kHitachi424Fans[] = {"", "min", "low", "medium", "high", "auto", "max"};
constexpr AcField kHitachi424Fields[] = {
    {.key = "power",
     .kind = AcKind::FlagValues,
     .byte = 27,
     .shift = 0,
     .width = 8,
     .on_value = 0xF1,
     .off_value = 0xE1},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 25,
     .shift = 0,
     .width = 4,
     .choices = kHitachi424Modes},
    {.key = "temperature_c", .kind = AcKind::Number, .byte = 13, .shift = 2, .width = 6},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 25,
     .shift = 4,
     .width = 4,
     .choices = kHitachi424Fans},
};
constexpr AcField kHitachi344Fields[] = {
    {.key = "power",
     .kind = AcKind::FlagValues,
     .byte = 27,
     .shift = 0,
     .width = 8,
     .on_value = 0xF1,
     .off_value = 0xE1},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 25,
     .shift = 0,
     .width = 4,
     .choices = kHitachi424Modes},
    {.key = "temperature_c", .kind = AcKind::Number, .byte = 13, .shift = 2, .width = 6},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 25,
     .shift = 4,
     .width = 4,
     .choices = kHitachi424Fans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 37, .shift = 5},
};
// Cool, 23 °C, fan auto, on, sent by the power / mode key (0x13).
template <std::size_t n>
constexpr std::array<std::uint8_t, n> hitachi424_base() {
    std::array<std::uint8_t, n> b{};
    b[0] = 0x01;
    b[1] = 0x10;
    b[3] = 0x40;
    b[5] = 0xFF;
    b[7] = 0xCC;
    b[11] = 0x13;
    b[13] = 23 << 2;
    b[25] = 0x53;
    b[27] = 0xF1;
    if constexpr (n > 36) {
        b[33] = 0x80;
        b[35] = 0x03;
    }
    for (std::size_t k = 3; k + 1 < n; k += 2)
        b[k + 1] = static_cast<std::uint8_t>(~b[k]);
    return b;
}
constexpr auto kHitachi424Base = hitachi424_base<53>();
constexpr auto kHitachi344Base = hitachi424_base<43>();
constexpr auto kHitachi264Base = hitachi424_base<33>();

// Haier: a 3 ms mark and 3 ms space (read when present), then a 3 ms +
// 4.3 ms lead; 520 µs marks, spaces 650 / 1650 µs; most significant bit
// first. Facts: IRremoteESP8266 ir_Haier (timing, layouts, checksums,
// fields).
constexpr Symbol kHaierHeader = {3000, 3000};
constexpr Symbol kHaierLead = {3000, 4300};
constexpr double kHaierMark = 520;
constexpr double kHaierZero = 650;
constexpr double kHaierOne = 1650;

// HaierAC (HSU07-HEA03 remote): 9 bytes from A5; byte 1's low nibble names
// the key (0 off, 1 on, others a setting); the last byte the sum of the others.
constexpr AcSection kHaierSections[] = {{.bytes = 9, .lead = true}};
constexpr AcSignature kHaierSignature[] = {{.byte = 0, .mask = 0xFF, .value = 0xA5}};
constexpr std::string_view kHaierModes[] = {"auto", "cool", "dry", "heat", "fan"};
constexpr std::string_view kHaierFans[] = {"auto", "low", "medium", "high"};
constexpr AcField kHaierFields[] = {
    {.key = "power",
     .kind = AcKind::FlagValues,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .on_value = 1,
     .off_value = 0},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 5,
     .width = 3,
     .choices = kHaierModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 4,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 6,
     .width = 2,
     .choices = kHaierFans},
    {.key = "health", .kind = AcKind::Flag, .byte = 4, .shift = 5},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 7, .shift = 6},
};
constexpr std::uint8_t kHaierBase[] = {0xA5, 0x91, 0x20, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00};

// HaierACYRW02 (YR-W02 remote, HSU-09HMC203) and HaierAC176 (Mabe
// MMI18HDBWCA6MI8, V12843 remote): 14 bytes from A6, the last the sum of
// the others; the 176-bit frame adds 8 bytes from B7, the last again their sum.
constexpr AcSection kHaierYrw02Sections[] = {{.bytes = 14, .lead = true}};
constexpr AcSection kHaier176Sections[] = {{.bytes = 22, .lead = true}};
constexpr AcSignature kHaierYrw02Signature[] = {{.byte = 0, .mask = 0xFF, .value = 0xA6}};
constexpr AcSignature kHaier176Signature[] = {{.byte = 0, .mask = 0xFF, .value = 0xA6},
                                              {.byte = 14, .mask = 0xFF, .value = 0xB7}};
constexpr std::string_view kHaierYrw02Modes[] = {"auto", "cool", "dry", "", "heat", "", "fan"};
constexpr std::string_view kHaierYrw02Fans[] = {"", "high", "medium", "low", "", "auto"};
constexpr AcField kHaierYrw02Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 4, .shift = 6},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 7,
     .shift = 5,
     .width = 3,
     .choices = kHaierYrw02Modes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 4,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 5,
     .width = 3,
     .choices = kHaierYrw02Fans},
    // Vertical vanes: 0xC swing (airflow), 0 off; other values are positions.
    {.key = "swing",
     .kind = AcKind::FlagValues,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .on_value = 0xC,
     .off_value = 0},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 6, .shift = 6},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 8, .shift = 7},
    {.key = "health", .kind = AcKind::Flag, .byte = 3, .shift = 1},
};
constexpr std::uint8_t kHaierYrw02Base[] = {0xA6, 0x80, 0x00, 0x00, 0x40, 0xA0, 0x00,
                                            0x20, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00};
// HaierAC160: 20 bytes, the first 14 as HaierACYRW02's, then 6 from B5,
// the last their sum. The sources disagree on its mode values: not read.
constexpr AcSection kHaier160Sections[] = {{.bytes = 20, .lead = true}};
constexpr AcSignature kHaier160Signature[] = {{.byte = 0, .mask = 0xFF, .value = 0xA6},
                                              {.byte = 14, .mask = 0xFF, .value = 0xB5}};
constexpr AcField kHaier160Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 4, .shift = 6},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 4,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 5,
     .width = 3,
     .choices = kHaierYrw02Fans},
    {.key = "swing",
     .kind = AcKind::FlagValues,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .on_value = 0xC,
     .off_value = 0},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 6, .shift = 6},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 8, .shift = 7},
    {.key = "health", .kind = AcKind::Flag, .byte = 3, .shift = 1},
    {.key = "clean", .kind = AcKind::Flag, .byte = 10, .shift = 4},
};
constexpr std::uint8_t kHaier160Base[] = {0xA6, 0x80, 0x00, 0x00, 0x40, 0xA0, 0x00,
                                          0x20, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00,
                                          0xB5, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kHaier176Base[] = {0xA6, 0x80, 0x00, 0x00, 0x40, 0xA0, 0x00, 0x20,
                                          0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0xB7, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// SharpAC (Sharp AY-ZP40KR, AH-AxSAY, AH-XP10NRY, CV-P10MX; CRMC-A907,
// A903, A705 remotes): 13 bytes from AA 5A CF 10, least significant bit
// first; byte 12's high nibble is the XOR of all other nibbles. Facts:
// IRremoteESP8266 ir_Sharp (timing, layout, checksum, fields).
constexpr AcSection kSharpSections[] = {{.bytes = 13, .lead = true}};
constexpr AcSignature kSharpSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0xAA},
    {.byte = 1, .mask = 0xFF, .value = 0x5A},
    {.byte = 2, .mask = 0xFF, .value = 0xCF},
    {.byte = 3, .mask = 0xFF, .value = 0x10},
};
// Mode 0 is auto on one model and fan on another: not named.
constexpr std::string_view kSharpModes[] = {"", "heat", "cool", "dry"};
// Fan values 3 and 5 mean different speeds on different models: not named.
constexpr std::string_view kSharpFans[] = {"", "", "auto", "", "min", "", "", "max"};
constexpr AcField kSharpFields[] = {
    // Byte 5's high nibble: 1 on (from off), 3 on, 2 off; others are keys
    // that leave the power as it was.
    {.key = "power",
     .kind = AcKind::FlagValues,
     .byte = 5,
     .shift = 4,
     .width = 4,
     .on_value = 1,
     .off_value = 2},
    {.key = "power",
     .kind = AcKind::FlagValues,
     .byte = 5,
     .shift = 4,
     .width = 4,
     .on_value = 3,
     .off_value = 2},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 0,
     .width = 2,
     .choices = kSharpModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 4,
     .shift = 0,
     .width = 4,
     .offset = 15},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 4,
     .width = 3,
     .choices = kSharpFans},
    {.key = "clean", .kind = AcKind::Flag, .byte = 6, .shift = 3},
};
constexpr std::uint8_t kSharpBase[] = {0xAA, 0x5A, 0xCF, 0x10, 0xC9, 0x31, 0x22,
                                       0x00, 0x08, 0x80, 0x00, 0xE0, 0x01};

// Kelvinator (Gree-made units sold as Kelvinator, some Gree YAW1F remotes):
// two blocks of 8 bytes, each laid out as a Gree frame (4 bytes, the 3-bit
// connector 0b010, a 20 ms space, 4 bytes), 40 ms apart; least significant
// bit first. Byte 3 holds 0x5? and byte 11 0x7?: the second block is what
// tells it from Gree (whose frames hold 0x5? there, sent again or not).
// Bytes 8-10 repeat bytes 0-2. Each block's byte 7 high nibble is Gree's
// nibble sum of its block. Facts: IRremoteESP8266 ir_Kelvinator (timing,
// layout, checksum, fields).
constexpr AcSection kKelvinatorSections[] = {
    {.bytes = 4,
     .lead = true,
     .tail_bits = 3,
     .tail_value = 0b010,
     .gap_min = 16700,
     .gap_max = 23300},
    {.bytes = 4, .lead = false, .gap_min = 34000, .gap_max = 46000},
    {.bytes = 4,
     .lead = true,
     .tail_bits = 3,
     .tail_value = 0b010,
     .gap_min = 16700,
     .gap_max = 23300},
    {.bytes = 4, .lead = false},
};
constexpr AcSignature kKelvinatorSignature[] = {{.byte = 3, .mask = 0xF0, .value = 0x50},
                                                {.byte = 11, .mask = 0xF0, .value = 0x70}};
constexpr std::string_view kKelvinatorModes[] = {"auto", "cool", "dry", "fan", "heat"};
constexpr std::string_view kKelvinatorFans[] = {"auto", "low", "medium", "high"};
// Each value of bytes 0-2, and its copy in bytes 8-10.
template <int o>
constexpr std::array<AcField, 8> kelvinator_fields() {
    return {{
        {.key = "power", .kind = AcKind::Flag, .byte = o, .shift = 3},
        {.key = "mode",
         .kind = AcKind::Choice,
         .byte = o,
         .shift = 0,
         .width = 3,
         .choices = kKelvinatorModes},
        {.key = "temperature_c",
         .kind = AcKind::Number,
         .byte = o + 1,
         .shift = 0,
         .width = 4,
         .offset = 16},
        {.key = "fan",
         .kind = AcKind::Choice,
         .byte = o,
         .shift = 4,
         .width = 2,
         .choices = kKelvinatorFans},
        {.key = "swing", .kind = AcKind::Flag, .byte = o, .shift = 6},
        {.key = "turbo", .kind = AcKind::Flag, .byte = o + 2, .shift = 4},
        {.key = "light", .kind = AcKind::Flag, .byte = o + 2, .shift = 5},
        {.key = "xfan", .kind = AcKind::Flag, .byte = o + 2, .shift = 7},
    }};
}
constexpr auto kKelvinatorFieldsFirst = kelvinator_fields<0>();
constexpr auto kKelvinatorFieldsCopy = kelvinator_fields<8>();
constexpr auto kKelvinatorFields = [] {
    std::array<AcField, 16> all{};
    for (std::size_t k = 0; k < 8; ++k) {
        all[2 * k] = kKelvinatorFieldsFirst[k];
        all[2 * k + 1] = kKelvinatorFieldsCopy[k];
    }
    return all;
}();
constexpr std::uint8_t kKelvinatorBase[] = {0x09, 0x08, 0x20, 0x50, 0x00, 0x00, 0x00, 0x00,
                                            0x09, 0x08, 0x20, 0x70, 0x00, 0x00, 0x00, 0x00};

// LG AC (LG and General Electric units; 6711A20083V, AKB74395308,
// AKB74955603, AKB73757604 remotes): 28 bits, most significant bit first:
// 0x88, then power, mode, temperature and fan, and a nibble that is the sum
// of the four nibbles before it. LG's TV remotes send 28-bit frames of the
// same timing; the first byte 0x88 is the air conditioner's. LGAC has the
// 8.5 ms + 4.25 ms lead, LGAC2 a 3.2 ms + 9.9 ms one. Facts: IRremoteESP8266
// ir_LG (timings, layout, checksum, fields).
constexpr AcSection kLgSections[] = {{.bytes = 4, .lead = true}};
constexpr AcSignature kLgSignature[] = {{.byte = 0, .mask = 0xFF, .value = 0x88}};
// Bits 3-5 of byte 1 set: a key of its own (swing, light ...), no state.
constexpr AcSignature kLgStateWhen[] = {{.byte = 1, .mask = 0x38, .value = 0x00}};
constexpr std::string_view kLgModes[] = {"cool", "dry", "fan", "auto", "heat"};
constexpr std::string_view kLgFans[] = {"min", "low", "medium", "",    "max", "auto",
                                        "",    "",    "",       "low", "high"};
constexpr AcField kLgFields[] = {
    {.key = "power",
     .kind = AcKind::FlagValues,
     .byte = 1,
     .shift = 6,
     .width = 2,
     .on_value = 0,
     .off_value = 3},
    {.key = "mode", .kind = AcKind::Choice, .byte = 1, .shift = 0, .width = 3, .choices = kLgModes},
    // The off key sends 0 there: no set temperature.
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 2,
     .shift = 4,
     .width = 4,
     .offset = 15,
     .when_byte = 2,
     .when_mask = 0xF0,
     .when_value = 0x00,
     .when_not = true},
    {.key = "fan", .kind = AcKind::Choice, .byte = 2, .shift = 0, .width = 4, .choices = kLgFans},
};
constexpr std::uint8_t kLgBase[] = {0x88, 0x00, 0x95, 0x00};

constexpr AcRow kRowsB[] = {
    {.name = "SamsungAC",
     .lead = {3086, 8864},
     .bit_mark = 586,
     .zero_space = 436,
     .one_space = 1432,
     .sections = kSamsungSections,
     .signature = kSamsungSignature,
     .checksum = AcChecksum::SamsungSections,
     .checksum_bytes = 14,
     .fields = kSamsungFields,
     .base = kSamsungBase,
     .header = {690, 17844}},
    {.name = "SamsungAC168",
     .lead = {3086, 8864},
     .bit_mark = 586,
     .zero_space = 436,
     .one_space = 1432,
     .sections = kSamsung168Sections,
     .signature = kSamsung168Signature,
     .checksum = AcChecksum::SamsungSections,
     .checksum_bytes = 21,
     .fields = kSamsung168Fields,
     .base = kSamsung168Base,
     .header = {690, 17844}},
    {.name = "ToshibaAC",
     .lead = kToshibaLead,
     .bit_mark = kToshibaMark,
     .zero_space = kToshibaZero,
     .one_space = kToshibaOne,
     .msb_first = true,
     .sections = kToshibaSections,
     .signature = kToshibaSignature,
     .checksum = AcChecksum::Xor,
     .checksum_bytes = 9,
     .fields = kToshibaFields,
     .base = kToshibaBase,
     .pairs_first = 0,
     .pairs_end = 4},
    {.name = "ToshibaAC80",
     .lead = kToshibaLead,
     .bit_mark = kToshibaMark,
     .zero_space = kToshibaZero,
     .one_space = kToshibaOne,
     .msb_first = true,
     .sections = kToshiba80Sections,
     .signature = kToshiba80Signature,
     .checksum = AcChecksum::Xor,
     .checksum_bytes = 10,
     .fields = kToshiba80Fields,
     .base = kToshiba80Base,
     .pairs_first = 0,
     .pairs_end = 4},
    {.name = "ToshibaAC56",
     .lead = kToshibaLead,
     .bit_mark = kToshibaMark,
     .zero_space = kToshibaZero,
     .one_space = kToshibaOne,
     .msb_first = true,
     .sections = kToshiba56Sections,
     .signature = kToshiba56Signature,
     .checksum = AcChecksum::Xor,
     .checksum_bytes = 7,
     .fields = kToshiba56Fields,
     .base = kToshiba56Base,
     .pairs_first = 0,
     .pairs_end = 4},
    {.name = "HitachiAC",
     .lead = kHitachiLead,
     .bit_mark = kHitachiMark,
     .zero_space = kHitachiZero,
     .one_space = kHitachiOne,
     .sections = kHitachiSections,
     .signature = kHitachiSignature,
     .checksum = AcChecksum::Hitachi,
     .checksum_bytes = 28,
     .fields = kHitachiFields,
     .base = kHitachiBase,
     .header = kHitachiLeader},
    {.name = "HitachiAC296",
     .lead = kHitachiLead,
     .bit_mark = kHitachiMark,
     .zero_space = kHitachiZero,
     .one_space = kHitachiOne,
     .sections = kHitachi296Sections,
     .signature = kHitachiPairedSignature,
     .fields = kHitachi296Fields,
     .base = kHitachi296Base,
     .pairs_first = 3,
     .pairs_end = 37},
    {.name = "HitachiAC344",
     .lead = kHitachiLead,
     .bit_mark = kHitachiMark,
     .zero_space = kHitachiZero,
     .one_space = kHitachiOne,
     .sections = kHitachi344Sections,
     .signature = kHitachiPairedSignature,
     .fields = kHitachi344Fields,
     .base = kHitachi344Base,
     .pairs_first = 3,
     .pairs_end = 43},
    {.name = "HitachiAC264",
     .lead = kHitachiLead,
     .bit_mark = kHitachiMark,
     .zero_space = kHitachiZero,
     .one_space = kHitachiOne,
     .sections = kHitachi264Sections,
     .signature = kHitachiPairedSignature,
     .fields = kHitachi424Fields,
     .base = kHitachi264Base,
     .pairs_first = 3,
     .pairs_end = 33},
    {.name = "HitachiAC424",
     .lead = {3416, 1604},
     .bit_mark = 463,
     .zero_space = 372,
     .one_space = 1208,
     .sections = kHitachi424Sections,
     .signature = kHitachiPairedSignature,
     .fields = kHitachi424Fields,
     .base = kHitachi424Base,
     .header = kHitachiLeader,
     .pairs_first = 3,
     .pairs_end = 53},
    {.name = "HaierAC",
     .lead = kHaierLead,
     .bit_mark = kHaierMark,
     .zero_space = kHaierZero,
     .one_space = kHaierOne,
     .msb_first = true,
     .sections = kHaierSections,
     .signature = kHaierSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 9,
     .fields = kHaierFields,
     .base = kHaierBase,
     .header = kHaierHeader},
    {.name = "HaierACYRW02",
     .lead = kHaierLead,
     .bit_mark = kHaierMark,
     .zero_space = kHaierZero,
     .one_space = kHaierOne,
     .msb_first = true,
     .sections = kHaierYrw02Sections,
     .signature = kHaierYrw02Signature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 14,
     .fields = kHaierYrw02Fields,
     .base = kHaierYrw02Base,
     .header = kHaierHeader},
    {.name = "HaierAC160",
     .lead = kHaierLead,
     .bit_mark = kHaierMark,
     .zero_space = kHaierZero,
     .one_space = kHaierOne,
     .msb_first = true,
     .sections = kHaier160Sections,
     .signature = kHaier160Signature,
     .checksum = AcChecksum::TwoSums,
     .checksum_bytes = 20,
     .checksum_first = 14,
     .fields = kHaier160Fields,
     .base = kHaier160Base,
     .header = kHaierHeader},
    {.name = "HaierAC176",
     .lead = kHaierLead,
     .bit_mark = kHaierMark,
     .zero_space = kHaierZero,
     .one_space = kHaierOne,
     .msb_first = true,
     .sections = kHaier176Sections,
     .signature = kHaier176Signature,
     .checksum = AcChecksum::TwoSums,
     .checksum_bytes = 22,
     .checksum_first = 14,
     .fields = kHaierYrw02Fields,
     .base = kHaier176Base,
     .header = kHaierHeader},
    {.name = "SharpAC",
     .lead = {3800, 1900},
     .bit_mark = 470,
     .zero_space = 500,
     .one_space = 1400,
     .sections = kSharpSections,
     .signature = kSharpSignature,
     .checksum = AcChecksum::SharpNibbles,
     .checksum_bytes = 13,
     .fields = kSharpFields,
     .base = kSharpBase},
    {.name = "Kelvinator",
     .lead = {9010, 4505},
     .bit_mark = 680,
     .zero_space = 510,
     .one_space = 1530,
     .sections = kKelvinatorSections,
     .signature = kKelvinatorSignature,
     .checksum = AcChecksum::GreeNibblesPerBlock,
     .checksum_bytes = 16,
     .fields = kKelvinatorFields,
     .base = kKelvinatorBase},
    {.name = "LGAC",
     .lead = {8500, 4250},
     .bit_mark = 550,
     .zero_space = 550,
     .one_space = 1600,
     .msb_first = true,
     .sections = kLgSections,
     .signature = kLgSignature,
     .state_when = kLgStateWhen,
     .checksum = AcChecksum::HighNibbleSum,
     .checksum_bytes = 4,
     .checksum_first = 1,
     .fields = kLgFields,
     .base = kLgBase,
     .short_last = 4},
    {.name = "LGAC2",
     .lead = {3200, 9900},
     .bit_mark = 480,
     .zero_space = 550,
     .one_space = 1600,
     .msb_first = true,
     .sections = kLgSections,
     .signature = kLgSignature,
     .state_when = kLgStateWhen,
     .checksum = AcChecksum::HighNibbleSum,
     .checksum_bytes = 4,
     .checksum_first = 1,
     .fields = kLgFields,
     .base = kLgBase,
     .short_last = 4},
};

}  // namespace

std::span<const AcRow> aircon_rows_b() {
    return kRowsB;
}

}  // namespace lumivex::protocols
