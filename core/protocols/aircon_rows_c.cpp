// Air-conditioner rows of Electra/AUX, Whirlpool and its Kelon/Hisense
// remotes, Carrier and Trotec. The engine that reads and writes them is in
// aircon.cpp; these are its table rows.
#include "core/protocols/aircon_rows.h"

namespace lumivex::protocols {

namespace {

constexpr std::string_view kFanAutoHighMediumLow[] = {"auto", "high", "medium", "low"};

// Electra (AUX, Electra YKR-M/003E and YKR-T/011 remotes): 13 bytes, least
// significant bit first, starting 0xC3; the last byte is the sum of the
// others. Facts: IRremoteESP8266 ir_Electra (timing, layout, checksum).
constexpr AcSection kElectraSections[] = {{.bytes = 13, .lead = true}};
constexpr AcSignature kElectraSignature[] = {{.byte = 0, .mask = 0xFF, .value = 0xC3}};
constexpr std::string_view kElectraModes[] = {"auto", "cool", "dry", "", "heat", "", "fan"};
constexpr std::string_view kElectraFans[] = {"", "high", "medium", "low", "", "auto"};
constexpr AcField kElectraFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 9, .shift = 5},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 5,
     .width = 3,
     .choices = kElectraModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 3,
     .width = 5,
     .offset = 8},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 4,
     .shift = 5,
     .width = 3,
     .choices = kElectraFans},
    // The swing bits are all clear when the louvres swing.
    {.key = "swing", .kind = AcKind::FlagClear, .byte = 1, .shift = 0, .width = 3},
    {.key = "swing_horizontal", .kind = AcKind::FlagClear, .byte = 2, .shift = 5, .width = 3},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 5, .shift = 6},
    {.key = "clean", .kind = AcKind::Flag, .byte = 9, .shift = 2},
};
constexpr std::uint8_t kElectraBase[] = {0xC3, 0x87, 0xE0, 0x00, 0xA0, 0x00, 0x20,
                                         0x00, 0x00, 0x20, 0x00, 0x08, 0x00};

// Whirlpool (DG11J1 remotes; also the Hisense and Kelon units sold with
// them): 21 bytes in three sections of 6, 8 and 7 (the first behind the
// lead, the others after an 8 ms space), least significant bit first,
// starting 83 06. Byte 13 is the XOR of bytes 2-12, byte 20 the XOR of
// bytes 14-19. Facts: IRremoteESP8266 ir_Whirlpool (timing, layout, fields,
// checksums over bytes 2-11 and 14-19) and ir_Kelon (Kelon168: the same
// frame; byte 12, outside Whirlpool's first checksum, is in it for Kelon's
// remotes, as esphome's ac_hi Kelon168 reads it). A frame whose byte 12 is 0
// fits both and is named both, Whirlpool first (IRremoteESP8266 tries
// Whirlpool first); one whose byte 12 is not is Kelon168's.
constexpr AcSection kWhirlpoolSections[] = {
    {.bytes = 6, .lead = true, .gap_min = 6480, .gap_max = 9600},
    {.bytes = 8, .lead = false, .gap_min = 6480, .gap_max = 9600},
    {.bytes = 7, .lead = false},
};
constexpr AcSignature kWhirlpoolSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x83},
    {.byte = 1, .mask = 0xFF, .value = 0x06},
    {.byte = 12, .mask = 0xFF, .value = 0x00},
};
constexpr AcSignature kKelon168Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x83},
    {.byte = 1, .mask = 0xFF, .value = 0x06},
};
constexpr std::string_view kWhirlpoolModes[] = {"heat", "auto", "cool", "dry", "fan"};
// Byte 6 bit 6 set: the remote shows Fahrenheit (its temperature bits are
// then not degrees Celsius). Byte 18 bit 3 set: a DG11J1-91 remote, whose
// scale starts at 16 rather than 18 degrees.
constexpr AcField kWhirlpoolFields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 3,
     .shift = 0,
     .width = 3,
     .choices = kWhirlpoolModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 4,
     .width = 4,
     .offset = 18,
     .when_byte = 18,
     .when_mask = 0x08,
     .when_value = 0x00,
     .when2_byte = 6,
     .when2_mask = 0x40,
     .when2_value = 0x00},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 4,
     .width = 4,
     .offset = 16,
     .when_byte = 18,
     .when_mask = 0x08,
     .when_value = 0x08,
     .when2_byte = 6,
     .when2_mask = 0x40,
     .when2_value = 0x00},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 0,
     .width = 2,
     .choices = kFanAutoHighMediumLow},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 2, .shift = 3},
    {.key = "light", .kind = AcKind::FlagClear, .byte = 6, .shift = 5},
};
constexpr std::uint8_t kWhirlpoolBase[] = {0x83, 0x06, 0x00, 0x72, 0x00, 0x00, 0x80,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kKelon168Base[] = {0x83, 0x06, 0x04, 0x72, 0x00, 0x00, 0x83,
                                          0x36, 0x00, 0x00, 0x0C, 0x80, 0x19, 0x00,
                                          0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};

// Kelon (ON/OFF 9000-12000 series): 6 bytes, least significant bit first,
// starting 83 06 (Whirlpool's first section alone), no checksum: only a
// frame of exactly 48 bits followed by a long silence is Kelon's. Facts:
// IRremoteESP8266 ir_Kelon (timing, layout).
constexpr AcSection kKelonSections[] = {{.bytes = 6, .lead = true, .gap_min = 20000}};
constexpr std::string_view kKelonModes[] = {"heat", "auto", "cool", "dry", "fan"};
constexpr AcField kKelonFields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 3,
     .shift = 0,
     .width = 3,
     .choices = kKelonModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 4,
     .width = 4,
     .offset = 18},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 0,
     .width = 2,
     .choices = kFanAutoHighMediumLow},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 2, .shift = 3},
};
constexpr std::uint8_t kKelonBase[] = {0x83, 0x06, 0x00, 0x72, 0x00, 0x00};

