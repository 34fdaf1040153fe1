#include "core/protocols/aircon.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "core/protocols/aircon_rows.h"
#include "core/protocols/layout.h"
#include "core/protocols/tolerance.h"

namespace lumivex::protocols {

namespace {

// A frame ends at the capture's end or at a space this long.
constexpr double kFrameEndGap = 4000;
constexpr double kLeadMarkAtLeast = 2000;  // below every row's lead window

constexpr std::string_view kFanFourSteps[] = {"auto", "low", "medium", "high"};

// Gree (also sold as Tosot, Sinclair, Ekokai ...): 8 bytes in two sections of
// 4, least significant bit first. The first section ends with the 3-bit
// connector 0b010 and a 20 ms space; the second has no lead.
// Facts: IRremoteESP8266 ir_Gree (timing, connector, byte layout, checksum).
constexpr AcSection kGreeSections[] = {
    {.bytes = 4,
     .lead = true,
     .tail_bits = 3,
     .tail_value = 0b010,
     .gap_min = 16700,
     .gap_max = 23300},
    {.bytes = 4, .lead = false},
};
constexpr std::string_view kGreeModes[] = {"auto", "cool", "dry", "fan", "heat"};
constexpr AcField kGreeFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 0, .shift = 3},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 0,
     .shift = 0,
     .width = 3,
     .choices = kGreeModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 1,
     .shift = 0,
     .width = 4,
     .offset = 16},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 0,
     .shift = 4,
     .width = 2,
     .choices = kFanFourSteps},
    {.key = "swing", .kind = AcKind::Flag, .byte = 0, .shift = 6},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 0, .shift = 7},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 2, .shift = 4},
    {.key = "light", .kind = AcKind::Flag, .byte = 2, .shift = 5},
    {.key = "xfan", .kind = AcKind::Flag, .byte = 2, .shift = 7},
};
constexpr std::uint8_t kGreeBase[] = {0x09, 0x08, 0x20, 0x50, 0x00, 0x40, 0x00, 0x00};

// Midea (and Comfee, Danby, Pioneer System, Toshiba's and Lennox's portable
// units ...): 6 bytes, most significant bit first, then the same 6 bytes
// inverted after a 5.6 ms space. The first byte is the message type: 0xA1
// carries the state, 0xA2 a special key (swing, econo), 0xA4 "follow me".
// Facts: IRremoteESP8266 ir_Midea (timing, layout, checksum).
constexpr AcSection kMideaSections[] = {
    {.bytes = 6, .lead = true, .gap_min = 4500, .gap_max = 6700},
    {.bytes = 6, .lead = true, .inverted_copy = true},
};
constexpr AcSignature kMideaSignature[] = {{.byte = 0, .mask = 0xF8, .value = 0xA0}};
constexpr AcSignature kMideaStateWhen[] = {{.byte = 0, .mask = 0xFF, .value = 0xA1}};
constexpr std::string_view kMideaModes[] = {"cool", "dry", "auto", "heat", "fan"};
constexpr AcField kMideaFields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 1, .shift = 7},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 0,
     .width = 3,
     .choices = kMideaModes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 2,
     .shift = 0,
     .width = 5,
     .offset = 17,
     .when_byte = 2,
     .when_mask = 0x20,
     .when_value = 0x00},
    {.key = "temperature_f",
     .kind = AcKind::Number,
     .byte = 2,
     .shift = 0,
     .width = 5,
     .offset = 62,
     .when_byte = 2,
     .when_mask = 0x20,
     .when_value = 0x20},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 1,
     .shift = 3,
     .width = 2,
     .choices = kFanFourSteps},
    {.key = "sleep", .kind = AcKind::Flag, .byte = 1, .shift = 6},
};
constexpr std::uint8_t kMideaBase[] = {0xA1, 0x82, 0x48, 0xFF, 0xFF, 0x00};

// TCL112 (TCL, Tora, Shivaki, Leberg, Black & Decker portables ...): 14
// bytes, least significant bit first, starting 23 CB 26 01; the last byte is
// the sum of the others. Facts: IRremoteESP8266 ir_Tcl (timing, layout,
// checksum). Frames of message type 2 (23 CB 26 02) carry something else and
// are left unnamed.
constexpr AcSection kTcl112Sections[] = {{.bytes = 14, .lead = true}};
constexpr AcSignature kTcl112Signature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x23},
    {.byte = 1, .mask = 0xFF, .value = 0xCB},
    {.byte = 2, .mask = 0xFF, .value = 0x26},
    {.byte = 3, .mask = 0xFF, .value = 0x01},
};
constexpr std::string_view kTcl112Modes[] = {"", "heat", "dry", "cool", "", "", "", "fan", "auto"};
constexpr std::string_view kTcl112Fans[] = {"auto", "min", "low", "medium", "", "high"};
constexpr AcField kTcl112Fields[] = {
    {.key = "power", .kind = AcKind::Flag, .byte = 5, .shift = 2},
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 6,
     .shift = 0,
     .width = 4,
     .choices = kTcl112Modes},
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 7,
     .shift = 0,
     .width = 4,
     .offset = 31,
     .scale = -1},
    {.key = "temperature_c", .kind = AcKind::HalfDegree, .byte = 12, .shift = 5},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 8,
     .shift = 0,
     .width = 3,
     .choices = kTcl112Fans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 8, .shift = 3, .width = 3},
    {.key = "econo", .kind = AcKind::Flag, .byte = 5, .shift = 7},
    {.key = "light", .kind = AcKind::Flag, .byte = 5, .shift = 6},
    {.key = "health", .kind = AcKind::Flag, .byte = 6, .shift = 4},
    {.key = "turbo", .kind = AcKind::Flag, .byte = 6, .shift = 6},
};
constexpr std::uint8_t kTcl112Base[] = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24, 0x03,
                                        0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Fujitsu General (AR-RAH2E, AR-REB1E and similar remotes): the 16-byte
