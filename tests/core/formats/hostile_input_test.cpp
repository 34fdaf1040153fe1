// Writers and readers under hostile input: names that would break out of the
// line or the comment they are written into, values beyond what a field can
// mean, and what a message may show of the input.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "core/formats/code_snippet.h"
#include "core/formats/format_table.h"
#include "core/formats/jsonl_format.h"
#include "core/formats/lircd.h"
#include "core/text/text.h"
#include "core/text/text_file.h"

namespace lumivex {
namespace {

using Code = FormatError::Code;

Signal burst(std::string name, double gap = 40000) {
    Signal s;
    s.name = std::move(name);
    s.carrier_hz = 38000.0;
    s.durations_us = {9000, 4500, 560, 560, 560, 1690, 560, gap};
    return s;
}

bool has_raw_control(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n') || u == 0x7F)
            return true;
    }
    return false;
}

// Names a file or a pasted line could bring; each would add a line, a key or
// a statement of its own if written as it is.
const char* const kHostileNames[] = {
    "Power */ int injected = system(\"id\"); /*",
    "A\nname: EVIL\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 1 2 3",
    "A\r\n# name: EVIL\n+1 -2 +3",
    "A\rEVIL",
    "B\x1b[31m\x07\x7f",
    "C\xc2\x85"
    "D\xe2\x80\xa8"
    "E",
    "include",
    "end raw_codes",
    "# name: X",
    "  spaced  \t",
    "name: inner",
    "\xe9\x94\xae 1",
    "",
};

// Every format that reads what it writes gives back the same signals when
// the names are hostile: as many signals, the same levels, the next key's
// name untouched, and no name holding a line break.
TEST(HostileNames, EveryWriterReadsBackTheSameSignals) {
    for (const FormatEntry& entry : format_entries()) {
        if (!entry.read || !entry.write)
            continue;  // recordings (vcd, wav) are read only
        for (const char* hostile : kHostileNames) {
            const SignalList signals = {burst(hostile), burst("NEXT", 50000)};
            const auto text = entry.write(signals, {});
            ASSERT_TRUE(text.ok()) << entry.name << ": " << describe(text.failure());
            const auto back = read_signals(entry, *text, {});
            ASSERT_TRUE(back.ok())
                << entry.name << " [" << hostile << "]: " << describe(back.failure()) << "\n"
                << *text;
            ASSERT_EQ(back->size(), 2u) << entry.name << " [" << hostile << "]\n" << *text;
            const double tolerance = entry.name == "pronto" ? 1e6 / 38000.0 : 0.5;
            for (std::size_t s = 0; s < 2; ++s) {
                const auto& got = (*back)[s].durations_us;
                ASSERT_EQ(got.size(), signals[s].durations_us.size()) << entry.name;
                for (std::size_t i = 0; i < got.size(); ++i)
                    EXPECT_NEAR(got[i], signals[s].durations_us[i], tolerance) << entry.name;
                // JSON holds any name; the line formats hold names of one line.
                if (entry.name == "jsonl") {
                    EXPECT_EQ((*back)[s].name, signals[s].name);
                } else {
                    EXPECT_FALSE(has_raw_control((*back)[s].name)) << entry.name;
                }
            }
            if (entry.keeps_names) {
                EXPECT_EQ(back->back().name, "NEXT") << entry.name << " [" << hostile << "]";
            }
        }
    }
}

// The C text without its comments: what a compiler would build.
std::string without_comments(const std::string& c) {
    std::string code;
    for (std::size_t i = 0; i < c.size();) {
        if (c.compare(i, 2, "/*") == 0) {
            const std::size_t end = c.find("*/", i + 2);
            i = end == std::string::npos ? c.size() : end + 2;
        } else if (c.compare(i, 2, "//") == 0) {
            i = c.find('\n', i);
            if (i == std::string::npos)
                i = c.size();
        } else {
            code += c[i++];
        }
    }
    return code;
}

TEST(HostileNames, CodeSnippetsKeepNamesInsideTheirCommentsAndIdentifiersUnique) {
    SignalList signals;
    for (const char* hostile : kHostileNames)
        signals.push_back(burst(hostile));
    signals.push_back(burst("Vol+"));
    signals.push_back(burst("vol"));
    signals.push_back(burst("int"));
    signals.push_back(burst("Return"));
    for (auto* write : {&write_c_array, &write_arduino}) {
        const auto text = write(signals);
        ASSERT_TRUE(text.ok());
        const std::string code = without_comments(*text);
        EXPECT_EQ(code.find("system("), std::string::npos) << *text;
        EXPECT_EQ(code.find("EVIL"), std::string::npos) << *text;
        EXPECT_FALSE(has_raw_control(*text));
        // Every array is declared once, under a plain C identifier.
        const std::regex declaration(R"(const (?:unsigned long|uint16_t) (\w+)\[)");
        std::set<std::string> ids;
        std::size_t count = 0;
        for (auto it = std::sregex_iterator(code.begin(), code.end(), declaration);
             it != std::sregex_iterator(); ++it, ++count) {
            const std::string id = (*it)[1];
            EXPECT_TRUE(std::regex_match(id, std::regex("[a-z_][a-z0-9_]*"))) << id;
            EXPECT_NE(id, "int");
            EXPECT_NE(id, "return");
            ids.insert(id);
        }
        EXPECT_EQ(count, signals.size()) << *text;
        EXPECT_EQ(ids.size(), signals.size()) << *text;
    }
}

TEST(HostileNames, JsonLinesWriteNamesThatAreNotUtf8) {
    const auto text = write_jsonl({burst("bad \xff\xfe name")});
    ASSERT_TRUE(text.ok());
    const auto back = read_jsonl(*text);
    ASSERT_TRUE(back.ok()) << *text;
    EXPECT_EQ(back->front().name, "bad \xef\xbf\xbd\xef\xbf\xbd name");
}

// The raw lircd writer keeps each key's own gap (the last low of its levels).
TEST(LircdRawWriter, KeepsEachKeysGap) {
    const SignalList signals = {burst("A", 40000), burst("B", 100000), burst("C", 100000),
                                burst("D", 40000)};
    const auto text = write_lircd(signals);
    ASSERT_TRUE(text.ok());
    const auto back = read_lircd(*text);
    ASSERT_TRUE(back.ok()) << describe(back.failure()) << *text;
    ASSERT_EQ(back->size(), signals.size());
    for (std::size_t i = 0; i < signals.size(); ++i) {
        EXPECT_EQ((*back)[i].name, signals[i].name);
        EXPECT_EQ((*back)[i].durations_us, signals[i].durations_us) << i << "\n" << *text;
    }
}

// Values beyond the one range of durations and carriers, and fields beyond
// what a protocol holds, are refused with their line.
struct RangeCase {
    const char* format;
    std::string text;
    Code code;
    int line;
};

class OutOfRange : public testing::TestWithParam<RangeCase> {};

TEST_P(OutOfRange, IsRefusedNamingTheLine) {
    const RangeCase& c = GetParam();
    const FormatEntry* entry = find_format(c.format);
    ASSERT_NE(entry, nullptr);
    const auto read = read_signals(*entry, c.text, {});
    ASSERT_FALSE(read.ok()) << c.format << ": " << c.text;
    EXPECT_EQ(read.failure().code, c.code) << describe(read.failure());
    EXPECT_EQ(read.failure().line, c.line) << describe(read.failure());
}

const std::string kFlipperHead = "Filetype: IR signals file\nVersion: 1\nname: P\ntype: raw\n";
const std::string kLircHead = "begin remote\n name r\n";
const std::string kLircCodes = " begin codes\n  K 0x01\n end codes\nend remote\n";

INSTANTIATE_TEST_SUITE_P(
    Values, OutOfRange,
    testing::Values(
        RangeCase{"mode2", "pulse 9223372036854775808\nspace 10\n", Code::BadDuration, 1},
        RangeCase{"mode2", "pulse 900\nspace 2147483648\n", Code::BadDuration, 2},
        RangeCase{"irctl", "+9000 -9223372036854775808\n", Code::BadDuration, 1},
        RangeCase{"csv", "channel,level,state,duration_us\n1,1,H,1e19\n", Code::BadNumber, 2},
        RangeCase{"csv", "channel,level,state,duration_us\n1,1,H,9223372036854775808\n",
                  Code::BadDuration, 2},
        RangeCase{
            "flipper",
            kFlipperHead + "frequency: 38000\nduty_cycle: 0.33\ndata: 900 9223372036854775808\n",
            Code::BadDuration, 7},
        RangeCase{"flipper", kFlipperHead + "frequency: 99999999999\nduty_cycle: 0.33\ndata: 9 9\n",
                  Code::BadFrequency, 5},
        RangeCase{"flipper", kFlipperHead + "frequency: 38000\nduty_cycle: 33\ndata: 9 9\n",
                  Code::OutOfRange, 6},
        RangeCase{"jsonl", "{\"name\":\"A\",\"durations_us\":[900,9223372036854775808]}\n",
                  Code::BadDuration, 1},
        RangeCase{"jsonl", "{\"name\":\"A\",\"carrier_hz\":99999999999,\"durations_us\":[9,9]}\n",
                  Code::BadFrequency, 1},
        RangeCase{"levels", "1H_9000 2L_9223372036854775808 \n", Code::BadDuration, 1},
        RangeCase{
            "lircd",
            kLircHead + " bits 8\n toggle_bit 200\n one 500 1500\n zero 500 500\n" + kLircCodes,
            Code::OutOfRange, 4},
        RangeCase{
            "lircd",
            kLircHead + " bits 8\n toggle_bit 20\n one 500 1500\n zero 500 500\n" + kLircCodes,
            Code::OutOfRange, 4},
        RangeCase{"lircd",
                  kLircHead + " bits 0xFFFFFFFF\n one 500 1500\n zero 500 500\n" + kLircCodes,
                  Code::OutOfRange, 3},
        RangeCase{"lircd", kLircHead + " bits 40\n pre_data_bits 30\n" + kLircCodes,
                  Code::OutOfRange, 4},
        RangeCase{"lircd", kLircHead + " bits 8\n header 18446744073709551615 4500\n" + kLircCodes,
                  Code::OutOfRange, 4},
        RangeCase{"lircd", kLircHead + " bits 8\n ptrail 2147483648\n" + kLircCodes,
                  Code::OutOfRange, 4},
        RangeCase{"lircd", kLircHead + " bits 8\n gap 0x1FFFFFFFF\n" + kLircCodes, Code::OutOfRange,
                  4},
        RangeCase{"lircd", kLircHead + " bits 8\n frequency 99999999999\n" + kLircCodes,
                  Code::BadFrequency, 4},
        RangeCase{"lircd", kLircHead + " bits 8\n duty_cycle 150\n" + kLircCodes, Code::OutOfRange,
                  4},
        RangeCase{"lircd", kLircHead + " bits 8\n eps 4294967296\n" + kLircCodes, Code::OutOfRange,
                  4},
        RangeCase{"pronto", "5000 0073 0000 0001 FFFF 0001\n", Code::OutOfRange, 1},
        RangeCase{"pronto", "5000 0073 0000 0001\n0001 0080\n", Code::OutOfRange, 2},
        RangeCase{"pronto", "5001 0073 0000 0001 0100 0001\n", Code::OutOfRange, 1},
        RangeCase{"pronto", "0000 0001 0001 0000 0010 0010\n", Code::BadFrequency, 1},
        RangeCase{"pronto", "0000 006D 0001 0000 0010 0020 0015\n", Code::CountMismatch, 1}));

// The edges of the range are read, and written again by every writer.
TEST(OneRange, TheLimitsThemselvesAreReadAndWritten) {
    const auto mode2 = read_signals(*find_format("mode2"), "pulse 2147483647\nspace 1\n", {});
    ASSERT_TRUE(mode2.ok()) << describe(mode2.failure());
    const auto json = read_signals(
        *find_format("jsonl"),
        "{\"name\":\"A\",\"carrier_hz\":1000000,\"durations_us\":[1,2147483647]}\n", {});
    ASSERT_TRUE(json.ok()) << describe(json.failure());
    Signal wide = burst("W");
    wide.durations_us = {2147483647, 2147483647};
    for (const FormatEntry& entry : format_entries()) {
        // Pronto holds 65535 carrier periods a level; recordings are read only.
        if (!entry.read || !entry.write || entry.name == "pronto")
            continue;
        const auto text = entry.write({wide}, {});
        ASSERT_TRUE(text.ok()) << entry.name << ": " << describe(text.failure());
        const auto back = read_signals(entry, *text, {});
        ASSERT_TRUE(back.ok()) << entry.name << ": " << describe(back.failure()) << "\n" << *text;
        EXPECT_EQ(back->front().durations_us.front(), 2147483647) << entry.name;
    }
}

TEST(OneRange, WritersRefuseWhatTheyCannotHold) {
    Signal slow = burst("S");
    slow.carrier_hz = 10.0;  // a Pronto time base of more than 65535 units
    const auto pronto = find_format("pronto")->write({slow}, {});
    ASSERT_FALSE(pronto.ok());
    EXPECT_EQ(pronto.failure().code, Code::BadFrequency);
    // A waveform file holds high/low pairs: a lone high is refused, not
    // written as a file that would not read back.
    Signal lone = burst("L");
    lone.durations_us = {92500};
    const auto waveform = find_format("waveform")->write({lone}, {});
    ASSERT_FALSE(waveform.ok());
    EXPECT_EQ(waveform.failure().code, Code::OddCount);
    Signal huge = burst("H");
    huge.durations_us.back() = 1e19;
    for (const FormatEntry& entry : format_entries()) {
        if (!entry.write)
            continue;  // recordings (vcd, wav) are read only
        const auto text = entry.write({huge}, {});
        ASSERT_FALSE(text.ok()) << entry.name << ": " << *text;
        EXPECT_EQ(text.failure().code, Code::BadDuration) << entry.name;
    }
}

// What a message shows of the input: raw control bytes as \xNN, never more
// than a short excerpt.
TEST(Messages, ShowInputEscapedAndShort) {
    struct Case {
        const char* format;
        std::string text;
        std::string shown;  // a piece the message holds
    };
    const Case cases[] = {
        {"mode2", "pulse 9\x1b[2J\n", "\"9\\x1B[2J\""},
        {"irctl", std::string("+9000 -4\0\a\n", 11), "\"-4\\x00\\x07\""},
        {"pronto", "0000 006D 0001 0000 0010 00\x1b\n", "\"00\\x1B\""},
        {"flipper", "Filetype: IR signals file\nVersion: 1\nname: K\x1b]0;x\x07\nkind: 1\n",
         "key K\\x1B]0;x\\x07"},
        {"lircd",
         "begin remote\n name r\n flags RAW\x9b"
         "31m\nend remote\n",
         "RAW\\x9B31m"},
        {"jsonl", "{\"name\":\"K\\u001b\",\"durations_us\":[-1]}\n", "key K\\x1B"},
        {"csv",
         "channel,level,state,duration_us\n1,1,H,\x07"
         "9\n",
         "\\x079"},
        {"levels",
         "1H_9000 2L_\x1b"
         "5 \n",
         "\\x1B"},
        {"mode2", "pulse " + std::string(500000, '7') + "x\nspace 1\n", "..."},
    };
    for (const Case& c : cases) {
        const auto read = read_signals(*find_format(c.format), c.text, {});
        ASSERT_FALSE(read.ok()) << c.format;
        for (const Language language : {Language::English, Language::Chinese}) {
            const std::string message = describe(read.failure(), language);
            EXPECT_FALSE(has_raw_control(message)) << c.format << ": " << message;
            EXPECT_LT(message.size(), 400u) << c.format;
        }
        EXPECT_NE(describe(read.failure()).find(c.shown), std::string::npos)
            << c.format << ": " << describe(read.failure());
    }
    EXPECT_EQ(shown_excerpt("\xe9\x94\xae A\xff", 10), "\xe9\x94\xae A\\xFF");
    EXPECT_EQ(shown_excerpt("abcdef", 3), "abc...");
}

// Every reader takes a line of up to 1 MiB and refuses a longer one by its
// number; a text without LF is read line by line at its CRs.
TEST(Readers, LineLimitAndOldMacLineEnds) {
    const std::string long_line(kMaxLineBytes + 1, ' ');
    for (const FormatEntry& entry : format_entries()) {
        if (!entry.read || entry.binary)
            continue;  // a binary recording has no lines
        const auto refused = read_signals(entry, "\n" + long_line + "\n", {});
        ASSERT_FALSE(refused.ok()) << entry.name;
        EXPECT_EQ(refused.failure().code, Code::LineTooLong) << entry.name;
        EXPECT_EQ(refused.failure().line, 2) << entry.name;
        if (!entry.write)
            continue;  // vcd is read only: its old Mac line ends are in its own tests

        const auto text = entry.write({burst("K"), burst("L")}, {});
        ASSERT_TRUE(text.ok());
        std::string cr_only;
        for (const char c : *text) {
            if (c != '\r')
                cr_only += c == '\n' ? '\r' : c;
        }
        const auto plain = read_signals(entry, *text, {});
        const auto mac = read_signals(entry, cr_only, {});
        ASSERT_TRUE(mac.ok()) << entry.name << ": " << describe(mac.failure());
        EXPECT_EQ(*mac, *plain) << entry.name;
    }
}

TEST(JsonLines, ALineNestedTooDeepIsRefusedBeforeItIsParsed) {
    // Without the limit the bad item is printed for the message: recursively.
    const std::string deep = "{\"name\":\"A\",\"durations_us\":[" + std::string(100000, '[') +
                             std::string(100000, ']') + "]}\n";
    const auto read = read_jsonl(deep);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure().code, Code::BadJson);
    EXPECT_TRUE(json_too_deep(deep));
    EXPECT_FALSE(json_too_deep("{\"a\":\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\",\"b\":[[1]]}"));
}

}  // namespace
}  // namespace lumivex