// Carrier 64-bit (Carrier/Surrey 42QG5A55970 remotes): 8 bytes, least
// significant bit first, starting 84 55; byte 2's low nibble is the sum of
// the nibbles above it (byte 2's high nibble to byte 7). Facts:
// IRremoteESP8266 ir_Carrier (CarrierAc64: timing, layout, checksum).
constexpr AcSection kCarrier64Sections[] = {{.bytes = 8, .lead = true}};
constexpr AcSignature kCarrier64Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x84},
    {.byte = 1, .mask = 0xFF, .value = 0x55},
};
constexpr std::string_view kCarrier64Modes[] = {"", "heat", "cool", "fan"};
constexpr std::string_view kFanFourSteps[] = {"auto", "low", "medium", "high"};
constexpr AcField kCarrier64Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 4, .shift = 4},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 4,
     .width = 2,
     .choices = kCarrier64Modes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 6,
     .width = 2,
     .choices = kFanFourSteps},
    {.key = "swing", .kind = AcKind::Flag, .byte = 3, .shift = 5},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 4, .shift = 7},
};
constexpr std::uint8_t kCarrier64Base[] = {0x84, 0x55, 0x2A, 0x2C, 0x00, 0x00, 0x90, 0x10};

// Trotec (PAC 3200; Duux Blizzard): 9 bytes, least significant bit first,
// starting 12 34; the last byte is the sum of bytes 2-7. After the frame's
// closing mark and a 6 ms space the remote sends one more mark. Facts:
// IRremoteESP8266 ir_Trotec (timing, layout, checksum).
constexpr AcSection kTrotecSections[] = {{.bytes = 9, .lead = true}};
constexpr AcSignature kTrotecSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x12},
    {.byte = 1, .mask = 0xFF, .value = 0x34},
};
constexpr std::string_view kTrotecModes[] = {"auto", "cool", "dry", "fan"};
constexpr std::string_view kTrotecFans[] = {"", "low", "medium", "high"};
constexpr AcField kTrotecFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 2, .shift = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 0,
     .width = 2,
     .choices = kTrotecModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 0,
     .width = 4,
     .offset = 18},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 4,
     .width = 2,
     .choices = kTrotecFans},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 3, .shift = 7},
};
constexpr std::uint8_t kTrotecBase[] = {0x12, 0x34, 0x28, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00};

