// Air-conditioner rows: every row's state written, sent, distorted as real
// receivers do and read back; checksums that fail flag the frame; frames of
// other protocols and noise are never claimed.
#include "core/protocols/aircon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/protocols/encode.h"
#include "core/protocols/identify.h"
#include "core/protocols/protocol_table.h"

namespace lumivex::protocols {
namespace {

AcValue flag(std::string_view key, bool on) {
    return AcValue{key, AcKind::Flag, on ? 1.0 : 0.0, {}};
}
AcValue number(std::string_view key, double n) {
    return AcValue{key, AcKind::Number, n, {}};
}
AcValue choice(std::string_view key, std::string_view name) {
    return AcValue{key, AcKind::Choice, 0, name};
}

struct StateCase {
    std::string_view protocol;
    AcState state;
    std::string_view bytes;  // the frame these values give, as identify shows it
};

const StateCase kStates[] = {
    {"Gree",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "auto"), flag("swing", true), flag("light", true)},
     "49 08 20 50 00 40 00 00"},
    {"Gree",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "high"), flag("turbo", true), flag("xfan", true), flag("sleep", true)},
     "B4 0E B0 50 00 40 00 00"},
    {"Midea",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "high"), flag("sleep", false)},
     "A1 98 47 FF FF 00 5E 67 B8 00 00 FF"},
    {"Midea",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "low")},
     "A1 0B 4D FF FF 00 5E F4 B2 00 00 FF"},
    {"TCL112",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "auto"), flag("swing", false)},
     "23 CB 26 01 00 24 03 07 00 00 00 00 00 00"},
    {"TCL112",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 22.5),
      choice("fan", "high"), flag("swing", true), flag("econo", true), flag("turbo", true)},
     "23 CB 26 01 00 A4 41 09 3D 00 00 00 20 00"},
    {"Fujitsu",
     {choice("mode", "heat"), number("temperature_c", 27), choice("fan", "quiet"),
      flag("swing", true), flag("swing_horizontal", false)},
     "14 63 00 10 10 FE 09 30 B0 04 14 00 00 00 20 00"},
    {"Daikin",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 22),
      choice("fan", "quiet"), flag("swing", true), flag("swing_horizontal", false),
      flag("turbo", false), flag("econo", true), flag("comfort", true)},
     "11 DA 27 00 C5 00 10 00 11 DA 27 00 42 00 00 00 11 DA 27 00 00 39 2C 00 BF 00 00 06 60 00 "
     "00 C0 04 00 00"},
    {"Daikin",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "max"), flag("quiet", true), flag("clean", true)},
     "11 DA 27 00 C5 00 00 00 11 DA 27 00 42 00 00 00 11 DA 27 00 00 48 3C 00 70 00 00 06 60 20 "
     "00 C0 00 02 00"},
    {"Daikin2",
     {flag("power", true), choice("mode", "dry"), number("temperature_c", 19), choice("fan", "min"),
      flag("turbo", true), flag("clean", true)},
     "11 DA 27 00 01 00 C0 70 08 0C 80 04 B0 16 24 00 00 BE D0 00 11 DA 27 00 00 29 26 00 30 00 "
     "00 06 60 01 00 C1 80 60 00"},
    {"Daikin216",
     {flag("power", true), choice("mode", "fan"), number("temperature_c", 26),
      choice("fan", "medium"), flag("swing", false), flag("swing_horizontal", true),
      flag("turbo", true)},
     "11 DA 27 F0 00 00 00 00 11 DA 27 00 00 61 34 00 50 0F 00 00 00 01 00 C0 00 00 00"},
    {"Daikin160",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 28),
      choice("fan", "auto")},
     "11 DA 27 F0 0D 00 00 11 DA 27 00 D3 41 11 00 00 24 0A 08 00"},
    {"Daikin176",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 18),
      choice("fan", "min")},
     "11 DA 17 18 04 00 00 11 DA 17 18 00 23 00 20 00 00 12 15 00 20 00"},
    {"Daikin128",
     {choice("mode", "heat"), choice("fan", "quiet"), number("temperature_c", 27),
      flag("power_toggle", true), flag("swing", true), flag("sleep", false), flag("econo", true)},
     "16 98 00 00 00 00 27 0D A1 04 00 00 00 00 00 00"},
    {"Daikin64",
     {choice("mode", "fan"), choice("fan", "high"), number("temperature_c", 30),
      flag("power_toggle", false), flag("swing", false), flag("sleep", true)},
     "16 24 20 07 16 16 30 06"},
    {"Daikin152",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 23),
      choice("fan", "low"), flag("swing", true), flag("quiet", true), flag("econo", false),
      flag("comfort", false)},
     "11 DA 27 00 00 39 2E 00 4F 00 00 00 00 20 00 C5 00 00 00"},
    {"MitsubishiAC",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "high"), flag("swing", true)},
     "23 CB 26 01 00 20 18 08 30 3B 00 00 00 00 00 00 00 00"},
    {"MitsubishiAC",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "auto"), flag("swing", false)},
     "23 CB 26 01 00 00 08 0E 30 00 00 00 00 00 00 00 00 00"},
    {"Mitsubishi136",
     {flag("power", true), choice("mode", "dry"), number("temperature_c", 18),
      choice("fan", "min")},
     "23 CB 26 21 00 40 25 C1 04 00 00 BF DA 3E FB FF FF"},
    {"MitsubishiHeavy88",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 26),
      choice("fan", "max"), flag("clean", true)},
     "AD 51 3C D9 26 20 DF C0 3F 9C 63"},
    {"MitsubishiHeavy152",
     {flag("power", true), choice("mode", "dry"), number("temperature_c", 20), choice("fan", "min"),
      flag("turbo", false), flag("sleep", true), flag("quiet", false)},
     "AD 51 3C E5 1A 0A F5 03 FC 06 F9 00 FF 00 FF 40 BF 80 7F"},
    {"PanasonicAC",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 27),
      choice("fan", "low"), flag("swing", false)},
     "02 20 E0 04 00 00 00 06 02 20 E0 04 00 41 36 80 40 00 00 0E E0 00 00 81 00 00 00"},
    {"PanasonicACShort", {}, "02 20 E0 04 00 00 00 06 02 20 E0 04 00 00 00 00"},
    {"Daikin200", {}, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"Daikin312",
     {},
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00"},
};

