/*
 * Checks the readers and writers listed in the format table, both on text they must refuse and on
 * text that must survive a write and a read. Malformed inputs go through find_format and each
 * entry's read, and each must report an error code, a line and a key. format_entries drives the
 * round trip and the refusal of signals that carry only protocol fields. The remaining tests check
 * single formats: Pronto raw and protocol forms, Flipper parsed signals with and without a
 * ProtocolEncoder, lircd parametric and raw remotes, and the C and Arduino snippets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/formats/code_snippet.h"
#include "core/formats/flipper.h"
#include "core/formats/format_table.h"
#include "core/formats/lircd.h"
#include "core/formats/pronto.h"

namespace lumivex {
namespace {

using Code = FormatError::Code;

// Gives eight durations of an NEC-style start; passing std::nullopt as the carrier yields a signal
// whose carrier is unknown.
Signal nec_like(std::string name, std::optional<double> carrier = 38000.0) {
    Signal s;
    s.name = std::move(name);
    s.carrier_hz = carrier;
    s.durations_us = {9000, 4500, 560, 560, 560, 1690, 560, 40000};
    return s;
}

// Malformed input: the format, the text, the error code and the line it names.
struct BadCase {
    const char* format;
    const char* text;
    Code code;
    int line;
    // Holds the signal name read before the error, a keyword such as lircd's flags or header, or
    // "channel N" for csv. It is empty when no name is known yet, as in the truncated JSON case.
    const char* key;
};

class FormatsRefuse : public testing::TestWithParam<BadCase> {};

// Each case is read with default options and must fail with exactly the listed code, line and key.
TEST_P(FormatsRefuse, NamesTheLineAndKey) {
    const BadCase& c = GetParam();
    const FormatEntry* entry = find_format(c.format);
    ASSERT_NE(entry, nullptr);
    auto read = entry->read(c.text, {});
    ASSERT_FALSE(read.ok()) << c.format << ": " << c.text;
    EXPECT_EQ(read.failure().code, c.code) << describe(read.failure());
    EXPECT_EQ(read.failure().line, c.line) << describe(read.failure());
    EXPECT_EQ(read.failure().key, c.key) << describe(read.failure());
}

// In the Pronto CountMismatch case, the header announces 0002 burst pairs, which needs four words
// after the header, but only three follow.
INSTANTIATE_TEST_SUITE_P(
    Malformed, FormatsRefuse,
    testing::Values(
        BadCase{"pronto", "0000 006D 0001 0000\n0010 00zz\n", Code::BadHex, 2, ""},
        BadCase{"pronto", "# name: A\n0000 006D 0002 0000 0010 0010 0010\n", Code::CountMismatch, 2,
                "A"},
        BadCase{"pronto", "0000 0000 0001 0000 0010 0010\n", Code::BadHeader, 1, ""},
        BadCase{"pronto", "0000 006D 0001 0000 0010 0000\n", Code::BadDuration, 1, ""},
        BadCase{"pronto", "6000 006D 0001 0000 0010 0010\n", Code::UnknownFormat, 1, ""},
        BadCase{"mode2", "pulse 900\nspace 450\npulse 0\n", Code::BadDuration, 3, ""},
        BadCase{"mode2", "# name: K\npulse 900\npulse 450\n", Code::LevelOrder, 3, "K"},
        BadCase{"mode2", "pulse 900\nspace -4\n", Code::BadNumber, 2, ""},
        BadCase{"mode2", "pulse\n", Code::BadStructure, 1, ""},
        BadCase{"irctl", "+9000 -4500\n+560 +560\n", Code::LevelOrder, 2, ""},
        BadCase{"irctl", "+9000 -0\n", Code::BadDuration, 1, ""},
        BadCase{"irctl", "+9000 x\n", Code::BadNumber, 1, ""},
        BadCase{"csv", "channel,level,duration\n", Code::BadHeader, 1, ""},
        BadCase{"csv", "channel,level,state,duration_us\n1,1,H,900\n1,3,H,500\n", Code::LevelOrder,
                3, "channel 1"},
        BadCase{"csv", "channel,level,state,duration_us\n1,1,L,900\n", Code::LevelOrder, 2,
                "channel 1"},
        BadCase{"csv", "channel,level,state,duration_us\n1,1,H,-9\n", Code::BadNumber, 2,
                "channel 1"},
        BadCase{"levels", "1H_9000 2L_0 \n", Code::BadDuration, 1, ""},
        BadCase{"levels", "1H_9000 3L_4500 \n", Code::BadStructure, 1, ""},
        BadCase{"jsonl", "{\"name\":\"A\",\"durations_us\":[900,-1]}\n", Code::BadDuration, 1, "A"},
        BadCase{"jsonl", "{\"name\":\"A\"}\n", Code::MissingField, 1, "A"},
        BadCase{"jsonl", "{\"name\":\"A\",\n", Code::BadJson, 1, ""},
        BadCase{"flipper",
                "Filetype: IR signals file\nVersion: 1\nname: P\ntype: raw\n"
                "frequency: 38000\ndata: 900 450 560\n",
                Code::MissingField, 3, "P"},
        BadCase{"flipper",
                "Filetype: IR signals file\nVersion: 1\nname: P\ntype: parsed\n"
                "protocol: NEC\naddress: 0G 00 00 00\ncommand: 01 00 00 00\n",
                Code::BadHex, 6, "P"},
        BadCase{"flipper",
                "Filetype: IR signals file\nVersion: 1\nname: P\ntype: raw\n"
                "frequency: 38000\nduty_cycle: 0.33\ndata: 900 0 560\n",
                Code::BadDuration, 7, "P"},
        BadCase{"flipper", "Filetype: Sub-GHz\nVersion: 1\n", Code::BadHeader, 1, ""},
        BadCase{"flipper", "Filetype: IR signals file\nVersion: 1\nname: P\nkind: raw\n",
                Code::UnknownField, 4, "P"},
        BadCase{"lircd", "begin remote\n name r\n flags SPACE_ENC|FAST\nend remote\n",
                Code::UnknownFlag, 3, "flags"},
        BadCase{"lircd", "begin remote\n name r\n header 9000\nend remote\n", Code::MissingField, 3,
                "header"},
        BadCase{"lircd",
                "begin remote\n name r\n flags RAW_CODES\n begin raw_codes\n"
                "  name K\n  900 450\n end raw_codes\nend remote\n",
                Code::OddCount, 7, "K"},
        BadCase{"lircd",
                "begin remote\n name r\n bits 8\n one 0 0\n zero 0 0\n begin codes\n"
                "  K 0x0G\n end codes\nend remote\n",
                Code::BadHex, 7, "K"},
        BadCase{"lircd",
                "begin remote\n name r\n bits 8\n begin codes\n  K 0x01\n end codes\n"
                "end remote\n",
                Code::NotEncodable, 5, "K"},
        BadCase{"lircd", "begin remote\n name r\n", Code::BadStructure, 2, "name"},
        BadCase{"waveform", "save_1\r\n1H_9000 2L_x \r\nend_save\r\n", Code::BadNumber, 2,
                "channel 1"}));

TEST(Formats, ErrorWordsNameLineKeyAndDetail) {
    EXPECT_EQ(describe({Code::BadHex, 12, "POWER", "0x1G"}),
              "line 12 (key POWER): \"0x1G\" is not a hexadecimal word");
    EXPECT_EQ(describe({Code::Empty, 0, {}, {}}), "no signal found");
}

// Every format that reads back what it writes gives the same durations
// (whole µs where the format writes whole µs, one carrier period for Pronto).
TEST(Formats, EveryReadableFormatReadsBackWhatItWrites) {
    const SignalList signals = {nec_like("POWER"), nec_like("MUTE")};
    for (const FormatEntry& entry : format_entries()) {
        if (!entry.read || !entry.write)
            continue;  // recordings (vcd, wav) are read only
        auto text = entry.write(signals, {});
        ASSERT_TRUE(text.ok()) << entry.name << ": " << describe(text.failure());
        auto back = entry.read(*text, {});
        ASSERT_TRUE(back.ok()) << entry.name << ": " << describe(back.failure()) << "\n" << *text;
        ASSERT_EQ(back->size(), 2u) << entry.name;
        // Pronto stores durations as whole carrier periods, so at 38 kHz a value may move by up to
        // 1e6/38000 ≈ 26.3 µs; the other formats write whole µs and stay within 0.5.
        const double tolerance = entry.name == "pronto" ? 1e6 / 38000.0 : 0.5;
        for (std::size_t s = 0; s < 2; ++s) {
            const auto& got = (*back)[s].durations_us;
            ASSERT_EQ(got.size(), signals[s].durations_us.size()) << entry.name;
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], signals[s].durations_us[i], tolerance) << entry.name;
            // Names must come back only from entries whose keeps_names is set.
            if (entry.keeps_names) {
                EXPECT_EQ((*back)[s].name, signals[s].name) << entry.name;
            }
        }
    }
}

// A signal with protocol fields but no durations cannot be written as levels, so each writer must
// refuse it with NeedsEncoder and name the signal. flipper, which writes parsed fields as they
// are, and lircd are not held to this.
TEST(Formats, WritersRefuseSignalsWithoutDurations) {
    Signal parsed;
    parsed.name = "VOL+";
    parsed.protocol = ProtocolFields{"NEC", 4, 8, {}};
    for (const FormatEntry& entry : format_entries()) {
        if (entry.name == "flipper" || entry.name == "lircd" || !entry.write)
            continue;
        auto text = entry.write({parsed}, {});
        ASSERT_FALSE(text.ok()) << entry.name;
        EXPECT_EQ(text.failure().code, Code::NeedsEncoder) << entry.name;
        EXPECT_EQ(text.failure().key, "VOL+");
    }
}

// The header words are 0000 for a learned code, 006D for the carrier divisor, one once pair and
// one repeat pair. Each duration is word × 0x6D × kProntoUnitUs. repeat_from 2 marks where the
// repeat pair begins, after the two once durations, and writing gives back the same text.
TEST(Pronto, LearnedCodeKeepsCarrierOnceAndRepeatParts) {
    auto read = read_pronto("0000 006D 0001 0001 0156 00AB 0015 0E6D\n");
    ASSERT_TRUE(read.ok());
    const Signal& s = read->front();
    EXPECT_NEAR(*s.carrier_hz, 1e6 / (0x6D * kProntoUnitUs), 1e-9);
    ASSERT_EQ(s.durations_us.size(), 4u);
    EXPECT_NEAR(s.durations_us[0], 0x156 * 0x6D * kProntoUnitUs, 1e-9);
    EXPECT_EQ(s.repeat_from, 2u);
    auto text = write_pronto(*read);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "0000 006D 0001 0001 0156 00AB 0015 0E6D\n");
}

TEST(Pronto, ProtocolFormsExpandAndKeepTheirFields) {
    // 04FB and 08F7 hold address 0x04 and command 0x08, each followed by its complement. The 68
    // durations are 2 leader, 64 bit levels, the stop and the gap. Bit k's low sits at index 3 +
    // 2k, so d[7] is bit 2, which 0x04 has set.
    auto nec = read_pronto("900A 006D 0000 0001 04FB 08F7\n");
    ASSERT_TRUE(nec.ok());
    EXPECT_EQ(nec->front().protocol, (ProtocolFields{"NEC", 4, 8, {}}));
    const auto& d = nec->front().durations_us;
    ASSERT_EQ(d.size(), 68u);  // leader, 32 bits, stop, gap
    EXPECT_DOUBLE_EQ(d[0], 9000);
    EXPECT_DOUBLE_EQ(d[3], 562.5);      // bit 0 of address 0x04 is 0
    EXPECT_DOUBLE_EQ(d[7], 3 * 562.5);  // bit 2 is 1

    // 5000 selects RC5, here with system 5 and command 0x0C.
    auto rc5 = read_pronto("5000 0073 0000 0001 0005 000C\n");
    ASSERT_TRUE(rc5.ok());
    EXPECT_EQ(rc5->front().protocol, (ProtocolFields{"RC5", 5, 12, {}}));
    // 14 Manchester bits of 2 x 32 periods in all, then the gap.
    double burst = 0;
    for (std::size_t i = 0; i + 1 < rc5->front().durations_us.size(); ++i)
        burst += rc5->front().durations_us[i];
    // One Manchester half is 32 carrier periods of 0x73 units each.
    const double half = 32 * 0x73 * kProntoUnitUs;
    // Neither the low first half of the leading 1 nor the low second half of
    // the closing 0 is part of the burst: 26 of the 28 halves.
    EXPECT_NEAR(burst, 26 * half, 1e-6);

    auto rc6 = read_pronto("5001 0073 0000 0001 0000 000C\n");
    ASSERT_TRUE(rc6.ok());
    EXPECT_EQ(rc6->front().protocol->protocol, "RC6");
}

TEST(Flipper, ParsedSignalsKeepFieldsAndUseTheEncoderWhenGiven) {
    const std::string text =
        "Filetype: IR signals file\nVersion: 1\n#\nname: MUTE\ntype: parsed\nprotocol: NECext\n"
        "address: 04 F1 00 00\ncommand: 08 00 00 00\n";
    // Without an encoder a parsed signal keeps no durations. The address bytes 04 F1 are read low
    // byte first as 0xF104, and writing the signal reproduces the text, "#" line included.
    auto without = read_flipper(text);
    ASSERT_TRUE(without.ok());
    EXPECT_TRUE(without->front().durations_us.empty());
    EXPECT_EQ(without->front().protocol, (ProtocolFields{"NECext", 0xF104, 8, {}}));
    auto back = write_flipper(*without);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, text);

    ProtocolFields seen;
    // The encoder sees the parsed fields, and the durations and carrier it returns fill the
    // signal.
    const ProtocolEncoder encoder = [&](const ProtocolFields& f) -> std::optional<EncodedSignal> {
        seen = f;
        return EncodedSignal{{9000, 4500, 560}, 38000.0};
    };
    auto with = read_flipper(text, encoder);
    ASSERT_TRUE(with.ok());
    EXPECT_EQ(seen.address, 0xF104u);
    EXPECT_EQ(with->front().durations_us, (std::vector<double>{9000, 4500, 560}));
    EXPECT_EQ(with->front().carrier_hz, 38000.0);
}

// The 0xA0 pre_data goes out before the 0x81 code, each bit as a 560 µs high followed by 1690 for
// one or 560 for zero. With CONST_LENGTH the gap of 108000 is the whole frame, so the last low is
// 108000 minus the sum of all earlier levels.
TEST(Lircd, ParametricRemoteExpandsAsLircSendsIt) {
    const std::string conf =
        "begin remote\n  name  test\n  bits 8\n  flags SPACE_ENC|CONST_LENGTH\n"
        "  header 9000 4500\n  one 560 1690\n  zero 560 560\n  ptrail 560\n"
        "  pre_data_bits 8\n  pre_data 0xA0\n  gap 108000\n  frequency 38000\n"
        "  begin codes\n    KEY_A 0x81\n  end codes\nend remote\n";
    auto read = read_lircd(conf);
    ASSERT_TRUE(read.ok()) << describe(read.failure());
    const Signal& s = read->front();
    EXPECT_EQ(s.name, "KEY_A");
    EXPECT_EQ(s.carrier_hz, 38000.0);
    // header, 16 bits (0xA0 then 0x81, most significant first), ptrail, gap.
    std::vector<double> expected = {9000, 4500};
    for (const int bit : {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}) {
        expected.push_back(560);
        expected.push_back(bit ? 1690 : 560);
    }
    expected.push_back(560);
    double sum = 0;
    for (const double d : expected)
        sum += d;
    expected.push_back(108000 - sum);
    EXPECT_EQ(s.durations_us, expected);
}

// The space in "KEY POWER" comes back as an underscore, while the durations return unchanged.
TEST(Lircd, RawRemoteRoundTripsThroughTheWriter) {
    const SignalList signals = {nec_like("KEY POWER"), nec_like("KEY_MUTE")};
    auto text = write_lircd(signals);
    ASSERT_TRUE(text.ok());
    auto back = read_lircd(*text);
    ASSERT_TRUE(back.ok()) << describe(back.failure()) << *text;
    EXPECT_EQ((*back)[0].name, "KEY_POWER");
    EXPECT_EQ((*back)[0].durations_us, signals[0].durations_us);
}

// Both keys identify as NEC address 4, so one parametric remote is written. pre_data 0x20DF is the
// address 0x04 and its complement 0xFB, each bit-reversed because lircd sends the most significant
// bit first: 0x04 → 0x20 and 0xFB → 0xDF.
TEST(Lircd, ParametricWriterUsesTheIdentifierWhenAllKeysShareAProtocol) {
    SignalList signals = {nec_like("A"), nec_like("B")};
    LircdWriteOptions options;
    options.identify = [](const Signal& s) -> std::optional<ProtocolFields> {
        return ProtocolFields{"NEC", 4, s.name == "A" ? 8u : 9u, {}};
    };
    auto text = write_lircd(signals, options);
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find("pre_data     0x20DF"), std::string::npos) << *text;
    auto back = read_lircd(*text);
    ASSERT_TRUE(back.ok()) << describe(back.failure());
    // The same NEC frame Pronto's 900A form gives, within a few µs a level.
    auto nec = read_pronto("900A 006D 0000 0001 04FB 08F7\n");
    const auto& got = (*back)[0].durations_us;
    const auto& want = nec->front().durations_us;
    ASSERT_EQ(got.size(), want.size());
    // The final gap is left out of the comparison.
    for (std::size_t i = 0; i + 1 < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 3) << i;

    // Once the keys differ in protocol, the writer falls back to raw codes.
    options.identify = [](const Signal& s) -> std::optional<ProtocolFields> {
        return ProtocolFields{s.name == "A" ? "NEC" : "RC5", 4, 8, {}};
    };
    auto mixed = write_lircd(signals, options);
    ASSERT_TRUE(mixed.ok());
    EXPECT_NE(mixed->find("RAW_CODES"), std::string::npos);
}

// "Vol +" becomes the identifier vol, and "1" becomes _1 because a C name cannot start with a
// digit. An unknown carrier still passes 38 to sendRaw and adds a "not known" note. An empty name
// becomes signal_ followed by the given number.
TEST(CodeSnippets, CarryDurationsCarrierAndIdentifiers) {
    auto c = write_c_array({nec_like("Vol +")});
    ASSERT_TRUE(c.ok());
    EXPECT_NE(c->find("const unsigned long vol[8] = {\n    9000, 4500, 560, 560, 560, 1690, 560, "
                      "40000};"),
              std::string::npos)
        << *c;
    auto ino = write_arduino({nec_like("1", std::nullopt)});
    ASSERT_TRUE(ino.ok());
    EXPECT_NE(ino->find("IrSender.sendRaw(_1, 8, 38);"), std::string::npos) << *ino;
    EXPECT_NE(ino->find("not known"), std::string::npos);
    EXPECT_EQ(c_identifier("", 3), "signal_3");
}

}  // namespace
}  // namespace lumivex