// frame of a running unit, least significant bit first, starting 14 63 00 10
// 10 FE 09; the last byte makes bytes 7-15 add up to 0. Facts: IRremoteESP8266
// ir_Fujitsu (timing, layout, checksum). The 7-byte frames (off, swing and
// econo keys) and the other models' lengths are left unnamed.
constexpr AcSection kFujitsuSections[] = {{.bytes = 16, .lead = true}};
constexpr AcSignature kFujitsuSignature[] = {
    {.byte = 0, .mask = 0xFF, .value = 0x14}, {.byte = 1, .mask = 0xFF, .value = 0x63},
    {.byte = 2, .mask = 0xCF, .value = 0x00}, {.byte = 3, .mask = 0xFF, .value = 0x10},
    {.byte = 4, .mask = 0xFF, .value = 0x10}, {.byte = 5, .mask = 0xFF, .value = 0xFE},
    {.byte = 6, .mask = 0xFF, .value = 0x09},
};
constexpr std::string_view kFujitsuModes[] = {"auto", "cool", "dry", "fan", "heat"};
constexpr std::string_view kFujitsuFans[] = {"auto", "high", "medium", "low", "quiet"};
constexpr AcField kFujitsuFields[] = {
    {.key = "mode",
     .kind = AcKind::Choice,
     .byte = 9,
     .shift = 0,
     .width = 3,
     .choices = kFujitsuModes},
    // Whole degrees in the high nibble; the bits below it (Fahrenheit, finer
    // steps of some models) must be clear for the value to be read.
    {.key = "temperature_c",
     .kind = AcKind::Number,
     .byte = 8,
     .shift = 4,
     .width = 4,
     .offset = 16,
     .when_byte = 8,
     .when_mask = 0x0E,
     .when_value = 0x00},
    {.key = "fan",
     .kind = AcKind::Choice,
     .byte = 10,
     .shift = 0,
     .width = 3,
     .choices = kFujitsuFans},
    {.key = "swing", .kind = AcKind::Flag, .byte = 10, .shift = 4},
    {.key = "swing_horizontal", .kind = AcKind::Flag, .byte = 10, .shift = 5},
    {.key = "clean", .kind = AcKind::Flag, .byte = 9, .shift = 3},
};
constexpr std::uint8_t kFujitsuBase[] = {0x14, 0x63, 0x00, 0x10, 0x10, 0xFE, 0x09, 0x30,
                                         0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00};

constexpr AcRow kRows[] = {
    {.name = "Gree",
     .lead = {9000, 4500},
     .bit_mark = 620,
     .zero_space = 540,
     .one_space = 1600,
     .sections = kGreeSections,
     .checksum = AcChecksum::GreeNibbles,
     .checksum_bytes = 8,
     .fields = kGreeFields,
     .base = kGreeBase},
    {.name = "Midea",
     .lead = {4480, 4480},
     .bit_mark = 560,
     .zero_space = 560,
     .one_space = 1680,
     .msb_first = true,
     .sections = kMideaSections,
     .signature = kMideaSignature,
     .state_when = kMideaStateWhen,
     .checksum = AcChecksum::MideaReversed,
     .checksum_bytes = 6,
     .fields = kMideaFields,
     .base = kMideaBase},
    {.name = "TCL112",
     .lead = {3000, 1650},
     .bit_mark = 500,
     .zero_space = 325,
     .one_space = 1050,
     .sections = kTcl112Sections,
     .signature = kTcl112Signature,
     .checksum = AcChecksum::Sum,
     .checksum_bytes = 14,
     .fields = kTcl112Fields,
     .base = kTcl112Base},
    {.name = "Fujitsu",
     .lead = {3324, 1574},
     .bit_mark = 448,
     .zero_space = 390,
     .one_space = 1182,
     .sections = kFujitsuSections,
     .signature = kFujitsuSignature,
     .checksum = AcChecksum::NegatedSum,
     .checksum_bytes = 16,
     .checksum_first = 7,
     .fields = kFujitsuFields,
     .base = kFujitsuBase},
};

bool matches(std::span<const AcSignature> signature, std::span<const std::uint8_t> bytes) {
    return std::all_of(signature.begin(), signature.end(), [&](const AcSignature& s) {
        return s.byte < static_cast<int>(bytes.size()) &&
               (bytes[static_cast<std::size_t>(s.byte)] & s.mask) == s.value;
    });
}

// The CRC-16 (reflected polynomial 0xA001, from 0) of the first `count` bytes.
unsigned crc16(std::span<const std::uint8_t> b, int count) {
    unsigned crc = 0;
    for (int i = 0; i < count && i < static_cast<int>(b.size()); ++i) {
        crc ^= b[static_cast<std::size_t>(i)];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xA001U : crc >> 1;
    }
    return crc & 0xFFFFU;
}

// Vestel's checksum: 0xFF - 2 - the number of set bits from bit 20 (byte 2's
// high nibble) on.
std::uint8_t vestel_checksum(std::span<const std::uint8_t> b) {
    int ones = std::popcount(static_cast<unsigned>(b[2] >> 4));
    for (std::size_t i = 3; i < b.size(); ++i)
        ones += std::popcount(static_cast<unsigned>(b[i]));
    return static_cast<std::uint8_t>((0xFF - 2 - ones) & 0xFF);
}