// Checksum bytes are left out of the expected text above: they are checked
// by the identifier (a wrong one flags the frame), here only the other bytes.
std::string without_checksum(const AcRow& row, std::string text) {
    // Inverted copies are shown whole.
    if (row.checksum == AcChecksum::InvertedPairs || row.checksum == AcChecksum::InvertedHalves)
        return text;
    if (row.checksum == AcChecksum::GreeNibbles || row.checksum == AcChecksum::DaikinNibbles)
        text[21] = '0';  // byte 7's high nibble
    if (row.checksum == AcChecksum::DaikinNibbles && text.size() > 3 * 15)
        text.replace(3 * 15, 2, "00");
    if (row.checksum == AcChecksum::SectionSums) {
        std::size_t end = 0;
        for (const AcSection& section : row.sections) {
            end += static_cast<std::size_t>(section.bytes);
            if (section.bytes >= 2)
                text.replace(3 * (end - 1), 2, "00");
        }
        return text;
    } else if (row.checksum != AcChecksum::None && row.checksum != AcChecksum::DaikinNibbles) {
        const std::size_t at = 3 * static_cast<std::size_t>(row.checksum_bytes - 1);
        text.replace(at, 2, "00");
    }
    // Midea's inverted copy repeats the checksum inverted.
    if (row.name == "Midea")
        text.replace(3 * 11, 2, "FF");
    return text;
}

std::vector<double> scaled(std::vector<double> l, double f) {
    for (double& d : l)
        d *= f;
    return l;
}
std::vector<double> stretched(std::vector<double> l, double by) {
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i] = std::max(20.0, l[i] + (i % 2 == 0 ? by : -by));
    return l;
}
std::vector<double> quantised(std::vector<double> l, double step) {
    for (double& d : l)
        d = std::max(step, std::round(d / step) * step);
    return l;
}
std::vector<double> jittered(std::vector<double> l, double fraction) {
    std::uint32_t seed = 777;
    for (double& d : l) {
        seed = seed * 1664525U + 1013904223U;
        d *= 1 + fraction * ((seed >> 8) / 8388608.0 - 1);
    }
    return l;
}

