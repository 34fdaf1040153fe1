/*
 * Checks the text shown for a learned key, in English and in Chinese. key_data_lines gives a
 * header and a list of levels. key_bit_lines turns the levels into a line of bits and a line of
 * hex bytes.
 */
#include "core/tester/key_view.h"

#include <gtest/gtest.h>

#include <vector>
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

std::vector<double> standard_code() {
    // The test below asserts that this gives 68 levels before using them, so a change in the
    // helper shows up there first.
    return test::nec_like({0x00, 0xFF, 0x45, 0xBA});
}

TEST(KeyView, LevelListHeaderAndLine) {
    KeyTable table;
    Key& key = table.key(7);
    learn_key(key, std::vector<double>{9000, 4500, 562.5, 40000.1}, 4);
    key.name = "VOL+";
    KeyDataLines lines = key_data_lines(table, 7, Language::English);
    EXPECT_EQ(lines.header, "number:7  key name:VOL+  Level number:4");
    // Odd positions are marked H and even ones L. Values are written without trailing zeros, and
    // every item ends with a space, the last one included.
    EXPECT_EQ(lines.levels, "1H_9000 2L_4500 3H_562.5 4L_40000.1 ");
    lines = key_data_lines(table, 7, Language::Chinese);
    EXPECT_EQ(lines.header, "序号:7 键名:VOL+ 电平数量:4");
}

TEST(KeyView, AStandardCodeShows32BitsInFourGroupsAndFourBytes) {
    Key key;
    const auto levels = standard_code();
    ASSERT_EQ(levels.size(), 68u);
    learn_key(key, levels, 68);
    CodeLines lines = key_bit_lines(key, Language::English);
    // The bits of each hex byte appear least significant first: 0x45 is 01000101 and shows as
    // 10100010, and 0xBA is 10111010 and shows as 01011101.
    EXPECT_EQ(lines.bit_line, "channel 1:(Lead code)+ 00000000 11111111 10100010 01011101 ");
    EXPECT_EQ(lines.hex_line, "HEX data:                 00       FF       45       BA");
    lines = key_bit_lines(key, Language::Chinese);
    EXPECT_EQ(lines.bit_line, "二进制: (头码)+00000000 11111111 10100010 01011101 ");
    EXPECT_EQ(lines.hex_line, "16进制:           00       FF       45       BA");
}

TEST(KeyView, TheCoefficientIsFixedAtTwentyAndAnOddCountDropsTheLastLevel) {
    Key key;
    // r = 20 is 0, r = 21 is 1; the fifth level has no partner and is ignored.
    learn_key(key, std::vector<double>{9000, 4500, 500, 1000, 500, 1050, 500}, 7);
    const CodeLines lines = key_bit_lines(key, Language::English);
    EXPECT_EQ(lines.bit_line, "channel 1:(Lead code)+ 01");
    // Two bits make no whole byte, so the hex line holds only its label and padding.
    EXPECT_EQ(lines.hex_line, "HEX data:          ");
}

}  // namespace
}  // namespace lumivex