std::uint8_t checksum_of(const AcRow& row, std::span<const std::uint8_t> b) {
    switch (row.checksum) {
        case AcChecksum::None:
            return 0;
        case AcChecksum::Sum: {
            unsigned sum = row.checksum_init;
            for (int i = row.checksum_first; i + 1 < row.checksum_bytes; ++i)
                sum += b[static_cast<std::size_t>(i)];
            return static_cast<std::uint8_t>(sum & 0xFF);
        }
        case AcChecksum::GreeNibbles: {
            unsigned sum = 10;
            for (std::size_t i = 0; i < 4; ++i)
                sum += b[i] & 0x0FU;
            for (std::size_t i = 4; i < 7; ++i)
                sum += b[i] >> 4;
            return static_cast<std::uint8_t>((sum & 0x0F) << 4 | (b[7] & 0x0F));
        }
        case AcChecksum::NegatedSum: {
            unsigned sum = 0;
            for (int i = row.checksum_first; i + 1 < row.checksum_bytes; ++i)
                sum += b[static_cast<std::size_t>(i)];
            return static_cast<std::uint8_t>((256 - (sum & 0xFF)) & 0xFF);
        }
        case AcChecksum::MideaReversed: {
            unsigned sum = 0;
            for (int i = 0; i + 1 < row.checksum_bytes; ++i)
                sum += reversed_byte(b[static_cast<std::size_t>(i)]);
            return static_cast<std::uint8_t>(reversed_byte((256 - sum) & 0xFF));
        }
        case AcChecksum::WhirlpoolXor: {
            unsigned x = 0;
            for (std::size_t i = 14; i + 1 < b.size() && i + 1 < 21; ++i)
                x ^= b[i];
            return static_cast<std::uint8_t>(x);
        }
        case AcChecksum::VestelBits:  // its low nibble, in byte 1's high nibble
            return static_cast<std::uint8_t>((b[1] & 0x0F) | (vestel_checksum(b) & 0x0F) << 4);
        case AcChecksum::Crc16:  // its high byte (the low one: see second_checksum)
            return static_cast<std::uint8_t>(crc16(b, row.checksum_first) >> 8);
        case AcChecksum::InvertedSum: {
            unsigned sum = 0;
            for (int i = 0; i + 1 < row.checksum_bytes; ++i)
                sum += b[static_cast<std::size_t>(i)];
            return static_cast<std::uint8_t>(~sum & 0xFF);
        }
        case AcChecksum::AirtonSum: {
            unsigned sum = 0;
            for (int i = 0; i + 1 < row.checksum_bytes; ++i)
                sum += b[static_cast<std::size_t>(i)];
            return static_cast<std::uint8_t>(((0x7F - sum) ^ 0x2C) & 0xFF);
        }
        case AcChecksum::NibbleSum: {
            unsigned sum = 0;
            for (int i = row.checksum_first; i + 1 < row.checksum_bytes; ++i)
                sum += (b[static_cast<std::size_t>(i)] >> 4) +
                       (b[static_cast<std::size_t>(i)] & 0x0FU);
            return static_cast<std::uint8_t>(sum & 0xFF);
        }
        case AcChecksum::Carrier64Sum: {
            unsigned sum = b[2] >> 4;
            for (std::size_t i = 3; i < b.size(); ++i)
                sum += (b[i] >> 4) + (b[i] & 0x0FU);
            return static_cast<std::uint8_t>((b[2] & 0xF0) | (sum & 0x0F));
        }
        case AcChecksum::SamsungSections:
        case AcChecksum::TwoSums:
        case AcChecksum::GreeNibblesPerBlock:
            return 0;  // more than one: see checksum_holds
        case AcChecksum::HighNibbleSum: {
            const auto last = static_cast<std::size_t>(row.checksum_bytes - 1);
            unsigned sum = 0;
            for (auto i = static_cast<std::size_t>(row.checksum_first); i < last; ++i)
                sum += (b[i] >> 4) + (b[i] & 0x0FU);
            return static_cast<std::uint8_t>((sum & 0x0FU) << 4 | (b[last] & 0x0FU));
        }
        case AcChecksum::SharpNibbles: {
            const auto last = static_cast<std::size_t>(row.checksum_bytes - 1);
            unsigned x = b[last] & 0x0FU;
            for (std::size_t i = 0; i < last; ++i)
                x ^= b[i];
            x ^= x >> 4;
            return static_cast<std::uint8_t>((x & 0x0FU) << 4 | (b[last] & 0x0FU));
        }
        case AcChecksum::Xor: {
            unsigned x = 0;
            for (int i = 0; i + 1 < row.checksum_bytes; ++i)
                x ^= b[static_cast<std::size_t>(i)];
            return static_cast<std::uint8_t>(x);
        }
        case AcChecksum::Hitachi: {
            unsigned sum = 62;
            for (int i = 0; i + 1 < row.checksum_bytes; ++i)
                sum -= b[static_cast<std::size_t>(i)];
            return static_cast<std::uint8_t>(sum & 0xFF);
        }
        case AcChecksum::SectionSums:
        case AcChecksum::DaikinNibbles:
        case AcChecksum::InvertedPairs:
        case AcChecksum::InvertedHalves:
            return 0;  // several checksum bytes: see section_checksums
        case AcChecksum::ArgoWrem2Sum:
            return 0;  // across two bytes: see argo_wrem2_sum
        case AcChecksum::DoubledBlocks:
        case AcChecksum::RepeatedSections:
        case AcChecksum::SectionPairs:
            return 0;  // copies: see doubled_blocks
    }
    return 0;
}

bool several_checksums(const AcRow& row) {
    return row.checksum == AcChecksum::SectionSums || row.checksum == AcChecksum::DaikinNibbles ||
           row.checksum == AcChecksum::InvertedPairs ||
           row.checksum == AcChecksum::InvertedHalves ||
           row.checksum == AcChecksum::DoubledBlocks ||
           row.checksum == AcChecksum::RepeatedSections || row.checksum == AcChecksum::SectionPairs;
}

// Frames whose bytes come twice and whose sections repeat (DoubledBlocks),
// or whose sections repeat the first (RepeatedSections): writes the copies
// from the first of each (`fill`) or tells whether the bytes hold them.
bool doubled_blocks(const AcRow& row, std::span<std::uint8_t> b, bool fill) {
    const bool doubled = row.checksum == AcChecksum::DoubledBlocks;
    bool ok = true;
    std::size_t start = 0;
    if (row.checksum == AcChecksum::SectionPairs) {
        for (const AcSection& section : row.sections) {
            const auto end = start + static_cast<std::size_t>(section.bytes);
            for (auto k = start + static_cast<std::size_t>(row.checksum_first);
                 k + 1 < end && k + 1 < b.size(); k += 2) {
                const auto want = static_cast<std::uint8_t>(~b[k]);
                if (fill)
                    b[k + 1] = want;
                ok = ok && b[k + 1] == want;
            }
            start = end;
        }
        return ok;
    }
    std::size_t first = 0;  // where the run of repeated sections began
    for (std::size_t s = 0; s < row.sections.size(); ++s) {
        const auto count = static_cast<std::size_t>(row.sections[s].bytes);
        if (count == 0) {
            first = start;
        } else if (start + count <= b.size()) {
            for (std::size_t k = 0; k < count; ++k) {
                const std::uint8_t want = start > first ? b[first + k]
                                          : doubled     ? b[start + (k & ~std::size_t{1})]
                                                        : b[start + k];
                if (fill)
                    b[start + k] = want;
                ok = ok && b[start + k] == want;
            }
        }
        start += count;
    }
    return ok;
}

unsigned nibbles_of(std::span<const std::uint8_t> b, std::size_t from, std::size_t to) {
    unsigned sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += (b[i] >> 4) + (b[i] & 0x0FU);
    return sum;
}