struct Distortion {
    const char* name;
    std::function<std::vector<double>(std::vector<double>)> apply;
};

// The edges of what the identifier tolerates: the whole signal 10 % off,
// marks stretched or shortened by 200 us, jitter, sampling.
const Distortion kDistortions[] = {
    {"nominal", [](std::vector<double> l) { return l; }},
    {"10% slow", [](std::vector<double> l) { return scaled(l, 1.1); }},
    {"10% fast", [](std::vector<double> l) { return scaled(l, 0.9); }},
    {"marks stretched 200 us", [](std::vector<double> l) { return stretched(l, 200); }},
    {"marks shortened 150 us", [](std::vector<double> l) { return stretched(l, -150); }},
    {"3% jitter", [](std::vector<double> l) { return jittered(l, 0.03); }},
    {"sampled at 10 kHz, 5% slow",
     [](std::vector<double> l) { return quantised(scaled(l, 1.05), 100); }},
};

const AcValue* find(const AcState& state, std::string_view key) {
    for (const AcValue& v : state)
        if (v.key == key)
            return &v;
    return nullptr;
}

TEST(AirConditioner, StateToFrameToIdentifyRoundTrips) {
    for (const StateCase& c : kStates) {
        const AcRow* row = aircon_row(c.protocol);
        ASSERT_NE(row, nullptr) << c.protocol;
        const auto bytes = encode_state(*row, c.state);
        ASSERT_TRUE(bytes.has_value()) << c.protocol;
        const std::vector<double> levels = aircon_levels(*row, *bytes);
        for (const Distortion& d : kDistortions) {
            const Identification found = identify(d.apply(levels));
            ASSERT_EQ(found.frames.size(), 1u) << c.protocol << ", " << d.name;
            const IdentifiedFrame& f = found.frames.front();
            EXPECT_EQ(f.protocol, c.protocol) << d.name;
            EXPECT_FALSE(f.checksum_wrong) << c.protocol << ", " << d.name;
            EXPECT_EQ(f.first_level, 0);
            EXPECT_EQ(f.level_count, static_cast<int>(levels.size()))
                << c.protocol << ", " << d.name;
            EXPECT_EQ(without_checksum(*row, bytes_text(f)), c.bytes)
                << c.protocol << ", " << d.name;
            for (const AcValue& want : c.state) {
                const AcValue* got = find(f.state, want.key);
                ASSERT_NE(got, nullptr) << c.protocol << ", " << want.key;
                if (want.kind == AcKind::Choice) {
                    EXPECT_EQ(got->choice, want.choice) << c.protocol << ", " << want.key;
                } else {
                    EXPECT_EQ(got->number, want.number) << c.protocol << ", " << want.key;
                }
            }
            if (std::string_view(d.name) == "nominal") {
                EXPECT_LT(f.deviation_percent, 1.0) << c.protocol;
            }
        }
    }
}

std::vector<std::uint8_t> parse_bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size() + 1; i += 3)
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

constexpr std::string_view kDaikin280 =
    "11 DA 27 00 C5 00 00 D7 11 DA 27 00 42 00 00 54 11 DA 27 00 00 49 1E 00 B0 00 00 06 60 00 00 "
    "C0 00 00 4F";
constexpr std::string_view kDaikin2Frame =
    "11 DA 27 00 01 00 C0 70 08 0C 80 04 B0 16 24 00 00 BE D0 53 11 DA 27 00 00 08 00 00 A0 00 00 "
    "06 60 00 00 C1 80 60 C1";