// Trotec PAC 3550 Pro: 9 bytes, most significant bit first, starting 0x55;
// the last byte is the sum of the others. Degrees Celsius when byte 7 bit 7
// is set. Facts: IRremoteESP8266 ir_Trotec (Trotec3550: timing, layout,
// checksum).
constexpr AcSection kTrotec3550Sections[] = {{.bytes = 9, .lead = true}};
constexpr AcSignature kTrotec3550Signature[] = {{.byte = 0, .mask = 0xFF, .value = 0x55}};
constexpr AcField kTrotec3550Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 1, .shift = 1},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 0,
     .width = 2,
     .choices = kTrotecModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 4,
     .width = 4,
     .offset = 16,
     .when_byte = 7,
     .when_mask = 0x80,
     .when_value = 0x80},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 4,
     .width = 2,
     .choices = kTrotecFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 1, .shift = 0},
};
constexpr std::uint8_t kTrotec3550Base[] = {0x55, 0x60, 0x00, 0x0D, 0x00, 0x00, 0x10, 0x88, 0x00};

// Sanyo (SAP-K121AHA, SAP-K242AH units; RCS-2HS4E, RCS-2S4E remotes): 9
// bytes, least significant bit first, starting 0x6A; the last byte is the sum
// of every nibble of the others. Facts: IRremoteESP8266 ir_Sanyo (SanyoAc:
// timing, layout, checksum).
constexpr AcSection kSanyoSections[] = {{.bytes = 9, .lead = true}};
constexpr AcSignature kSanyoSignature[] = {{.byte = 0, .mask = 0xFF, .value = 0x6A}};
constexpr std::string_view kSanyoModes[] = {"", "heat", "cool", "dry", "auto"};
constexpr std::string_view kSanyoFans[] = {"auto", "high", "low", "medium"};
constexpr AcField kSanyoFields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 4,
     .shift = 4,
     .width = 3,
     .choices = kSanyoModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 0,
     .width = 5,
     .offset = 4},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 4,
     .shift = 0,
     .width = 2,
     .choices = kSanyoFans},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 6, .shift = 3},
};
constexpr std::uint8_t kSanyoBase[] = {0x6A, 0x74, 0x00, 0x00, 0x20, 0x80, 0x00, 0x00, 0x00};

// Argo (Ulisse Eco with the WREM3 remote): the control frame of 6 bytes,
// least significant bit first; byte 0 is 0x0B with the channel in bits 4-5
// and the message type 0 in bits 6-7, byte 4's bits 2-7 are 0b110000; the
// last byte is the sum of the others. Facts: IRremoteESP8266 ir_Argo
// (ArgoProtocolWREM3: timing, layout, checksum).
constexpr AcSection kArgoWrem3Sections[] = {{.bytes = 6, .lead = true}};
constexpr AcSignature kArgoWrem3Signature[] = {
    {.byte = 0, .mask = 0xCF, .value = 0x0B},
    {.byte = 4, .mask = 0xFC, .value = 0xC0},
};
constexpr std::string_view kArgoModes[] = {"", "cool", "dry", "heat", "fan", "auto"};
// Six speeds: lowest, lower, low, medium, high, highest; the second and the
// last have no key of their own.
constexpr std::string_view kArgoFans[] = {"auto", "min", "", "low", "medium", "high"};
constexpr AcField kArgoWrem3Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 3, .shift = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 5,
     .width = 3,
     .choices = kArgoModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 2,
     .shift = 0,
     .width = 5,
     .offset = 4},
    {.key = "fan", .kind = AcKind::Choice, .byte = 2, .shift = 5, .width = 3, .choices = kArgoFans},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 3, .shift = 5},
    {.key = "econo", .kind = AcKind::Flag, .byte = 3, .shift = 6},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 3, .shift = 7},
    {.key = "light", .kind = AcKind::Flag, .byte = 4, .shift = 1},
};
constexpr std::uint8_t kArgoWrem3Base[] = {0x0B, 0x35, 0x10, 0x08, 0xC0, 0x00};