// Rows with a checksum byte per section, or bytes sent again inverted:
// writes them (`fill`) or tells whether the bytes hold them.
bool section_checksums(const AcRow& row, std::span<std::uint8_t> b, bool fill) {
    if (static_cast<int>(b.size()) < row.checksum_bytes)
        return false;
    if (row.checksum == AcChecksum::DoubledBlocks || row.checksum == AcChecksum::RepeatedSections ||
        row.checksum == AcChecksum::SectionPairs)
        return doubled_blocks(row, b, fill);
    if (row.checksum == AcChecksum::InvertedPairs || row.checksum == AcChecksum::InvertedHalves) {
        const auto first = static_cast<std::size_t>(row.checksum_first);
        const auto end = static_cast<std::size_t>(row.checksum_bytes);
        const std::size_t half = (end - first) / 2;
        const bool pairs = row.checksum == AcChecksum::InvertedPairs;
        bool ok = true;
        for (std::size_t k = 0; k < half; ++k) {
            const std::size_t from = pairs ? first + 2 * k : first + k;
            const std::size_t to = pairs ? from + 1 : from + half;
            const auto want = static_cast<std::uint8_t>(~b[from]);
            if (fill)
                b[to] = want;
            ok = ok && b[to] == want;
        }
        return ok;
    }
    if (row.checksum == AcChecksum::DaikinNibbles) {
        // Byte 7's high nibble adds up the nibbles before it and its own low
        // one; a second section of 8 ends with the sum of its nibbles.
        const auto first = static_cast<std::uint8_t>(
            ((nibbles_of(b, 0, 7) + (b[7] & 0x0FU)) & 0x0FU) << 4 | (b[7] & 0x0FU));
        const bool second = b.size() >= 16;
        const auto last = second ? static_cast<std::uint8_t>(nibbles_of(b, 8, 15) & 0xFFU) : 0;
        if (fill) {
            b[7] = first;
            if (second)
                b[15] = last;
        }
        return b[7] == first && (!second || b[15] == last);
    }
    bool ok = true;
    std::size_t start = 0;
    for (const AcSection& section : row.sections) {
        const auto count = static_cast<std::size_t>(section.bytes);
        if (count >= 2 && start + count <= b.size()) {
            unsigned sum = 0;
            for (std::size_t i = start; i + 1 < start + count; ++i)
                sum += b[i];
            const auto want = static_cast<std::uint8_t>(sum & 0xFF);
            if (fill)
                b[start + count - 1] = want;
            ok = ok && b[start + count - 1] == want;
        }
        start += count;
    }
    return ok;
}

// A second byte that holds (part of) a checksum: its index and value.
std::optional<std::pair<std::size_t, std::uint8_t>> second_checksum(
    const AcRow& row, std::span<const std::uint8_t> b) {
    // Vestel's checksum's high nibble is byte 2's low nibble.
    if (row.checksum == AcChecksum::VestelBits && b.size() >= 3)
        return std::pair{std::size_t{2},
                         static_cast<std::uint8_t>((b[2] & 0xF0) | vestel_checksum(b) >> 4)};
    // The CRC-16's low byte comes before its high byte, the last.
    if (row.checksum == AcChecksum::Crc16 && b.size() >= 2 &&
        static_cast<int>(b.size()) >= row.checksum_bytes)
        return std::pair{static_cast<std::size_t>(row.checksum_bytes - 2),
                         static_cast<std::uint8_t>(crc16(b, row.checksum_first) & 0xFFU)};
    if (row.checksum != AcChecksum::WhirlpoolXor || b.size() < 14)
        return std::nullopt;
    unsigned x = 0;
    for (std::size_t i = 2; i < 13; ++i)
        x ^= b[i];
    return std::pair{std::size_t{13}, static_cast<std::uint8_t>(x)};
}

// Samsung's sections of 7 bytes each carry a checksum: the ones in the
// section outside byte 1's high nibble and byte 2's low nibble, counted and
// inverted; its high nibble goes to byte 2's low nibble, its low nibble to
// byte 1's high nibble.
constexpr std::size_t kSamsungSection = 7;
std::uint8_t samsung_section_sum(std::span<const std::uint8_t> s) {
    int ones = std::popcount(s[0]) + std::popcount(static_cast<unsigned>(s[1] & 0x0FU)) +
               std::popcount(static_cast<unsigned>(s[2] >> 4));
    for (std::size_t k = 3; k < kSamsungSection; ++k)
        ones += std::popcount(s[k]);
    return static_cast<std::uint8_t>(~ones & 0xFF);
}
std::uint8_t samsung_section_stored(std::span<const std::uint8_t> s) {
    return static_cast<std::uint8_t>((s[2] & 0x0FU) << 4 | s[1] >> 4);
}

unsigned sum_of(std::span<const std::uint8_t> b, int first, int end) {
    unsigned sum = 0;
    for (int i = first; i < end; ++i)
        sum += b[static_cast<std::size_t>(i)];
    return sum & 0xFF;
}

// Gree's nibble sum over the 8 bytes from `at`, in byte at + 7's high nibble.
std::uint8_t gree_block_sum(std::span<const std::uint8_t> b, std::size_t at) {
    unsigned sum = 10;
    for (std::size_t i = 0; i < 4; ++i)
        sum += b[at + i] & 0x0FU;
    for (std::size_t i = 4; i < 7; ++i)
        sum += b[at + i] >> 4;
    return static_cast<std::uint8_t>((sum & 0x0F) << 4 | (b[at + 7] & 0x0F));
}

// Argo WREM2's sum: 2 + the bytes before the last two, kept in bits 2-7 of
// the byte before the last and bits 0-1 of the last.
std::uint8_t argo_wrem2_sum(const AcRow& row, std::span<const std::uint8_t> b) {
    return static_cast<std::uint8_t>((2 + sum_of(b, 0, row.checksum_bytes - 2)) & 0xFF);
}
std::uint8_t argo_wrem2_stored(const AcRow& row, std::span<const std::uint8_t> b) {
    const auto last = static_cast<std::size_t>(row.checksum_bytes - 1);
    return static_cast<std::uint8_t>((b[last - 1] >> 2) | ((b[last] & 0x03U) << 6));
}

bool checksum_holds(const AcRow& row, std::span<const std::uint8_t> b) {
    if (row.checksum == AcChecksum::ArgoWrem2Sum)  // the last byte holds nothing else
        return argo_wrem2_sum(row, b) == argo_wrem2_stored(row, b) &&
               (b[static_cast<std::size_t>(row.checksum_bytes - 1)] & 0xFCU) == 0;
    if (several_checksums(row)) {
        std::vector<std::uint8_t> copy(b.begin(), b.end());
        return section_checksums(row, copy, false);
    }
    if (row.checksum == AcChecksum::GreeNibblesPerBlock) {
        for (std::size_t at = 0; at + 8 <= b.size(); at += 8)
            if (gree_block_sum(b, at) != b[at + 7])
                return false;
        return true;
    }
    if (row.checksum == AcChecksum::TwoSums) {
        const int first = row.checksum_first;
        return sum_of(b, 0, first - 1) == b[static_cast<std::size_t>(first - 1)] &&
               sum_of(b, first, row.checksum_bytes - 1) ==
                   b[static_cast<std::size_t>(row.checksum_bytes - 1)];
    }
    if (row.checksum == AcChecksum::SamsungSections) {
        for (std::size_t at = 0; at + kSamsungSection <= b.size(); at += kSamsungSection) {
            const auto section = b.subspan(at, kSamsungSection);
            if (samsung_section_sum(section) != samsung_section_stored(section))
                return false;
        }
        return true;
    }
    return checksum_of(row, b) == b[static_cast<std::size_t>(row.checksum_bytes - 1)];
}