// Frames as real remotes sent them (a Gree YAPOF, a Black & Decker portable
// of the TCL112 kind, a COTech portable of Midea's), and each with one bit
// changed.
TEST(AirConditioner, ChecksumsOfRealFrames) {
    const struct {
        std::string_view protocol;
        std::string_view bytes;
        std::size_t checked;  // a byte the checksum covers (Fujitsu's starts at byte 7)
        std::uint8_t bit;     // and a bit of it (Gree's covers low nibbles of bytes 0-3)
    } frames[] = {
        {"Gree", "7B 09 20 50 10 40 00 30", 1, 0x01},
        {"TCL112", "23 CB 26 01 00 24 03 09 00 00 00 00 C8 0D", 1, 0x10},
        {"Midea", "A1 98 40 FF FF 46 5E 67 BF 00 00 B9", 1, 0x10},
        {"Fujitsu", "14 63 00 10 10 FE 09 30 60 01 00 00 00 00 20 4F", 8, 0x10},
        // Daikin's usual frames as their remotes' documented reset state
        // gives them (a sum closing every section), a bit changed in the
        // first section and in the last.
        {"Daikin", kDaikin280, 4, 0x01},
        {"Daikin", kDaikin280, 22, 0x02},
        {"Daikin2", kDaikin2Frame, 13, 0x04},
        {"Daikin2", kDaikin2Frame, 26, 0x04},
        {"Daikin216",
         "11 DA 27 F0 00 00 00 02 11 DA 27 00 00 00 00 00 00 00 00 00 00 00 00 C0 00 00 D2", 3,
         0x01},
        {"Daikin160", "11 DA 27 F0 0D 00 0F 11 DA 27 00 D3 30 11 00 00 1E 0A 08 56", 16, 0x02},
        {"Daikin176", "11 DA 17 18 04 00 1E 11 DA 17 18 00 73 00 20 00 00 00 16 00 20 E3", 4, 0x01},
        {"Daikin152", "11 DA 27 00 00 00 00 00 00 00 00 00 00 00 00 C5 00 00 D7", 6, 0x02},
        // Nibble sums: Daikin64's documented known-good frame, Daikin128's reset state.
        {"Daikin64", "16 42 20 07 16 16 16 7C", 3, 0x01},
        {"Daikin128", "16 00 00 00 00 00 00 B4 A1 00 00 00 00 00 00 0B", 2, 0x01},
        {"Daikin128", "16 00 00 00 00 00 00 B4 A1 00 00 00 00 00 00 0B", 9, 0x10},
        // Mitsubishi Electric's documented known-good frame; the 136-bit
        // reset state (bytes 5-10, then inverted); Mitsubishi Heavy's reset
        // states (byte pairs).
        {"MitsubishiAC", "23 CB 26 01 00 20 08 06 30 45 67 00 00 00 00 00 00 1F", 9, 0x02},
        {"Mitsubishi136", "23 CB 26 21 00 40 C2 C7 04 00 00 BF 3D 38 FB FF FF", 6, 0x10},
        {"MitsubishiHeavy88", "AD 51 3C D9 26 00 FF 00 FF 00 FF", 9, 0x10},
        // Panasonic's documented known-good state, 0xF4 + the sum of the
        // other bytes closing it.
        {"PanasonicAC",
         "02 20 E0 04 00 00 00 06 02 20 E0 04 00 00 00 80 00 00 00 0E E0 00 00 81 00 00 F5", 15,
         0x01},
        {"MitsubishiHeavy152", "AD 51 3C E5 1A 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 80 7F", 13,
         0x04},
    };
    for (const auto& f : frames) {
        const AcRow* row = aircon_row(f.protocol);
        ASSERT_NE(row, nullptr);
        auto bytes = parse_bytes(f.bytes);
        EXPECT_TRUE(aircon_checks_pass(*row, bytes)) << f.protocol;
        auto changed = bytes;
        changed[f.checked] ^= f.bit;
        EXPECT_FALSE(aircon_checks_pass(*row, changed)) << f.protocol;
        changed = bytes;
        changed.back() ^= 0x10;
        EXPECT_FALSE(aircon_checks_pass(*row, changed)) << f.protocol;
    }
}