// Vestel (BIOX CXP-9): 7 bytes, least significant bit first, starting with
// the 12 bits 0x201; bits 12-19 (byte 1's high nibble, byte 2's low nibble)
// are 0xFF - 2 - the number of set bits after them. A frame whose byte 6 bit 6
// is clear sets the clock and timers and carries no state read here. Facts:
// IRremoteESP8266 ir_Vestel (timing, layout, checksum). Samsung's
// air-conditioner frames are sections of this very layout and timing, 2.9 ms
// apart behind a short mark and an 18 ms space: a Vestel frame is one section
// alone, after at least 20 ms of silence.
constexpr AcSection kVestelSections[] = {{.bytes = 7, .lead = true}};
constexpr AcSignature kVestelSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x01},
    {.byte = 1, .mask = 0x0F, .value = 0x02},
};
constexpr AcSignature kVestelStateWhen[] = {{.byte = 6, .mask = 0x40, .value = 0x40}};
constexpr std::string_view kVestelModes[] = {"auto", "cool", "dry", "fan", "heat"};
constexpr std::string_view kVestelFans[] = {"", "auto", "", "",       "", "low",
                                            "", "",     "", "medium", "", "high"};
constexpr AcField kVestelFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 6, .shift = 4, .width = 2},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 4,
     .width = 3,
     .choices = kVestelModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 4,
     .shift = 4,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 5,
     .shift = 0,
     .width = 4,
     .choices = kVestelFans},
    {.key = "health", .kind = AcKind::Flag, .byte = 6, .shift = 2},
};
constexpr std::uint8_t kVestelBase[] = {0x01, 0x02, 0xF0, 0x01, 0x80, 0x11, 0xF0};

// Neoclima (NS-09AHTI; ZH/TY-01 remotes; also Chigo units): 12 bytes, least
// significant bit first, byte 10 0xA5; the last byte is the sum of the
// others. After the closing mark and a 7.4 ms space the remote sends one more
// mark. Facts: IRremoteESP8266 ir_Neoclima (timing, layout, checksum; the fan
// in byte 7 bits 5-6 as its later versions read it).
constexpr AcSection kNeoclimaSections[] = {{.bytes = 12, .lead = true}};
constexpr AcSignature kNeoclimaSignature[] = {{.byte = 10, .mask = 0xFF, .value = 0xA5}};
constexpr std::string_view kNeoclimaModes[] = {"auto", "cool", "dry", "fan", "heat"};
constexpr AcField kNeoclimaFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 7, .shift = 1},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 9,
     .shift = 5,
     .width = 3,
     .choices = kNeoclimaModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 9,
     .shift = 0,
     .width = 5,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 7,
     .shift = 5,
     .width = 2,
     .choices = kFanAutoHighMediumLow},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 7, .shift = 0},
    {.key = "swing_horizontal", .kind = AcKind::FlagClear, .byte = 7, .shift = 4},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 3, .shift = 3},
    {.key = "light", .kind = AcKind::Flag, .byte = 3, .shift = 0},
    {.key = "health", .kind = AcKind::Flag, .byte = 1, .shift = 2},
};
constexpr std::uint8_t kNeoclimaBase[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x6A, 0x00, 0x2A, 0xA5, 0x00};

// Rhoss (Idrowall): 12 bytes, least significant bit first, starting 0xAA,
// then one 0 bit before the closing mark; the last byte is the sum of the
// others. Facts: IRremoteESP8266 ir_Rhoss (timing, the closing bit, checksum;
// the field layout as a Python port of its RhossProtocol gives it).
constexpr AcSection kRhossSections[] = {{.bytes = 12, .lead = true, .tail_bits = 1}};
constexpr AcSignature kRhossSignature[] = {{.byte = 0, .mask = 0xFF, .value = 0xAA}};
constexpr std::string_view kRhossModes[] = {"", "heat", "cool", "dry", "fan", "auto"};
constexpr std::string_view kRhossFans[] = {"auto", "min", "medium", "high"};
constexpr AcField kRhossFields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 4,
     .shift = 4,
     .width = 4,
     .choices = kRhossModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 4,
     .shift = 0,
     .width = 2,
     .choices = kRhossFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 5, .shift = 0},
};
constexpr std::uint8_t kRhossBase[] = {0xAA, 0x05, 0x60, 0x00, 0x20, 0x80,
                                       0x54, 0x00, 0x00, 0x00, 0x00, 0x00};