void put_checksum(const AcRow& row, std::vector<std::uint8_t>& b) {
    if (row.checksum == AcChecksum::ArgoWrem2Sum) {
        const std::uint8_t sum = argo_wrem2_sum(row, b);
        const auto last = static_cast<std::size_t>(row.checksum_bytes - 1);
        b[last - 1] = static_cast<std::uint8_t>((b[last - 1] & 0x03U) | (sum << 2));
        b[last] = static_cast<std::uint8_t>((b[last] & 0xFCU) | (sum >> 6));
        return;
    }
    if (several_checksums(row)) {
        section_checksums(row, b, true);
        return;
    }
    if (row.checksum == AcChecksum::GreeNibblesPerBlock) {
        for (std::size_t at = 0; at + 8 <= b.size(); at += 8)
            b[at + 7] = gree_block_sum(b, at);
        return;
    }
    if (row.checksum == AcChecksum::TwoSums) {
        const int first = row.checksum_first;
        b[static_cast<std::size_t>(first - 1)] = static_cast<std::uint8_t>(sum_of(b, 0, first - 1));
        b[static_cast<std::size_t>(row.checksum_bytes - 1)] =
            static_cast<std::uint8_t>(sum_of(b, first, row.checksum_bytes - 1));
        return;
    }
    if (row.checksum == AcChecksum::SamsungSections) {
        for (std::size_t at = 0; at + kSamsungSection <= b.size(); at += kSamsungSection) {
            const std::uint8_t sum =
                samsung_section_sum(std::span<const std::uint8_t>(b).subspan(at, kSamsungSection));
            b[at + 1] = static_cast<std::uint8_t>((b[at + 1] & 0x0FU) | (sum & 0x0FU) << 4);
            b[at + 2] = static_cast<std::uint8_t>((b[at + 2] & 0xF0U) | sum >> 4);
        }
        return;
    }
    b[static_cast<std::size_t>(row.checksum_bytes - 1)] = checksum_of(row, b);
}

// Reads `count` bits (mark and space each) from level i on, in receiving
// order, into `out` (bit k of the run in out[k / 8]).
bool read_bits(const AcRow& row, std::span<const double> levels, int& i, int count,
               std::uint8_t* out, bool msb_first, double& dev) {
    const int n = static_cast<int>(levels.size());
    const double middle = (row.zero_space + row.one_space) / 2;
    // Bits told by their mark alone (Truma's spaces are all alike).
    const bool by_mark = row.one_mark > 0 && row.one_space == row.zero_space;
    const double mark_middle = (row.one_mark + row.bit_mark) / 2;
    for (int k = 0; k < count; ++k, i += 2) {
        if (i + 1 >= n)
            return false;
        const double mark = levels[static_cast<std::size_t>(i)];
        const double space = levels[static_cast<std::size_t>(i + 1)];
        const bool one = by_mark ? (mark > mark_middle) == (row.one_mark > row.bit_mark)
                                 : (space > middle) == (row.one_space > row.zero_space);
        if (!level_near(mark, one && row.one_mark > 0 ? row.one_mark : row.bit_mark, dev) ||
            !level_near(space, one ? row.one_space : row.zero_space, dev))
            return false;
        if (one)
            out[k / 8] |= static_cast<std::uint8_t>(1U << (msb_first ? 7 - k % 8 : k % 8));
    }
    return true;
}

constexpr int kMostBytes = 64;

// Whether the signature allows this value for byte `index`.
bool byte_signed(std::span<const AcSignature> signature, int index, std::uint8_t value) {
    return std::all_of(signature.begin(), signature.end(), [&](const AcSignature& s) {
        return s.byte != index || (value & s.mask) == s.value;
    });
}

// The first space of kFrameEndGap or more after the lead at p (the levels'
// count when there is none).
int first_long_space(std::span<const double> levels, int p) {
    const int n = static_cast<int>(levels.size());
    for (int i = p + 3; i < n; i += 2)
        if (levels[static_cast<std::size_t>(i)] >= kFrameEndGap)
            return i;
    return n;
}

// Whether the row's first section ends where a frame at p can: the space
// after its closing mark is the first long space after the lead. Rows whose
// data spaces or first section's end may lie on the other side of
// kFrameEndGap are not judged this way.
bool first_section_fits(const AcRow& row, int p, int n, int long_space) {
    const AcSection& first = row.sections.front();
    if (row.header.mark > 0 || !row.leader.empty())
        return true;  // the lead may sit after the header: not judged this way
    const double end_at_least =
        row.sections.size() == 1 ? std::max(kFrameEndGap, first.gap_min) : first.gap_min;
    if (!first.lead || end_at_least < kFrameEndGap ||
        row.one_space * (1 + kLevelRelative) + kLevelAbsolute >= kFrameEndGap)
        return true;
    const int end = first.open_end ? p + 2 + 16 * first.bytes - 1
                                   : p + 2 + 16 * first.bytes + 2 * first.tail_bits + 1;
    return long_space == std::min(end, n);
}

