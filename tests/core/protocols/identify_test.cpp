// Every protocol row round trip: encode a frame, distort it the way real
// receivers do, and identify it again. Then the cases that must not be named:
// failed checks, cut frames, noise.
#include "core/protocols/identify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/protocols/encode.h"
#include "core/protocols/protocol_table.h"

namespace lumivex::protocols {
namespace {

struct FieldInit {
    Field field;
    std::uint32_t value;
};

FieldValues make_fields(const std::vector<FieldInit>& init) {
    FieldValues f;
    for (const FieldInit& i : init)
        f.set(i.field, i.value);
    return f;
}

std::vector<double> encoded(std::string_view protocol, const FieldValues& fields) {
    auto levels = encode_protocol(protocol, fields);
    EXPECT_TRUE(levels.ok()) << protocol << ": " << (levels.ok() ? "" : describe(levels.failure()));
    return levels.ok() ? *levels : std::vector<double>{};
}

struct Case {
    std::string_view protocol;
    std::vector<FieldInit> fields;
    double stretch;  // the mark stretch the protocol's shortest levels allow
    // Codes whose symbols lie 136 or 167 us apart: only 2 % off and no
    // 10 kHz sampling leave them readable.
    bool fine_steps = false;
};

// One row of each protocol (and the names a row's checks choose).
const Case kCases[] = {
    {"NEC", {{kAddress, 0x04}, {kCommand, 0x08}}, 200},
    {"NECext", {{kAddress, 0x7984}, {kCommand, 0xED12}}, 200},
    {"NEC42", {{kAddress, 0x1ABC}, {kCommand, 0x5A}}, 200},
    {"NEC42ext", {{kAddress, 0x2345678}, {kCommand, 0x1234}}, 200},
    {"Samsung32", {{kAddress, 0x07}, {kCommand, 0x02}}, 200},
    {"Samsung36", {{kAddress, 0x0400}, {kSubdevice, 0x0E}, {kCommand, 0x9C}}, 200},
    {"Samsung48", {{kAddress, 0x0707}, {kCommand, 0x1F}, {kExtension, 0xE0}}, 200},
    // Coolix's first byte 0xB2, then the 16 bits of its code (0xB21FC8).
    {"Coolix", {{kAddress, 0xB2}, {kCommand, 0x1FC8}}, 200},
    {"JVC", {{kAddress, 0x03}, {kCommand, 0x17}}, 200},
    {"Proton", {{kAddress, 0x15}, {kCommand, 0x16}}, 200},
    {"Kaseikyo", {{kAddress, 0x01200280}, {kCommand, 0x320}}, 200},
    {"Panasonic_Old", {{kAddress, 0x02}, {kCommand, 0x0A}}, 200},
    {"RCA", {{kAddress, 0x0F}, {kCommand, 0x54}}, 200},
    {"Bose", {{kCommand, 0x5B}}, 200},
    {"Denon", {{kAddress, 0x02}, {kCommand, 0xC5}}, 150},
    {"Sharp", {{kAddress, 0x01}, {kCommand, 0x2D}}, 150},
    {"Thomson", {{kAddress, 0x05}, {kToggle, 1}, {kCommand, 0x33}}, 200},
    {"RECS80", {{kAddress, 0x05}, {kToggle, 0}, {kCommand, 0x1E}}, 100},
    {"Pace MSS", {{kAddress, 1}, {kToggle, 1}, {kCommand, 0x42}}, 200},
    {"FDC", {{kAddress, 0x3F}, {kCommand, 0x6E}}, 120},
    {"Telefunken", {{kCommand, 0x42E0}}, 200},
    {"SIRC", {{kAddress, 0x01}, {kCommand, 0x15}}, 200},
    {"SIRC15", {{kAddress, 0x97}, {kCommand, 0x24}}, 200},
    {"SIRC20", {{kAddress, 0x1A3A}, {kCommand, 0x39}}, 200},
    {"GXB", {{kAddress, 0x0A}, {kCommand, 0x11}}, 200},
    {"F12", {{kAddress, 0x06}, {kSubdevice, 0}, {kCommand, 0x41}}, 200},
    {"DirecTV", {{kAddress, 0x0C}, {kCommand, 0x21}}, 200},
    {"XMP", {{kAddress, 0x3E}, {kSubdevice, 0x1}}, 60, true},
    {"Nokia32", {{kAddress, 0x21}, {kSubdevice, 0xA0}, {kCommand, 0x38}}, 50, true},
    {"RC-MM", {{kAddress, 0x0E}, {kSubdevice, 0x00}, {kCommand, 0x0C}}, 50, true},
    {"RC5", {{kAddress, 0x05}, {kToggle, 1}, {kCommand, 0x35}}, 200},
    {"RC5X", {{kAddress, 0x10}, {kToggle, 0}, {kCommand, 0x4C}}, 200},
    {"RC6", {{kAddress, 0x04}, {kToggle, 1}, {kCommand, 0x0C}}, 150},
    {"RC6-6-20", {{kAddress, 0x00}, {kToggle, 0}, {kCommand, 0x123}}, 150},
    {"MCE", {{kAddress, 0x04}, {kSubdevice, 0x0F}, {kToggle, 1}, {kCommand, 0x0D}}, 150},
    {"Blaupunkt", {{kAddress, 0x01}, {kCommand, 0x11}}, 200},
    {"NRC17", {{kAddress, 0x4A}, {kCommand, 0x01}}, 200},
    {"NRC16", {{kAddress, 0x01}, {kCommand, 0x02}}, 200},
    {"IR60", {{kCommand, 0x22}}, 200},
    {"Grundig16-30", {{kAddress, 0x7F}, {kToggle, 0}, {kCommand, 0x16}}, 150},
    {"Bang Olu", {{kCommand, 0x0192}}, 100},
    {"Emerson", {{kAddress, 0x28}, {kCommand, 0x04}}, 200},
    {"Matsushita", {{kAddress, 0x013}, {kCommand, 0xFED}}, 200},
    {"Vincent", {{kAddress, 0x100F}, {kCommand, 0x70}}, 200},
    {"RCCAR", {{kAddress, 0x3}, {kCommand, 0x4F1}}, 200},
    {"Pentax", {{kCommand, 0x21}}, 200},
    {"Nikon", {{kCommand, 0x1}}, 200},
    {"Akai", {{kAddress, 0x2}, {kCommand, 0x34}}, 100},
    // Both long spaces: command bit 6 a 1, bits 4 and 3 both 0.
    {"Kathrein", {{kAddress, 0x8}, {kCommand, 0x61}}, 100},
    {"S100", {{kAddress, 0x12}, {kToggle, 1}, {kCommand, 0x57}}, 200},
    {"PCTV", {{kAddress, 0x60}, {kCommand, 0x3A}}, 200},
    {"Siemens", {{kAddress, 0x1B1}, {kCommand, 0x0B}}, 100},
    // The long start bit's space lengthens the lead's; command bit 8 a 1 runs
    // the start bit's mark into the next.
    {"RCII", {{kCommand, 0x1A0}}, 200},
    {"A1TVBox", {{kAddress, 0xE5}, {kCommand, 0x02}}, 50},
    {"Merlin", {{kAddress, 0x21}, {kCommand, 0x11E}}, 50},
    {"Ortek", {{kAddress, 0xA}, {kToggle, kOrtekFirstFrame}, {kCommand, 0x2E}}, 200},
    {"LG", {{kAddress, 0x04}, {kCommand, 0x10EF}}, 200},
    {"LG2", {{kAddress, 0x20}, {kCommand, 0x0A3C}}, 200},
    {"Midea24", {{kAddress, 0x80}, {kCommand, 0xC0}, {kExtension, 0xC0}}, 200},
    {"Sunfire", {{kAddress, 0x9}, {kCommand, 0x5C}}, 200},
    {"GICable", {{kAddress, 0x3}, {kCommand, 0xA7}}, 200},
    {"Logitech", {{kAddress, 0x6}, {kCommand, 0x3B}}, 150},
    {"Doshisha", {{kAddress, 1}, {kCommand, 0x52}}, 150},
    {"InterVideo RC-201", {{kCommand, 0x2D}}, 100},
    {"Whynter", {{kCommand, 0x87654321}}, 200},
    {"Metz", {{kAddress, 0x5}, {kToggle, 1}, {kCommand, 0x2C}}, 200},
    {"Zepeal", {{kCommand, 0x82}}, 200},
    {"Dishplayer", {{kAddress, 0x2}, {kSubdevice, 0x11}, {kCommand, 0x2A}}, 200},
    {"LEGO", {{kAddress, 0x2}, {kToggle, 1}, {kExtension, 0}, {kCommand, 0x4B}}, 50},
    {"Dish", {{kAddress, 0x01}, {kSubdevice, 0x00}, {kCommand, 0x1C}}, 200},
    {"RECS80EXT", {{kAddress, 0xB}, {kToggle, 1}, {kCommand, 0x27}}, 100},
    {"Xiaomi", {{kAddress, 0xA7}, {kCommand, 0x3C}}, 100, true},
    {"Toto", {{kCommand, 0x1F0E}}, 200},
    {"MilesTag2", {{kAddress, 0x45}, {kCommand, 0x2A}}, 200},
    {"GI4DTV", {{kAddress, 0x2}, {kCommand, 0x2B}}, 200},
    {"X10", {{kCommand, 0x13}}, 200},
    {"Somfy", {{kAddress, 0x5}, {kCommand, 0x2}}, 100},
    {"MagiQuest", {{kAddress, 0x23A1C402}, {kCommand, 0x0217}}, 100},
    {"RC6-6-24", {{kAddress, 0x12}, {kToggle, 1}, {kSubdevice, 0x34}, {kCommand, 0x56}}, 150},
    {"RC6-6-28", {{kAddress, 0x80}, {kToggle, 0}, {kSubdevice, 0xABC}, {kCommand, 0x0C}}, 150},
};

// What real receivers do to a signal.
struct Distortion {
    const char* name;
    std::function<std::vector<double>(std::vector<double>, double stretch)> apply;
    bool coarse = false;  // beyond what codes of fine steps can carry
};

std::vector<double> scaled(std::vector<double> levels, double factor) {
    for (double& d : levels)
        d *= factor;
    return levels;
}
std::vector<double> stretched(std::vector<double> levels, double by) {
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = std::max(20.0, levels[i] + (i % 2 == 0 ? by : -by));
    return levels;
}
std::vector<double> quantised(std::vector<double> levels, double step) {
    for (double& d : levels)
        d = std::max(step, std::round(d / step) * step);
    return levels;
}
std::vector<double> jittered(std::vector<double> levels, double fraction) {
    std::uint32_t seed = 12345;
    for (double& d : levels) {
        seed = seed * 1664525U + 1013904223U;
        d *= 1 + fraction * ((seed >> 8) / 8388608.0 - 1);  // within +-fraction
    }
    return levels;
}

const Distortion kDistortions[] = {
    {"nominal", [](std::vector<double> l, double) { return l; }},
    {"10% slow", [](std::vector<double> l, double) { return scaled(l, 1.1); }, true},
    {"10% fast", [](std::vector<double> l, double) { return scaled(l, 0.9); }, true},
    {"2% slow", [](std::vector<double> l, double) { return scaled(l, 1.02); }},
    {"2% fast", [](std::vector<double> l, double) { return scaled(l, 0.98); }},
    {"marks stretched", [](std::vector<double> l, double s) { return stretched(l, s); }},
    {"marks shortened", [](std::vector<double> l, double s) { return stretched(l, -s); }},
    {"3% jitter", [](std::vector<double> l, double) { return jittered(l, 0.03); }},
    {"sampled at 20 kHz", [](std::vector<double> l, double) { return quantised(l, 50); }},
    {"sampled at 10 kHz, 5% slow, stretched",
     [](std::vector<double> l, double s) {
         return quantised(stretched(scaled(l, 1.05), s / 2), 100);
     },
     true},
};

class EveryProtocol : public testing::TestWithParam<Case> {};

TEST_P(EveryProtocol, SurvivesWhatReceiversDoToIt) {
    const Case& c = GetParam();
    const FieldValues fields = make_fields(c.fields);
    const std::vector<double> levels = encoded(c.protocol, fields);
    ASSERT_FALSE(levels.empty());
    for (const Distortion& d : kDistortions) {
        // Bang & Olufsen's units are 3 ms: 100 us steps are no distortion for it.
        if ((c.protocol == "Bang Olu" && std::string_view(d.name).starts_with("sampled at 10")) ||
            (c.fine_steps && d.coarse))
            continue;
        const Identification found = identify(d.apply(levels, c.stretch));
        ASSERT_EQ(found.frames.size(), 1u) << c.protocol << ", " << d.name;
        const IdentifiedFrame& frame = found.frames.front();
        EXPECT_EQ(frame.protocol, c.protocol) << d.name;
        for (const FieldInit& f : c.fields)
            EXPECT_EQ(frame.fields.value[f.field], f.value)
                << c.protocol << ", " << d.name << ", " << field_name(f.field);
        EXPECT_EQ(frame.first_level, 0);
        EXPECT_EQ(frame.level_count, static_cast<int>(levels.size())) << d.name;
        if (std::string_view(d.name) == "nominal") {
            EXPECT_LT(frame.deviation_percent, 1.0) << c.protocol;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryProtocol, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char ch : info.param.protocol)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

std::vector<double> join(std::initializer_list<std::vector<double>> frames, double gap) {
    std::vector<double> out;
    for (const auto& f : frames) {
        if (!out.empty())
            out.push_back(gap);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

TEST(Identify, KeyAndItsRepeatFrames) {
    const auto nec = encoded("NEC", make_fields({{kAddress, 0x04}, {kCommand, 0x08}}));
    const std::vector<double> repeat{9000, 2250, 560};
    const Identification found = identify(join({nec, repeat, repeat}, 40000));
    ASSERT_EQ(found.frames.size(), 3u);
    EXPECT_FALSE(found.frames[0].repeat);
    for (int k : {1, 2}) {
        EXPECT_TRUE(found.frames[k].repeat);
        EXPECT_EQ(found.frames[k].protocol, "NEC");
        EXPECT_EQ(found.frames[k].command(), 0x08u);
    }
    EXPECT_EQ(found.frames[1].first_level, static_cast<int>(nec.size()) + 1);
}

TEST(Identify, SonysThreeCopiesAreOneKey) {
    const auto sirc = encoded("SIRC", make_fields({{kAddress, 1}, {kCommand, 0x15}}));
    const Identification found = identify(join({sirc, sirc, sirc}, 25000));
    ASSERT_EQ(found.frames.size(), 3u);
    EXPECT_FALSE(found.frames[0].repeat);
    EXPECT_TRUE(found.frames[1].repeat && found.frames[2].repeat);
}

TEST(Identify, SharpsInvertedTwinGivesTheSameCommand) {
    const auto first = encoded("Sharp", make_fields({{kAddress, 0x01}, {kCommand, 0x2D}}));
    // The twin: command and the two last bits inverted.
    std::vector<double> twin = first;
    const int command_pairs_start = 5;
    for (int bit = command_pairs_start; bit < 15; ++bit) {
        double& space = twin[static_cast<std::size_t>(2 * bit + 1)];
        space = space > 1000 ? 792 : 1848;
    }
    const Identification found = identify(join({first, twin}, 40000));
    ASSERT_EQ(found.frames.size(), 2u);
    EXPECT_EQ(found.frames[1].protocol, "Sharp");
    EXPECT_TRUE(found.frames[1].repeat);
    EXPECT_EQ(found.frames[1].command(), 0x2Du);
}

TEST(Identify, AFrameAfterGarbageAndGarbageAfterAFrame) {
    const auto rc5 = encoded("RC5", make_fields({{kAddress, 5}, {kToggle, 0}, {kCommand, 0x35}}));
    const std::vector<double> garbage{300, 700, 1200, 150, 90, 2600, 400};
    const Identification found = identify(join({garbage, rc5, garbage}, 30000));
    ASSERT_EQ(found.frames.size(), 1u);
    EXPECT_EQ(found.frames[0].protocol, "RC5");
    EXPECT_EQ(found.frames[0].first_level, static_cast<int>(garbage.size()) + 1);
    ASSERT_NE(found.key_frame(), nullptr);
    EXPECT_EQ(found.key_frame()->command(), 0x35u);
}

TEST(Identify, StartFramesDoNotNameTheKey) {
    // Blaupunkt sends ten 1-bits before the key's frame.
    const std::vector<double> start{528, 2640, 528, 528, 528, 528, 528, 528, 528, 528, 528,
                                    528, 528,  528, 528, 528, 528, 528, 528, 528, 528};
    const auto key = encoded("Blaupunkt", make_fields({{kAddress, 0}, {kCommand, 2}}));
    const Identification found = identify(join({start, key}, 20000));
    ASSERT_EQ(found.frames.size(), 2u);
    EXPECT_TRUE(found.frames[0].preamble);
    ASSERT_NE(found.key_frame(), nullptr);
    EXPECT_EQ(found.key_frame()->command(), 2u);
}

// XMP sends the device frame (fourth nibble 15), then the command frame,
// whose fourth nibble is the subdevice's low nibble, 15 or not.
TEST(Identify, XmpCommandFrameFollowsItsDeviceFrame) {
    for (std::uint32_t low : {0x1U, 0xFU}) {
        const auto device = encoded(
            "XMP",
            make_fields({{kAddress, 0x47}, {kSubdevice, 1}, {kExtension, 0x0F44 | low << 12}}));
        const auto command = encoded(
            "XMP",
            make_fields({{kAddress, 0x00}, {kSubdevice, 1}, {kExtension, 0x8027 | low << 8}}));
        const Identification found = identify(join({device, command}, 13000));
        ASSERT_EQ(found.frames.size(), 2u) << low;
        EXPECT_TRUE(found.frames[0].preamble);
        const IdentifiedFrame* key = found.key_frame();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->address(), 0x47u);
        EXPECT_EQ(key->command(), 0x27u);
        EXPECT_EQ(key->fields.value[kToggle], 8u);
    }
}

TEST(Identify, PioneersTwoPartCodeNamesItsSecondFrame) {
    auto lead_85 = [](std::vector<double> l) {
        l[0] = 8500;
        return l;
    };
    const auto prefix = lead_85(encoded("NEC", make_fields({{kAddress, 0xA5}, {kCommand, 0x5A}})));
    const auto key = lead_85(encoded("NEC", make_fields({{kAddress, 0xAF}, {kCommand, 0x28}})));
    const Identification found = identify(join({prefix, key}, 25800));
    ASSERT_EQ(found.frames.size(), 2u);
    EXPECT_EQ(found.frames[0].protocol, "Pioneer");
    ASSERT_NE(found.key_frame(), nullptr);
    EXPECT_EQ(found.key_frame()->address(), 0xAFu);
    // The prefix sent twice before the key, 35 ms apart.
    const Identification twice = identify(join({prefix, prefix, key}, 35000));
    ASSERT_EQ(twice.frames.size(), 3u);
    ASSERT_NE(twice.key_frame(), nullptr);
    EXPECT_EQ(twice.key_frame()->address(), 0xAFu);
    EXPECT_EQ(twice.key_frame()->command(), 0x28u);
    // The same frames 40 ms apart with a 9 ms lead stay NEC, both keys.
    const auto nec_prefix = encoded("NEC", make_fields({{kAddress, 0xA5}, {kCommand, 0x5A}}));
    const auto nec_key = encoded("NEC", make_fields({{kAddress, 0xAF}, {kCommand, 0x28}}));
    const Identification nec = identify(join({nec_prefix, nec_key}, 40000));
    ASSERT_EQ(nec.frames.size(), 2u);
    EXPECT_EQ(nec.key_frame()->protocol, "NEC");
    EXPECT_EQ(nec.key_frame()->address(), 0xA5u);
}

// A check field decides between rows of one timing, or rejects the frame.
TEST(Identify, CheckFieldsDecide) {
    // NEC's inverted command byte broken: the extended reading, not NEC.
    auto nec = encoded("NECext", make_fields({{kAddress, 0xFB04}, {kCommand, 0x1234}}));
    EXPECT_EQ(identify(nec).frames.at(0).protocol, "NECext");
    EXPECT_EQ(identify(nec).frames.at(0).address(), 0xFB04u);

    // Kaseikyo with one data bit flipped: the parity byte no longer agrees.
    auto kaseikyo = encoded("Kaseikyo", make_fields({{kAddress, 0x00200280}, {kCommand, 0x320}}));
    const std::size_t data_bit_space = 2 + 2 * 30 + 1;
    kaseikyo[data_bit_space] = kaseikyo[data_bit_space] > 800 ? 432 : 1296;
    EXPECT_TRUE(identify(kaseikyo).frames.empty());

    // DirecTV with a wrong checksum.
    auto directv = encoded("DirecTV", make_fields({{kAddress, 0x0C}, {kCommand, 0x21}}));
    directv[directv.size() - 2] = directv[directv.size() - 2] > 900 ? 600 : 1200;
    EXPECT_TRUE(identify(directv).frames.empty());

    // XMP with one nibble of the device frame changed: the nibbles no longer
    // add up to a multiple of 16.
    auto xmp =
        encoded("XMP", make_fields({{kAddress, 0x47}, {kSubdevice, 1}, {kExtension, 0x1F44}}));
    EXPECT_EQ(identify(xmp).frames.size(), 1u);
    xmp[xmp.size() - 2] += 137;
    EXPECT_TRUE(identify(xmp).frames.empty());

    // Ortek (0, address 0xA, type 3, command 0x0F, parity, 0, 1, 0) written
    // here half by half: with the parity bit that agrees, then the other.
    for (int parity : {1, 0}) {
        const std::vector<int> bits{0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, parity, 0, 1, 0};
        std::vector<double> ortek{2000, 500};
        for (int bit : bits)
            for (bool mark : {bit == 1, bit == 0}) {
                if ((ortek.size() % 2 == 0) == mark)
                    ortek.push_back(500);
                else
                    ortek.back() += 500;
            }
        const Identification found = identify(ortek);
        EXPECT_EQ(found.frames.size(), parity == 1 ? 1u : 0u) << parity;
        if (parity == 1 && !found.frames.empty()) {
            EXPECT_EQ(found.frames[0].command(), 0x0Fu);
        }
    }

    // Samsung32 whose address is not sent twice: NEC's extended frame behind
    // Samsung's lead.
    auto samsung = encoded("NECext", make_fields({{kAddress, 0x3000}, {kCommand, 0xE41B}}));
    samsung[0] = 4500;
    const Identification s = identify(samsung);
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(s.frames[0].protocol, "NECext");
    EXPECT_EQ(s.frames[0].address(), 0x3000u);
}

// Ortek sends a key as a first frame (type 3), then frames of types 1 and
// 2: one key, and the later frames repeat it.
TEST(Identify, OrteksLaterFramesRepeatTheFirst) {
    std::vector<std::vector<double>> frames;
    for (std::uint32_t type : {3U, 1U, 2U})
        frames.push_back(
            encoded("Ortek", make_fields({{kAddress, 0xA}, {kToggle, type}, {kCommand, 0x2E}})));
    const Identification found = identify(join({frames[0], frames[1], frames[2]}, 48000));
    ASSERT_EQ(found.frames.size(), 3u);
    EXPECT_FALSE(found.frames[0].repeat);
    EXPECT_TRUE(found.frames[1].repeat && found.frames[2].repeat);
    for (const IdentifiedFrame& f : found.frames)
        EXPECT_EQ(f.command(), 0x2Eu);
}

// Kathrein's long space stands for a 1 in the command's second bit and for a
// 0 in its fourth; anywhere else it is no bit.
TEST(Identify, KathreinsLongSpaceOnlyWhereItBelongs) {
    struct KathreinCase {
        std::uint32_t command;
        std::uint32_t symbols;  // two bits a command bit, most significant first
    };
    for (const KathreinCase& k :
         {KathreinCase{0x40, 0b01'00'00'10'00'00'00}, KathreinCase{0x61, 0b01'10'00'10'00'00'01},
          KathreinCase{0x05, 0b00'00'00'00'01'00'01}, KathreinCase{0x44, 0b01'00'00'00'01'00'00}}) {
        EXPECT_EQ(kathrein_symbols(k.command, 7), k.symbols) << k.command;
        EXPECT_EQ(kathrein_bits(k.symbols, 7), k.command) << k.command;
    }
    EXPECT_FALSE(kathrein_bits(0b10'00'00'00'00'00'00, 7).has_value());  // first bit
    EXPECT_FALSE(kathrein_bits(0b00'00'00'00'00'00'11, 7).has_value());  // the trailer's symbol
    EXPECT_FALSE(kathrein_bits(0b00'10'00'00, 4).has_value());           // in the address
}

// Akai has no lead and no check: its frames name a capture only when no
// other row finds one there.
TEST(Identify, AWeakRowGivesWayToAnyOtherFrame) {
    const auto akai = encoded("Akai", make_fields({{kAddress, 2}, {kCommand, 0x34}}));
    const auto rc5 = encoded("RC5", make_fields({{kAddress, 5}, {kToggle, 0}, {kCommand, 0x35}}));
    const Identification alone = identify(join({akai, akai}, 12000));
    ASSERT_EQ(alone.frames.size(), 2u);
    EXPECT_EQ(alone.frames[0].protocol, "Akai");
    const Identification mixed = identify(join({akai, rc5}, 12000));
    ASSERT_EQ(mixed.frames.size(), 1u);
    EXPECT_EQ(mixed.frames[0].protocol, "RC5");
}

// A long pulse-distance frame of no row: an air conditioner's.
std::vector<double> air_conditioner_frame(const std::vector<std::uint8_t>& bytes) {
    std::vector<double> levels{3100, 1600};
    for (std::uint8_t byte : bytes)
        for (int b = 0; b < 8; ++b) {
            levels.push_back(420);
            levels.push_back(((byte >> b) & 1) != 0 ? 1250 : 430);
        }
    levels.push_back(420);
    return levels;
}

TEST(Identify, LongUnnamedPulseDistanceFramesGiveTheirBytes) {
    const std::vector<std::uint8_t> bytes{0x23, 0xCB, 0x26, 0x01, 0x00, 0x24, 0x03, 0x0B, 0x38};
    const Identification found = identify(jittered(air_conditioner_frame(bytes), 0.03));
    ASSERT_EQ(found.frames.size(), 1u);
    EXPECT_EQ(found.frames[0].protocol, "PulseDistance");
    EXPECT_EQ(found.frames[0].bits, 72);
    EXPECT_EQ(found.frames[0].bytes, bytes);
    EXPECT_FALSE(found.frames[0].command().has_value());

    // 48 bits: too short to be told from a damaged frame of a named protocol.
    EXPECT_TRUE(
        identify(air_conditioner_frame({0x23, 0xCB, 0x26, 0x01, 0x00, 0x24})).frames.empty());
    // Spaces of three lengths are no pulse-distance code.
    auto three = air_conditioner_frame(bytes);
    three[3] = 800;
    EXPECT_TRUE(identify(three).frames.empty());
    // Beside a named frame the unnamed one is left out.
    const auto nec = encoded("NEC", make_fields({{kAddress, 0x04}, {kCommand, 0x08}}));
    const Identification both = identify(join({air_conditioner_frame(bytes), nec}, 40000));
    ASSERT_EQ(both.frames.size(), 1u);
    EXPECT_EQ(both.frames[0].protocol, "NEC");
}

TEST(Identify, CutFramesStayUnknown) {
    for (std::string_view name : {"NEC", "RC5", "RC6", "Kaseikyo", "SIRC15", "Kathrein", "PCTV"}) {
        const Case* c = nullptr;
        for (const Case& k : kCases)
            if (k.protocol == name)
                c = &k;
        ASSERT_NE(c, nullptr);
        const auto full = encoded(name, make_fields(c->fields));
        for (std::size_t keep : {full.size() - 3, full.size() / 2 + 1}) {
            const std::vector<double> cut(full.begin(), full.begin() + static_cast<long>(keep));
            EXPECT_TRUE(identify(cut).frames.empty()) << name << " cut to " << keep;
        }
    }
}

TEST(Identify, NoiseStaysUnknown) {
    std::uint32_t seed = 99;
    auto next = [&seed](double low, double high) {
        seed = seed * 1664525U + 1013904223U;
        return low + (high - low) * ((seed >> 8) / 16777216.0);
    };
    int named = 0;
    for (int capture = 0; capture < 500; ++capture) {
        std::vector<double> levels(static_cast<std::size_t>(next(10, 140)));
        for (double& d : levels)
            d = next(100, 5000);
        named += identify(levels).frames.empty() ? 0 : 1;
    }
    EXPECT_EQ(named, 0);
    EXPECT_TRUE(identify(std::vector<double>{}).frames.empty());
    EXPECT_TRUE(identify(std::vector<double>{9000}).frames.empty());
}

const Case& case_of(std::string_view name) {
    for (const Case& k : kCases)
        if (k.protocol == name)
            return k;
    ADD_FAILURE() << "no case " << name;
    return kCases[0];
}

std::vector<double> encoded_case(std::string_view name) {
    return encoded(name, make_fields(case_of(name).fields));
}

bool names(const Identification& found, std::string_view protocol) {
    return std::any_of(found.frames.begin(), found.frames.end(),
                       [&](const IdentifiedFrame& f) { return f.protocol == protocol; });
}

// The lead window docs/protocols.md states: 15 % and 250 us either way; only
// a mark cut short (a receiver settling) before 32 bits or more, with its
// space inside the window.
bool lead_within_stated_window(double nominal, double actual) {
    return std::abs(actual - nominal) <= 0.15 * nominal + 250;
}

TEST(Identify, ALeadOutsideItsWindowIsNotThatProtocol) {
    int refused = 0;
    for (const Case& c : kCases) {
        std::vector<const ProtocolRow*> rows;  // every lead a frame of that name may have
        for (const ProtocolRow& r : protocol_rows())
            if (r.name == c.protocol && r.lead.mark > 0 && r.coding == Coding::Pairs)
                rows.push_back(&r);
        if (rows.empty())
            continue;
        const auto levels = encoded(c.protocol, make_fields(c.fields));
        for (const double factor : {0.5, 0.75, 0.85, 1.15, 1.25, 1.5, 2.0}) {
            for (const bool mark_only : {false, true}) {
                auto off = levels;
                off[0] *= factor;
                if (!mark_only)
                    off[1] *= factor;
                bool within = false, cut_short = false;
                for (const ProtocolRow* r : rows) {
                    const bool space = lead_within_stated_window(r->lead.space, off[1]);
                    within = within || (space && lead_within_stated_window(r->lead.mark, off[0]));
                    cut_short = cut_short || (space && r->bits >= 32 && off[0] < r->lead.mark);
                }
                const bool named = names(identify(off), c.protocol);
                const std::string what = std::string(c.protocol) + ": lead " +
                                         std::to_string(off[0]) + " + " + std::to_string(off[1]);
                if (within) {
                    EXPECT_TRUE(named) << what;
                } else if (!cut_short) {  // a cut mark may also be another row's lead
                    EXPECT_FALSE(named) << what;
                }
                refused += within || cut_short ? 0 : 1;
            }
        }
        // 15 % off is within the window of every lead.
        auto slow = levels;
        slow[0] *= 1.15;
        slow[1] *= 1.15;
        EXPECT_TRUE(names(identify(slow), c.protocol)) << c.protocol;
    }
    EXPECT_GT(refused, 100);
}

// A frame without a lead of its own starts after a gap, never right after a
// data space of another frame.
TEST(Identify, FramesWithoutALeadStartOnlyAfterAGap) {
    for (std::string_view name : {"Thomson", "Denon", "Sharp", "F12", "RC5", "Telefunken", "Dish",
                                  "Metz", "LEGO", "Whynter", "RECS80EXT"}) {
        const auto frame = encoded_case(name);
        // An unknown frame: a long lead, then pairs whose last space is 4.5 ms.
        const std::vector<double> foreign{8900, 4450, 510, 2210, 510, 4500};
        std::vector<double> glued = foreign;
        glued.insert(glued.end(), frame.begin(), frame.end());
        EXPECT_FALSE(names(identify(glued), name)) << name << " glued to a data space";
        // The same frame after a gap of its own is found.
        std::vector<double> apart = foreign;
        apart.back() = 40000;
        apart.insert(apart.end(), frame.begin(), frame.end());
        EXPECT_TRUE(names(identify(apart), name)) << name << " after a gap";
    }
}

TEST(Identify, AGlitchAfterAFrameDoesNotLoseIt) {
    struct Glitch {
        std::string_view protocol;
        double after;  // the space between the frame's last mark and the glitch
    };
    for (const Glitch& g : {Glitch{"NEC", 2500}, Glitch{"SIRC", 2100}, Glitch{"Thomson", 5000},
                            Glitch{"Kaseikyo", 3000}, Glitch{"Samsung32", 2600}}) {
        auto levels = encoded_case(g.protocol);
        const auto frame_levels = static_cast<int>(levels.size());
        levels.insert(levels.end(), {g.after, 300, 60000});
        levels.insert(levels.end(), {300});  // and a lone mark at the end
        const Identification found = identify(levels);
        ASSERT_FALSE(found.frames.empty()) << g.protocol;
        EXPECT_EQ(found.frames[0].protocol, g.protocol);
        EXPECT_EQ(found.frames[0].level_count, frame_levels) << g.protocol;
    }
    // A mark that long after the frame is no glitch but the next frame's
    // start: with no gap between, a frame of a fixed length is not found.
    auto nec = encoded_case("NEC");
    nec.insert(nec.end(), {1690, 560, 1690, 560});
    EXPECT_FALSE(names(identify(nec), "NEC"));
}

TEST(Identify, CoolixIsToldFromSamsung48ByItsBytes) {
    const auto coolix = encoded_case("Coolix");
    const Identification found = identify(coolix);
    ASSERT_EQ(found.frames.size(), 1u);
    EXPECT_EQ(found.frames[0].protocol, "Coolix");
    EXPECT_EQ(found.frames[0].address(), 0xB2u);
    EXPECT_EQ(found.frames[0].command(), 0x1FC8u);
    EXPECT_FALSE(found.frames[0].fields.has(kExtension));
    // Every byte followed by its inverse, but a first byte without Coolix's
    // prefix: Samsung48's address.
    const auto other = encoded(
        "Samsung48", make_fields({{kAddress, 0xCC33}, {kCommand, 0x1F}, {kExtension, 0xE0}}));
    const Identification samsung = identify(other);
    ASSERT_EQ(samsung.frames.size(), 1u);
    EXPECT_EQ(samsung.frames[0].protocol, "Samsung48");
    // A Coolix frame whose third byte is not followed by its inverse is
    // neither (nor is it a damaged Samsung48).
    auto broken = coolix;
    broken[2 + 2 * 47 + 1] = broken[2 + 2 * 47 + 1] > 1000 ? 560 : 1690;
    EXPECT_TRUE(identify(broken).frames.empty());
    EXPECT_FALSE(encode_protocol("Coolix", make_fields({{kAddress, 0x32}, {kCommand, 1}})).ok());
}

// Frames no row may claim.
TEST(Identify, NeverNamed) {
    const auto nec = encoded_case("NEC");
    auto doubled_lead = nec;
    doubled_lead[0] *= 2;
    doubled_lead[1] *= 2;
    auto long_mark_lead = nec;
    long_mark_lead[0] *= 1.5;
    // NEC's bits without a lead, right after another frame's data space.
    std::vector<double> no_lead{8900, 4450, 510, 2210};
    no_lead.insert(no_lead.end(), nec.begin() + 2, nec.end());
    // An unknown frame followed by a repeat code: the repeat has no key.
    std::vector<double> orphan = air_conditioner_frame({0x23, 0xCB, 0x26, 0x01, 0x00, 0x24});
    orphan.insert(orphan.end(), {40000, 9000, 2250, 560});
    // A Samsung32 frame cut after 20 bits and a mark: the length of
    // IrpTransmogrifier's Samsung20, which has no check of its own.
    const auto samsung = encoded_case("Samsung32");
    std::vector<double> samsung_cut(samsung.begin(), samsung.begin() + 2 + 2 * 20 + 1);
    const struct {
        const char* what;
        std::vector<double> levels;
    } kNever[] = {
        {"NEC with its lead twice as long", doubled_lead},
        {"NEC with its lead mark 50 % long", long_mark_lead},
        {"NEC's bits after a data space", no_lead},
        {"a repeat code after an unknown frame", orphan},
        {"Samsung32 cut after 20 bits", samsung_cut},
    };
    for (const auto& n : kNever) {
        const Identification found = identify(n.levels);
        EXPECT_TRUE(found.frames.empty())
            << n.what << ": " << (found.frames.empty() ? "" : found.frames[0].protocol);
    }
    // A repeat code alone is still NEC's.
    EXPECT_TRUE(names(identify(std::vector<double>{9000, 2250, 560}), "NEC"));
}

// A frame whose check fails is not the protocol's (nor any other's): one
// level of a good frame changed to the other symbol's duration.
TEST(Identify, ABrokenCheckIsNoFrame) {
    struct Broken {
        std::string_view protocol;
        std::size_t level;  // the level changed
        double one, other;  // the two durations it may have: it is given the other one
    };
    // Levels: lead mark and space first (Whynter: its 0 bit and the lead).
    const Broken kBroken[] = {
        {"LG", 2 + 2 * 27 + 1, 550, 1600},                // the sum's last bit
        {"LG2", 2 + 2 * 10 + 1, 550, 1600},               // a command bit
        {"GICable", 2 + 2 * 0 + 1, 2205, 4410},           // a function bit
        {"LEGO", 2 + 2 * 15 + 1, 263, 553},               // the check's last bit
        {"Xiaomi", 2 + 2 * 9 + 1, 1160, 1450},            // the check's last two bits
        {"Midea24", 2 + 2 * 47 + 1, 560, 1680},           // the last inverted byte
        {"Metz", 2 + 2 * 18 + 1, 940, 1640},              // the inverted command
        {"Sunfire", 2 + 2 * 23, 560, 1680},               // the inverted command (a mark)
        {"Logitech", 2 + 2 * 5 + 1, 508, 1016},           // the inverted device
        {"Doshisha", 2 + 2 * 2 + 1, 452, 1310},           // the fixed bits
        {"Zepeal", 2 + 2 * 1, 420, 1300},                 // the fixed first byte (a mark)
        {"InterVideo RC-201", 2 + 2 * 16 + 1, 300, 900},  // the fixed last bits
        {"Toto", 2 + 2 * 38 + 1, 516, 1634},              // the check byte
        {"GI4DTV", 2 + 2 * 9 + 1, 992, 2976},             // a check bit
        {"X10", 2 + 2 * 9, 1130, 3955},                   // the inverted function (a mark)
        {"Somfy", 2 + 2 * 5, 308, 669},                   // a check bit (a mark)
        {"MagiQuest", 2 * 3, 280, 580},                   // the eight 0 bits (a mark)
    };
    for (const Broken& b : kBroken) {
        auto levels = encoded_case(b.protocol);
        ASSERT_LT(b.level, levels.size()) << b.protocol;
        ASSERT_TRUE(levels[b.level] == b.one || levels[b.level] == b.other) << b.protocol;
        levels[b.level] = levels[b.level] == b.one ? b.other : b.one;
        const Identification found = identify(levels);
        EXPECT_TRUE(found.frames.empty())
            << b.protocol << ": " << (found.frames.empty() ? "" : found.frames[0].protocol);
    }
}

// LG, G.I. Cable and Midea24 repeat a key with NEC's repeat frame.
TEST(Identify, RepeatCodesCarryTheKeyBeforeThem) {
    for (std::string_view name : {"LG", "GICable", "Midea24"}) {
        const auto key = encoded_case(name);
        const std::vector<double> repeat{8800, 2200, 520};
        const Identification found = identify(join({key, repeat, repeat}, 40000));
        ASSERT_EQ(found.frames.size(), 3u) << name;
        for (int k : {1, 2}) {
            EXPECT_TRUE(found.frames[k].repeat) << name;
            EXPECT_EQ(found.frames[k].protocol, name);
            EXPECT_EQ(found.frames[k].command(), found.frames[0].command()) << name;
        }
    }
}

// MilesTag2 sends shots (14 bits, first bit 0) and messages (24 bits, first
// bit 1, closing byte 0xE8): written here bit by bit in SIRC's timing.
TEST(Identify, MilesTag2MessagesAndShots) {
    auto frame = [](std::uint32_t value, int bits) {
        std::vector<double> levels{2400, 600};
        for (int b = bits - 1; b >= 0; --b)
            levels.insert(levels.end(), {((value >> b) & 1U) != 0 ? 1200.0 : 600.0, 600});
        levels.pop_back();  // the last space is the gap
        return levels;
    };
    const Identification message = identify(frame(0x8312E8, 24));  // id 3, data 0x12
    ASSERT_EQ(message.frames.size(), 1u);
    EXPECT_EQ(message.frames[0].protocol, "MilesTag2");
    EXPECT_EQ(message.frames[0].address(), 0x03u);
    EXPECT_EQ(message.frames[0].command(), 0x12u);
    // Another closing byte, or a 14-bit frame whose first bit is 1: neither.
    EXPECT_TRUE(identify(frame(0x8312E9, 24)).frames.empty());
    EXPECT_TRUE(identify(frame(0x2000 | 0x45 << 6 | 0x2A, 14)).frames.empty());
}

// G.I. 4DTV sends two of the device's three bits; the third is found from
// the check, so units 4 to 7 are read back too.
TEST(Identify, Gi4dtvUnitsFromTheCheck) {
    for (std::uint32_t unit = 0; unit < 8; ++unit) {
        const auto levels = encoded("GI4DTV", make_fields({{kAddress, unit}, {kCommand, 0x15}}));
        const Identification found = identify(levels);
        ASSERT_EQ(found.frames.size(), 1u) << unit;
        EXPECT_EQ(found.frames[0].address(), unit);
        EXPECT_EQ(found.frames[0].command(), 0x15u);
    }
    EXPECT_FALSE(encode_protocol("GI4DTV", make_fields({{kAddress, 8}, {kCommand, 1}})).ok());
}

// Rows whose frames another row could also read: the one whose timing fits.
TEST(Identify, RowsOfLikeTimingAreToldApart) {
    // G.I. Cable with every bit 0: all spaces 2.2 ms, which JVC's window
    // would take for 1-bits.
    const auto zero = encoded("GICable", make_fields({{kAddress, 0}, {kCommand, 0}}));
    const Identification gi = identify(zero);
    ASSERT_EQ(gi.frames.size(), 1u);
    EXPECT_EQ(gi.frames[0].protocol, "GICable");
    // LG2's frame with an air conditioner's first byte is LG's air conditioner.
    const auto ac = encoded("LG2", make_fields({{kAddress, 0x88}, {kCommand, 0x0A3C}}));
    const Identification lgac = identify(ac);
    ASSERT_EQ(lgac.frames.size(), 1u);
    EXPECT_EQ(lgac.frames[0].protocol, "LGAC2");
    // A NEC frame is never LG (32 bits, not 28), a Kaseikyo frame never
    // Doshisha (48 bits, not 40).
    EXPECT_EQ(identify(encoded_case("NEC")).frames.at(0).protocol, "NEC");
    EXPECT_EQ(identify(encoded_case("Kaseikyo")).frames.at(0).protocol, "Kaseikyo");
}

TEST(Encode, RefusesWhatNoFrameCanCarry) {
    const auto unknown = encode_protocol("Morse", make_fields({{kAddress, 1}, {kCommand, 1}}));
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(describe(unknown.failure()), "no protocol is called \"Morse\"");
    const auto missing = encode_protocol("NEC", make_fields({{kAddress, 1}}));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(describe(missing.failure()), "NEC needs the field command");
    const auto wide = encode_protocol("SIRC", make_fields({{kAddress, 32}, {kCommand, 1}}));
    ASSERT_FALSE(wide.ok());
    EXPECT_EQ(describe(wide.failure()), "the field address does not fit SIRC");
    EXPECT_FALSE(encode_protocol("RC5X", make_fields({{kAddress, 1}, {kCommand, 12}})).ok());
    EXPECT_FALSE(encode_protocol("Kathrein", make_fields({{kAddress, 16}, {kCommand, 1}})).ok());
    EXPECT_FALSE(encode_protocol("RCCAR", make_fields({{kAddress, 1}, {kCommand, 0x800}})).ok());
}

}  // namespace
}  // namespace lumivex::protocols