// Airton (SMVH09B-2A2A3NH; RD1A1 remotes): 7 bytes, least significant bit
// first, starting D3 11; the last byte is (0x7F - the sum of the others)
// XOR 0x2C. Facts: IRremoteESP8266 ir_Airton (timing, layout, checksum).
constexpr AcSection kAirtonSections[] = {{.bytes = 7, .lead = true}};
constexpr AcSignature kAirtonSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0xD3},
    {.byte = 1, .mask = 0xFF, .value = 0x11},
};
constexpr std::string_view kAirtonModes[] = {"auto", "cool", "dry", "fan", "heat"};
constexpr std::string_view kAirtonFans[] = {"auto", "min", "low", "medium", "high"};
constexpr AcField kAirtonFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 2, .shift = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 0,
     .width = 3,
     .choices = kAirtonModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 4,
     .width = 3,
     .choices = kAirtonFans},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 2, .shift = 7},
    {.key = "swing", .kind = AcKind::Flag, .byte = 4, .shift = 0},
    {.key = "econo", .kind = AcKind::Flag, .byte = 5, .shift = 0},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 5, .shift = 1},
    {.key = "health", .kind = AcKind::Flag, .byte = 5, .shift = 6},
    {.key = "light", .kind = AcKind::Flag, .byte = 5, .shift = 7},
};
constexpr std::uint8_t kAirtonBase[] = {0xD3, 0x11, 0x09, 0x08, 0x00, 0x04, 0x00};

// Technibel (IRO PLUS): 7 bytes, most significant bit first, starting 0x18,
// byte 5 0x00; the last byte makes bytes 1-5 add up to 0. Facts:
// IRremoteESP8266 ir_Technibel (timing, layout, checksum).
constexpr AcSection kTechnibelSections[] = {{.bytes = 7, .lead = true}};
constexpr AcSignature kTechnibelSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x18},
    {.byte = 5, .mask = 0xFF, .value = 0x00},
};
constexpr std::string_view kTechnibelModes[] = {"", "cool", "dry", "", "fan", "", "", "", "heat"};
constexpr std::string_view kTechnibelFans[] = {"", "low", "medium", "", "high"};
constexpr AcField kTechnibelFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 1, .shift = 7},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .choices = kTechnibelModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 0,
     .width = 7,
     .when_byte = 2,
     .when_mask = 0x40,
     .when_value = 0x00},
    {.key = "temperature_f",
     .kind = AcKind::Number,
     .byte = 3,
     .shift = 0,
     .width = 7,
     .when_byte = 2,
     .when_mask = 0x40,
     .when_value = 0x40},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 2,
     .shift = 0,
     .width = 3,
     .choices = kTechnibelFans},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 2, .shift = 4},
    {.key = "swing", .kind = AcKind::Flag, .byte = 2, .shift = 5},
};
constexpr std::uint8_t kTechnibelBase[] = {0x18, 0x81, 0x01, 0x14, 0x00, 0x00, 0x00};