std::optional<AcFrame> read_row(const AcRow& row, std::span<const double> levels, int p,
                                int long_space) {
    const int n = static_cast<int>(levels.size());
    auto at = [&](int i) { return levels[static_cast<std::size_t>(i)]; };
    if ((p > 0 && at(p - 1) < row.start_gap_min) || !first_section_fits(row, p, n, long_space))
        return std::nullopt;
    double dev = 0;
    int i = p;
    // The header, when present (a lost one leaves the frame readable).
    if (double header_dev = dev; row.header.mark > 0 && i + 1 < n &&
                                 level_near(at(i), row.header.mark, header_dev) &&
                                 lead_near(at(i + 1), row.header.space, header_dev)) {
        dev = header_dev;
        i += 2;
    }
    // The pairs some rows send before their first section (all of them).
    for (const Symbol& pair : row.leader) {
        if (i + 1 >= n || !lead_near(at(i), pair.mark, dev) ||
            !lead_near(at(i + 1), pair.space, dev))
            return std::nullopt;
        i += 2;
    }
    // Most levels start no frame of this row: its first lead tells.
    if (row.sections.front().lead && (i + 1 >= n || !lead_near(at(i), row.lead.mark, dev) ||
                                      !lead_near(at(i + 1), row.lead.space, dev)))
        return std::nullopt;
    std::array<std::uint8_t, kMostBytes> bytes{};
    int count = 0;
    for (std::size_t s = 0; s < row.sections.size(); ++s) {
        const AcSection& section = row.sections[s];
        if (section.lead) {
            const Symbol& lead = section.own_lead.mark > 0 ? section.own_lead : row.lead;
            if (i + 1 >= n || !lead_near(at(i), lead.mark, dev) ||
                !lead_near(at(i + 1), lead.space, dev))
                return std::nullopt;
            i += 2;
        }
        if (count + section.bytes > kMostBytes)
            return std::nullopt;
        // Byte by byte, each checked against the signature as it comes.
        for (int b = 0; b < section.bytes; ++b, ++count) {
            const bool short_byte = s + 1 == row.sections.size() && b + 1 == section.bytes;
            const bool open = section.open_end && b + 1 == section.bytes;
            if (!read_bits(row, levels, i, 8 - (short_byte ? row.short_last : 0) - (open ? 1 : 0),
                           bytes.data() + count, row.msb_first, dev))
                return std::nullopt;
            // The frame's last mark, the silence (a 0 bit's space) after it.
            if (open && (i >= n || !level_near(at(i), row.bit_mark, dev) ||
                         (i + 1 < n && at(i + 1) < kFrameEndGap)))
                return std::nullopt;
            if (!byte_signed(row.signature, count, bytes[static_cast<std::size_t>(count)]))
                return std::nullopt;
        }
        if (section.open_end) {
            i += 1;
            break;
        }
        // The tail bits arrive least significant first.
        std::uint8_t tail[4] = {};
        if (!read_bits(row, levels, i, section.tail_bits, tail, false, dev) ||
            tail[0] != section.tail_value)
            return std::nullopt;
        // The closing mark, then the space to the next section or the end.
        if (i >= n || !(section.end_mark > 0 ? lead_near(at(i), section.end_mark, dev)
                                             : level_near(at(i), row.bit_mark, dev)))
            return std::nullopt;
        const bool last = s + 1 == row.sections.size();
        if (last) {
            if (i + 1 < n && at(i + 1) < std::max(kFrameEndGap, section.gap_min))
                return std::nullopt;
        } else if (i + 1 >= n || at(i + 1) < section.gap_min || at(i + 1) > section.gap_max) {
            return std::nullopt;
        }
        i += last ? 1 : 2;
    }
    const std::span<const std::uint8_t> read(bytes.data(), static_cast<std::size_t>(count));
    if (!matches(row.signature, read))
        return std::nullopt;
    AcFrame frame;
    frame.row = &row;
    frame.bytes.assign(read.begin(), read.end());
    frame.first_level = p;
    frame.level_count = i - p;
    frame.deviation = dev;
    frame.checksum_ok = aircon_checks_pass(row, frame.bytes);
    if (!row.cut_of.empty())
        frame.also.push_back(row.cut_of);
    return frame;
}

// The number a field's bits stand for, before the field's kind is applied.
unsigned field_bits(const AcField& f, std::span<const std::uint8_t> bytes) {
    const auto at = static_cast<std::size_t>(f.byte);
    unsigned word = bytes[at];
    if (f.shift + f.width > 8 && at + 1 < bytes.size())
        word |= static_cast<unsigned>(bytes[at + 1]) << 8;
    return (word >> f.shift) & ((1U << f.width) - 1);
}

bool field_applies(const AcField& f, std::span<const std::uint8_t> bytes) {
    return (f.when_mask == 0 || ((bytes[static_cast<std::size_t>(f.when_byte)] & f.when_mask) ==
                                 f.when_value) != f.when_not) &&
           (f.when2_mask == 0 ||
            (bytes[static_cast<std::size_t>(f.when2_byte)] & f.when2_mask) == f.when2_value);
}

void put_bits(const AcField& f, std::vector<std::uint8_t>& bytes, unsigned value) {
    const unsigned mask = ((1U << f.width) - 1) << f.shift;
    auto& b = bytes[static_cast<std::size_t>(f.byte)];
    b = static_cast<std::uint8_t>((b & ~mask) | ((value << f.shift) & mask));
    // A field that runs on into the next byte.
    if (f.shift + f.width > 8 && static_cast<std::size_t>(f.byte) + 1 < bytes.size()) {
        auto& next = bytes[static_cast<std::size_t>(f.byte) + 1];
        next = static_cast<std::uint8_t>((next & ~(mask >> 8)) |
                                         ((value << f.shift >> 8) & (mask >> 8)));
    }
}

// The first level a row's frame opens with may lie from `low` to `high`: a
// lead (or the first pair before it, or a header), or Daikin's first bit. A
// row that opens with bits is also told by the space after them (level
// `gap_level`).
struct Opening {
    double low = 0;
    double high = 0;
    const AcRow* row = nullptr;
    int gap_level = 0;
    double gap_min = 0;
    double gap_max = 0;
};

struct Table {
    std::vector<AcRow> rows;
    std::vector<Opening> openings;
    std::vector<const AcRow*> with_header;  // rows whose header mark is short
    double bits_high = 0;                   // the longest first bit of the rows that open with bits
    std::vector<Opening> short_openings;    // those a level below kLeadMarkAtLeast may open
};

// The table: the rows above, then each family's block of rows.
const Table& table() {
    static const Table all = [] {
        Table t;
        t.rows.assign(std::begin(kRows), std::end(kRows));
        for (const auto block :
             {aircon_rows_a(), aircon_rows_b(), aircon_rows_c(), aircon_rows_e()})
            t.rows.insert(t.rows.end(), block.begin(), block.end());
        const auto rows_d = aircon_rows_d();
        t.rows.insert(t.rows.end(), rows_d.begin(), rows_d.end());
        for (const AcRow& row : t.rows) {
            if (row.header.mark > 0 && row.header.mark < kLeadMarkAtLeast)
                t.with_header.push_back(&row);
            const bool opens_with_bits = row.leader.empty() && !row.sections.front().lead;
            if (opens_with_bits) {
                const double reach = kLevelRelative * row.bit_mark + kLevelAbsolute;
                const AcSection& bits = row.sections.front();
                t.openings.push_back(Opening{
                    row.bit_mark - reach, std::min(row.bit_mark + reach, kLeadMarkAtLeast - 1),
                    &row, 2 * (bits.bytes * 8 + bits.tail_bits) + 1, bits.gap_min, bits.gap_max});
                continue;
            }
            const double mark = row.leader.empty() ? row.lead.mark : row.leader.front().mark;
            const double reach = kLeadRelative * mark + kLeadAbsolute;
            t.openings.push_back(
                Opening{std::max(mark - reach, kLeadMarkAtLeast), mark + reach, &row});
            if (row.header.mark >= kLeadMarkAtLeast) {
                const double header_reach = kLeadRelative * row.header.mark + kLeadAbsolute;
                t.openings.push_back(
                    Opening{row.header.mark - header_reach, row.header.mark + header_reach, &row});
            }
        }
        for (const Opening& o : t.openings)
            if (o.high < kLeadMarkAtLeast)
                t.bits_high = std::max(t.bits_high, o.high);
        for (const Opening& o : t.openings)
            if (o.low < kLeadMarkAtLeast)
                t.short_openings.push_back(o);
        return t;
    }();
    return all;
}