// A frame whose checksum fails keeps its name, flagged, with no state; it is
// never read as a good frame.
TEST(AirConditioner, AFailedChecksumFlagsTheFrame) {
    const struct {
        std::string_view protocol;
        int byte;  // the byte whose bits are flipped
        std::uint8_t bits;
    } cases[] = {{"Gree", 1, 0x01},
                 {"Gree", 7, 0x10},
                 {"TCL112", 7, 0x10},
                 {"TCL112", 13, 0x01},
                 {"Midea", 1, 0x10},
                 {"Midea", 8, 0x01},
                 {"Fujitsu", 9, 0x02},
                 {"Fujitsu", 15, 0x80},
                 // Each section's own sum: a bit in the first, in a checksum
                 // byte, in the last.
                 {"Daikin", 4, 0x01},
                 {"Daikin", 15, 0x80},
                 {"Daikin", 30, 0x02},
                 {"Daikin2", 9, 0x01},
                 {"Daikin2", 38, 0x01},
                 {"Daikin216", 14, 0x02},
                 {"Daikin160", 3, 0x01},
                 {"Daikin160", 16, 0x02},
                 {"Daikin176", 12, 0x01},
                 {"Daikin152", 6, 0x02},
                 {"Daikin200", 3, 0x01},
                 {"Daikin200", 20, 0x01},
                 {"Daikin312", 30, 0x01},
                 {"Daikin128", 7, 0x40},
                 {"Daikin128", 12, 0x01},
                 {"Daikin64", 6, 0x01},
                 {"Daikin64", 7, 0x80},
                 {"MitsubishiAC", 9, 0x01},
                 {"MitsubishiAC", 17, 0x80},
                 {"Mitsubishi136", 6, 0x10},
                 {"Mitsubishi136", 14, 0x01},
                 {"MitsubishiHeavy88", 7, 0x20},
                 {"MitsubishiHeavy88", 10, 0x01},
                 {"MitsubishiHeavy152", 15, 0x40},
                 {"MitsubishiHeavy152", 8, 0x01},
                 {"PanasonicAC", 14, 0x02},
                 {"PanasonicAC", 26, 0x01},
                 {"PanasonicACShort", 13, 0x01}};
    for (const auto& c : cases) {
        const AcRow* row = aircon_row(c.protocol);
        ASSERT_NE(row, nullptr);
        // 25 degrees where the row has a temperature (Daikin200 and
        // Daikin312 carry no state we read).
        const bool has_temperature =
            std::any_of(row->fields.begin(), row->fields.end(),
                        [](const AcField& f) { return f.key == "temperature_c"; });
        auto bytes =
            encode_state(*row, has_temperature ? AcState{number("temperature_c", 25)} : AcState{});
        ASSERT_TRUE(bytes.has_value()) << c.protocol;
        (*bytes)[static_cast<std::size_t>(c.byte)] ^= c.bits;
        const Identification found = identify(aircon_levels(*row, *bytes));
        ASSERT_EQ(found.frames.size(), 1u) << c.protocol << " byte " << c.byte;
        EXPECT_EQ(found.frames[0].protocol, c.protocol);
        EXPECT_TRUE(found.frames[0].checksum_wrong) << c.protocol << " byte " << c.byte;
        EXPECT_TRUE(found.frames[0].state.empty()) << c.protocol << " byte " << c.byte;
    }
}

TEST(AirConditioner, StatesThatNoFrameCarries) {
    const AcRow* gree = aircon_row("Gree");
    const AcRow* midea = aircon_row("Midea");
    ASSERT_NE(gree, nullptr);
    ASSERT_NE(midea, nullptr);
    EXPECT_FALSE(encode_state(*gree, {number("temperature_c", 15)}).has_value());
    EXPECT_FALSE(encode_state(*gree, {number("temperature_c", 32)}).has_value());
    EXPECT_FALSE(encode_state(*gree, {number("temperature_c", 24.5)}).has_value());
    EXPECT_FALSE(encode_state(*gree, {choice("mode", "boost")}).has_value());
    EXPECT_FALSE(encode_state(*gree, {flag("econo", true)}).has_value());  // Gree has none
    EXPECT_FALSE(encode_state(*midea, {number("temperature_c", 16)}).has_value());
    EXPECT_TRUE(encode_state(*midea, {number("temperature_c", 17)}).has_value());
}