constexpr AcRow kRows[] = {
    {.name = "Electra",
     .lead = {9166, 4470},
     .bit_mark = 646,
     .zero_space = 547,
     .one_space = 1647,
     .sections = kElectraSections,
     .signature = kElectraSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 13,
     .fields = kElectraFields,
     .base = kElectraBase},
    {.name = "Whirlpool",
     .lead = {8950, 4484},
     .bit_mark = 597,
     .zero_space = 533,
     .one_space = 1649,
     .sections = kWhirlpoolSections,
     .signature = kWhirlpoolSignature,
     .checksum = AcChecksum::WhirlpoolXor,
     .checksum_bytes = 21,
     .fields = kWhirlpoolFields,
     .base = kWhirlpoolBase},
    {.name = "Kelon168",
     .lead = {9000, 4600},
     .bit_mark = 560,
     .zero_space = 600,
     .one_space = 1680,
     .sections = kWhirlpoolSections,
     .signature = kKelon168Signature,
     .checksum = AcChecksum::WhirlpoolXor,
     .checksum_bytes = 21,
     .fields = kWhirlpoolFields,
     .base = kKelon168Base},
    {.name = "Kelon",
     .lead = {9000, 4600},
     .bit_mark = 560,
     .zero_space = 600,
     .one_space = 1680,
     .sections = kKelonSections,
     .signature = kKelon168Signature,
     .fields = kKelonFields,
     .base = kKelonBase},
    {.name = "Carrier64",
     .lead = {8940, 4556},
     .bit_mark = 503,
     .zero_space = 615,
     .one_space = 1736,
     .sections = kCarrier64Sections,
     .signature = kCarrier64Signature,
     .checksum = AcChecksum::Carrier64Sum,
     .checksum_bytes = 3,
     .fields = kCarrier64Fields,
     .base = kCarrier64Base},
    {.name = "Trotec",
     .lead = {5952, 7364},
     .bit_mark = 592,
     .zero_space = 592,
     .one_space = 1560,
     .sections = kTrotecSections,
     .signature = kTrotecSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 9,
     .checksum_first = 2,
     .fields = kTrotecFields,
     .base = kTrotecBase},
    {.name = "Trotec3550",
     .lead = {12000, 5130},
     .bit_mark = 550,
     .zero_space = 500,
     .one_space = 1950,
     .msb_first = true,
     .sections = kTrotec3550Sections,
     .signature = kTrotec3550Signature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 9,
     .fields = kTrotec3550Fields,
     .base = kTrotec3550Base},
    {.name = "SanyoAc",
     .lead = {8500, 4200},
     .bit_mark = 500,
     .zero_space = 550,
     .one_space = 1600,
     .sections = kSanyoSections,
     .signature = kSanyoSignature,
     .checksum = AcChecksum::NibbleSum,
     .checksum_bytes = 9,
     .fields = kSanyoFields,
     .base = kSanyoBase},
    {.name = "ArgoWREM3",
     .lead = {6400, 3300},
     .bit_mark = 400,
     .zero_space = 900,
     .one_space = 2200,
     .sections = kArgoWrem3Sections,
     .signature = kArgoWrem3Signature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 6,
     .fields = kArgoWrem3Fields,
     .base = kArgoWrem3Base},
    {.name = "VestelAc",
     .lead = {3110, 9066},
     .bit_mark = 520,
     .zero_space = 480,
     .one_space = 1535,
     .sections = kVestelSections,
     .signature = kVestelSignature,
     .state_when = kVestelStateWhen,
     .checksum = AcChecksum::VestelBits,
     .checksum_bytes = 2,
     .fields = kVestelFields,
     .base = kVestelBase,
     .start_gap_min = 20000},
    {.name = "Neoclima",
     .lead = {6112, 7391},
     .bit_mark = 537,
     .zero_space = 571,
     .one_space = 1651,
     .sections = kNeoclimaSections,
     .signature = kNeoclimaSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 12,
     .fields = kNeoclimaFields,
     .base = kNeoclimaBase},
    {.name = "Rhoss",
     .lead = {3042, 4248},
     .bit_mark = 648,
     .zero_space = 457,
     .one_space = 1545,
     .sections = kRhossSections,
     .signature = kRhossSignature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 12,
     .fields = kRhossFields,
     .base = kRhossBase},
    {.name = "Airton",
     .lead = {6630, 3350},
     .bit_mark = 400,
     .zero_space = 430,
     .one_space = 1260,
     .sections = kAirtonSections,
     .signature = kAirtonSignature,
     .checksum = AcChecksum::AirtonSum,
     .checksum_bytes = 7,
     .fields = kAirtonFields,
     .base = kAirtonBase},
    {.name = "TechnibelAc",
     .lead = {8836, 4380},
     .bit_mark = 523,
     .zero_space = 564,
     .one_space = 1696,
     .msb_first = true,
     .sections = kTechnibelSections,
     .signature = kTechnibelSignature,
     .checksum = AcChecksum::NegatedSum,
     .checksum_bytes = 7,
     .checksum_first = 1,
     .fields = kTechnibelFields,
     .base = kTechnibelBase},
};

}  // namespace

std::span<const AcRow> aircon_rows_c() {
    return kRows;
}

}  // namespace lumivex::protocols