const std::vector<AcRow>& all_rows() {
    return table().rows;
}

}  // namespace

std::span<const AcRow> aircon_rows() {
    return all_rows();
}

const AcRow* aircon_row(std::string_view name) {
    for (const AcRow& row : all_rows())
        if (row.name == name)
            return &row;
    return nullptr;
}

bool aircon_checks_pass(const AcRow& row, std::span<const std::uint8_t> bytes) {
    if (row.checksum != AcChecksum::None && static_cast<int>(bytes.size()) >= row.checksum_bytes &&
        !checksum_holds(row, bytes))
        return false;
    if (const auto second = second_checksum(row, bytes);
        second && bytes[second->first] != second->second)
        return false;
    for (int k = row.pairs_first; k + 1 < row.pairs_end && k + 1 < static_cast<int>(bytes.size());
         k += 2)
        if (bytes[static_cast<std::size_t>(k + 1)] !=
            static_cast<std::uint8_t>(~bytes[static_cast<std::size_t>(k)]))
            return false;
    std::size_t start = 0;
    for (std::size_t s = 0; s < row.sections.size(); ++s) {
        const auto count = static_cast<std::size_t>(row.sections[s].bytes);
        if (row.sections[s].inverted_copy) {
            const auto before = static_cast<std::size_t>(row.sections[s - 1].bytes);
            for (std::size_t k = 0; k < count && k < before; ++k)
                if (bytes[start + k] != static_cast<std::uint8_t>(~bytes[start - before + k]))
                    return false;
        }
        start += count;
    }
    return true;
}

std::optional<AcFrame> read_aircon_frame(std::span<const double> levels, int p) {
    if (p < 0 || p >= static_cast<int>(levels.size()))
        return std::nullopt;
    const Table& t = table();
    const double first = levels[static_cast<std::size_t>(p)];
    const int long_space = first_long_space(levels, p);
    // Where rows of one timing both read (a Kelvinator message holds a
    // Gree-like frame), the longer frame is the one sent. A frame told by
    // nothing but its checks, and those failing, gives way to one whose checks
    // pass (a Neoclima frame and the mark after it are no Goodweather frame).
    std::optional<AcFrame> best;
    const auto weak = [](const AcFrame& f) { return !f.checksum_ok && f.row->signature.empty(); };
    // A frame whose checksum passes: one without a checksum proves nothing
    // against a longer frame whose checksum fails (a Gree frame with a wrong
    // checksum is no Teco frame and the levels after it).
    const auto checked = [](const AcFrame& f) {
        return f.checksum_ok && f.row->checksum != AcChecksum::None;
    };
    const auto consider = [&](const AcRow& row) {
        auto frame = read_row(row, levels, p, long_space);
        if (!frame)
            return;
        if (!best || (weak(*frame) != weak(*best) && (checked(*frame) || checked(*best))
                          ? !weak(*frame)
                          : frame->level_count > best->level_count)) {
            best = std::move(frame);
            return;
        }
        // Another row reads the same levels, its checks passing (or failing)
        // as well: nothing tells the two apart, so the answer names both.
        if (frame->level_count == best->level_count && frame->checksum_ok == best->checksum_ok &&
            row.name != best->row->name &&
            std::find(best->also.begin(), best->also.end(), row.name) == best->also.end())
            best->also.push_back(row.name);
    };
    if (first < kLeadMarkAtLeast) {
        // A short header (Samsung's) can start a frame here.
        for (const AcRow* row : t.with_header)
            consider(*row);
        // Most frames of other protocols open with a mark between a bit's and
        // a lead's: no row opens there.
        if (first > t.bits_high)
            return best;
    }
    // A frame opens with a lead, or (Daikin's) with a few bits before one;
    // rows that open otherwise are passed over at once.
    // Levels shorter than every lead are tried only against the rows they may open.
    for (const Opening& opening : first < kLeadMarkAtLeast ? t.short_openings : t.openings) {
        if (first < opening.low || first > opening.high)
            continue;
        if (opening.gap_level > 0) {
            const auto gap = static_cast<std::size_t>(p + opening.gap_level);
            // A frame of one section of bits may end with the capture.
            const bool whole = opening.row->sections.size() == 1;
            if (gap >= levels.size()
                    ? !whole || gap > levels.size()
                    : levels[gap] < opening.gap_min || levels[gap] > opening.gap_max)
                continue;
        }
        consider(*opening.row);
    }
    return best;
}

AcState decode_state(const AcRow& row, std::span<const std::uint8_t> bytes) {
    AcState state;
    if (!matches(row.state_when, bytes))
        return state;
    auto given = [&state](std::string_view key) {
        return std::any_of(state.begin(), state.end(),
                           [key](const AcValue& v) { return v.key == key; });
    };
    for (const AcField& f : row.fields) {
        if (f.byte >= static_cast<int>(bytes.size()) || !field_applies(f, bytes))
            continue;
        // A second copy of a value already read is not read again.
        if (f.kind != AcKind::HalfDegree && given(f.key))
            continue;
        const unsigned raw = field_bits(f, bytes);
        switch (f.kind) {
            case AcKind::Flag:
                // A flag of several bits: all set is on, none off, others unknown.
                if (raw == 0 || raw == (1U << f.width) - 1)
                    state.push_back(AcValue{f.key, AcKind::Flag, raw == 0 ? 0.0 : 1.0, {}});
                break;
            case AcKind::FlagClear:
                if (raw == 0 || raw == (1U << f.width) - 1)
                    state.push_back(AcValue{f.key, AcKind::Flag, raw == 0 ? 1.0 : 0.0, {}});
                break;
            case AcKind::Number:
                state.push_back(AcValue{
                    f.key, AcKind::Number, f.offset + f.scale * static_cast<double>(raw), {}});
                break;
            case AcKind::Choice:
                if (raw < f.choices.size() && !f.choices[raw].empty())
                    state.push_back(
                        AcValue{f.key, AcKind::Choice, static_cast<double>(raw), f.choices[raw]});
                break;
            case AcKind::HalfDegree:
                if (raw != 0 && !state.empty() && state.back().key == f.key)
                    state.back().number += 0.5;
                break;
            case AcKind::OnUnlessAll:
                state.push_back(
                    AcValue{f.key, AcKind::Flag, raw == (1U << f.width) - 1 ? 0.0 : 1.0, {}});
                break;
            case AcKind::FlagValues:
                if (raw == f.on_value || raw == f.off_value)
                    state.push_back(
                        AcValue{f.key, AcKind::Flag, raw == f.on_value ? 1.0 : 0.0, {}});
                break;
            case AcKind::Bcd:
                if ((raw & 0x0FU) <= 9 && (raw >> 4) <= 9)
                    state.push_back(AcValue{
                        f.key, AcKind::Number, f.offset + 10.0 * (raw >> 4) + (raw & 0x0FU), {}});
                break;
        }
    }
    return state;
}