// Where each long level a row is told by lies in its frame, with its
// nominal length: the pairs before the first section, then the first lead
// (after Daikin's few bits and their space).
std::vector<std::pair<std::size_t, double>> lead_levels(const AcRow& row) {
    std::vector<std::pair<std::size_t, double>> out;
    std::size_t at = 0;
    for (const Symbol& pair : row.leader) {
        out.emplace_back(at++, pair.mark);
        out.emplace_back(at++, pair.space);
    }
    for (const AcSection& section : row.sections) {
        if (section.lead) {
            out.emplace_back(at, row.lead.mark);
            out.emplace_back(at + 1, row.lead.space);
            break;
        }
        at += static_cast<std::size_t>(section.bytes * 16 + section.tail_bits * 2 + 2);
    }
    return out;
}

// A lead 15 % and 250 us off is still the row's; 25 % off on levels this long
// and 50 % off are not (the windows docs/protocols.md states).
TEST(AirConditioner, LeadWindows) {
    for (const AcRow& row : aircon_rows()) {
        const auto bytes = encode_state(row, {});
        ASSERT_TRUE(bytes.has_value()) << row.name;
        const std::vector<double> levels = aircon_levels(row, *bytes);
        for (const auto& [level, nominal] : lead_levels(row)) {
            for (double off : {0.14 * nominal + 240, -(0.14 * nominal + 240), 0.5 * nominal,
                               -0.5 * nominal, 0.25 * nominal + 300}) {
                auto l = levels;
                l[level] += off;
                const Identification found = identify(l);
                bool named = false;
                for (const IdentifiedFrame& f : found.frames)
                    named = named || f.protocol == row.name;
                const bool inside = std::abs(off) <= 0.15 * nominal + 250;
                // A lead mark cut short is read (a receiver settling) for
                // other rows of 32 bits or more, never for these.
                EXPECT_EQ(named, inside) << row.name << " level " << level << " off " << off;
            }
        }
    }
}

// Frames of every other protocol and noise are not claimed by an
// air-conditioner row; frames of these timings with another layout neither.
TEST(AirConditioner, NeverNamed) {
    auto is_aircon = [](const Identification& found) {
        for (const IdentifiedFrame& f : found.frames)
            if (aircon_row(f.protocol) != nullptr)
                return true;
        return false;
    };
    // Every protocol row's frame (fields small enough for every row).
    int encoded = 0;
    for (const ProtocolRow& row : protocol_rows()) {
        FieldValues fields;
        fields.set(kAddress, row.name == "Coolix" ? 0xB2 : 0x01);
        fields.set(kCommand, 0x01);
        const auto levels = encode_protocol(row.name, fields);
        if (!levels.ok())
            continue;
        ++encoded;
        EXPECT_FALSE(is_aircon(identify(*levels))) << row.name;
    }
    EXPECT_GT(encoded, 40);
    // Noise: levels of random lengths, and random bits behind each row's lead.
    std::uint32_t seed = 99;
    auto next = [&seed](int range) {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int k = 0; k < 300; ++k) {
        std::vector<double> noise;
        for (int i = 0; i < 40 + next(300); ++i)
            noise.push_back(100 + next(5000));
        EXPECT_FALSE(is_aircon(identify(noise))) << k;
    }
    for (const AcRow& row : aircon_rows()) {
        for (int k = 0; k < 100; ++k) {
            std::vector<std::uint8_t> bytes;
            for (const AcSection& s : row.sections)
                for (int b = 0; b < s.bytes; ++b)
                    bytes.push_back(static_cast<std::uint8_t>(next(256)));
            std::vector<double> levels = aircon_levels(row, bytes);
            const Identification found = identify(levels);
            // Random bytes without the row's signature (TCL112, Midea) are
            // not the row's; with it (always for Gree, which has none) their
            // checksum is checked.
            bool signed_bytes = true;
            for (const AcSignature& sig : row.signature)
                signed_bytes = signed_bytes &&
                               (bytes[static_cast<std::size_t>(sig.byte)] & sig.mask) == sig.value;
            for (const IdentifiedFrame& f : found.frames) {
                EXPECT_TRUE(f.protocol != row.name || signed_bytes) << row.name << " " << k;
                if (f.protocol == row.name) {
                    EXPECT_EQ(f.checksum_wrong, !aircon_checks_pass(row, bytes)) << row.name;
                }
            }
        }
    }
    // The right bytes in a frame of another shape: Gree without its
    // connector bits, TCL112 two bits short, Midea with its copy cut off.
    const AcRow* gree = aircon_row("Gree");
    auto g = aircon_levels(*gree, *encode_state(*gree, {}));
    g.erase(g.begin() + 2 + 64, g.begin() + 2 + 70);
    EXPECT_FALSE(is_aircon(identify(g)));
    const AcRow* tcl = aircon_row("TCL112");
    auto t = aircon_levels(*tcl, *encode_state(*tcl, {}));
    t.erase(t.end() - 5, t.end() - 1);
    EXPECT_FALSE(is_aircon(identify(t)));
    const AcRow* midea = aircon_row("Midea");
    auto m = aircon_levels(*midea, *encode_state(*midea, {}));
    m.resize(2 + 96 + 1);
    EXPECT_FALSE(is_aircon(identify(m)));
    // Daikin's three sections without the five bits before them (its last
    // two sections are 8 + 19 bytes like Daikin216's, 11 DA 27 00 42 where
    // that one has 11 DA 27 F0); Daikin152 with four bits; Daikin64 without
    // its closing 4.6 ms mark; Daikin160 with a byte more (nor Daikin176's).
    const auto levels_of = [](std::string_view name) {
        const AcRow* row = aircon_row(name);
        return aircon_levels(*row, *encode_state(*row, {}));
    };
    // Panasonic's frame with Daikin216's 29 ms between its sections (the
    // same timing, 10 ms there), and Daikin216's with Panasonic's 10 ms.
    auto p = levels_of("PanasonicAC");
    p[2 + 128 + 1] = 29650;
    EXPECT_FALSE(is_aircon(identify(p)));
    auto d216 = levels_of("Daikin216");
    d216[2 + 128 + 1] = 10000;
    EXPECT_FALSE(is_aircon(identify(d216)));
    auto d = levels_of("Daikin");
    d.erase(d.begin(), d.begin() + 12);
    EXPECT_FALSE(is_aircon(identify(d)));
    auto d152 = levels_of("Daikin152");
    d152.erase(d152.begin(), d152.begin() + 2);
    EXPECT_FALSE(is_aircon(identify(d152)));
    auto d64 = levels_of("Daikin64");
    d64.resize(d64.size() - 2);
    EXPECT_FALSE(is_aircon(identify(d64)));
    auto d160 = levels_of("Daikin160");
    const std::vector<double> last_byte(d160.end() - 17, d160.end() - 1);
    d160.insert(d160.end() - 1, last_byte.begin(), last_byte.end());
    EXPECT_FALSE(is_aircon(identify(d160)));
    // MitsubishiAC, MitsubishiHeavy152 and PanasonicAC a byte short.
    for (std::string_view name : {"MitsubishiAC", "MitsubishiHeavy152", "PanasonicAC"}) {
        auto cut = levels_of(name);
        cut.erase(cut.end() - 17, cut.end() - 1);
        EXPECT_FALSE(is_aircon(identify(cut))) << name;
    }
}

// Remotes send the frame twice: the second is a repeat of the first.
TEST(AirConditioner, TheSameFrameAgainIsARepeat) {
    const AcRow* tcl = aircon_row("TCL112");
    const auto levels = aircon_levels(*tcl, *encode_state(*tcl, {number("temperature_c", 20)}));
    std::vector<double> twice = levels;
    twice.push_back(40000);
    twice.insert(twice.end(), levels.begin(), levels.end());
    const Identification found = identify(twice);
    ASSERT_EQ(found.frames.size(), 2u);
    EXPECT_FALSE(found.frames[0].repeat);
    EXPECT_TRUE(found.frames[1].repeat);
    EXPECT_EQ(found.frames[1].first_level, static_cast<int>(levels.size()) + 1);
}

}  // namespace
}  // namespace lumivex::protocols