std::optional<std::vector<std::uint8_t>> encode_state(const AcRow& row, const AcState& state) {
    std::vector<std::uint8_t> bytes(row.base.begin(), row.base.end());
    for (const AcValue& v : state) {
        bool written = false;
        for (std::size_t k = 0; k < row.fields.size(); ++k) {
            const AcField& f = row.fields[k];
            if (f.key != v.key || f.kind == AcKind::HalfDegree || !field_applies(f, bytes))
                continue;
            const unsigned limit = 1U << f.width;
            double number = v.number;
            // A half degree goes to its own bit, when the row has one.
            const bool half_bit = k + 1 < row.fields.size() &&
                                  row.fields[k + 1].kind == AcKind::HalfDegree &&
                                  row.fields[k + 1].key == f.key;
            if (half_bit) {
                const bool half = number - std::floor(number) == 0.5;
                put_bits(row.fields[k + 1], bytes, half ? 1 : 0);
                number = std::floor(number);
            }
            double raw = 0;
            switch (f.kind) {
                case AcKind::Flag:
                    raw = v.number != 0 ? limit - 1 : 0;
                    break;
                case AcKind::FlagClear:
                    raw = v.number != 0 ? 0 : limit - 1;
                    break;
                case AcKind::Number:
                    raw = (number - f.offset) / f.scale;
                    break;
                case AcKind::Choice: {
                    const auto it = std::find(f.choices.begin(), f.choices.end(), v.choice);
                    if (v.choice.empty() || it == f.choices.end())
                        return std::nullopt;
                    raw = static_cast<double>(it - f.choices.begin());
                    break;
                }
                case AcKind::HalfDegree:
                    break;
                case AcKind::OnUnlessAll: {
                    // Switching on keeps the bits there (a mode) or, from
                    // off, takes the row's usual ones.
                    const unsigned now = field_bits(f, bytes);
                    const unsigned usual = field_bits(f, row.base);
                    raw = v.number == 0 ? limit - 1 : (now == limit - 1 ? usual : now);
                    break;
                }
                case AcKind::FlagValues:
                    raw = v.number != 0 ? f.on_value : f.off_value;
                    break;
                case AcKind::Bcd: {
                    const double n = number - f.offset;
                    raw = n < 0 || n >= 100 || n != std::floor(n)
                              ? -1
                              : std::floor(n / 10) * 16 + std::fmod(n, 10);
                    break;
                }
            }
            if (raw < 0 || raw >= limit || raw != std::floor(raw))
                return std::nullopt;
            put_bits(f, bytes, static_cast<unsigned>(raw));
            // A row may keep a value in two places (Samsung's power in
            // its first and last section): every copy is written.
            written = true;
        }
        if (!written)
            return std::nullopt;
    }
    for (int k = row.pairs_first; k + 1 < row.pairs_end; k += 2)
        bytes[static_cast<std::size_t>(k + 1)] =
            static_cast<std::uint8_t>(~bytes[static_cast<std::size_t>(k)]);
    if (const auto second = second_checksum(row, bytes))
        bytes[second->first] = second->second;
    if (row.checksum != AcChecksum::None)
        put_checksum(row, bytes);
    // Sections that repeat the one before inverted.
    std::size_t start = 0;
    for (std::size_t s = 0; s < row.sections.size(); ++s) {
        const auto count = static_cast<std::size_t>(row.sections[s].bytes);
        if (row.sections[s].inverted_copy)
            for (std::size_t k = 0; k < count; ++k)
                bytes.push_back(static_cast<std::uint8_t>(~bytes[start - count + k]));
        start += count;
    }
    return bytes;
}

std::vector<double> aircon_levels(const AcRow& row, std::span<const std::uint8_t> bytes) {
    std::vector<double> levels;
    auto bit = [&](int one) {
        levels.push_back(one != 0 && row.one_mark > 0 ? row.one_mark : row.bit_mark);
        levels.push_back(one != 0 ? row.one_space : row.zero_space);
    };
    if (row.header.mark > 0) {
        levels.push_back(row.header.mark);
        levels.push_back(row.header.space);
    }
    for (const Symbol& pair : row.leader) {
        levels.push_back(pair.mark);
        levels.push_back(pair.space);
    }
    std::size_t index = 0;
    for (std::size_t s = 0; s < row.sections.size(); ++s) {
        const AcSection& section = row.sections[s];
        if (section.lead) {
            const Symbol& lead = section.own_lead.mark > 0 ? section.own_lead : row.lead;
            levels.push_back(lead.mark);
            levels.push_back(lead.space);
        }
        for (int b = 0; b < section.bytes && index < bytes.size(); ++b, ++index) {
            const bool last = s + 1 == row.sections.size() && b + 1 == section.bytes;
            for (int k = 0; k < 8 - (last ? row.short_last : 0); ++k)
                bit((bytes[index] >> (row.msb_first ? 7 - k : k)) & 1);
        }
        if (section.open_end) {
            levels.pop_back();  // the last bit's space is the silence after the frame
            break;
        }
        for (int k = 0; k < section.tail_bits; ++k)
            bit(static_cast<int>((section.tail_value >> k) & 1U));
        levels.push_back(section.end_mark > 0 ? section.end_mark : row.bit_mark);
        if (s + 1 < row.sections.size())
            levels.push_back((section.gap_min + section.gap_max) / 2);
    }
    return levels;
}

}  // namespace lumivex::protocols
