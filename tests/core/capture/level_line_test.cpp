/*
 * Tests the text form of captured levels. number_text writes a double as a short decimal with no
 * exponent. level_line numbers the levels from 1 with H and L alternating and a blank after each
 * item, and parse_level_items reads such a line back, naming the first item that breaks the
 * pattern. parse_whole_number accepts an optional sign and decimal digits that fit a signed 32-bit
 * integer.
 */
#include "core/capture/level_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivex {
namespace {

// As a double, 0.1 + 0.2 is not exactly 0.3, yet it prints as 0.3. 1e15 and 1.5e-7 are written out
// in full digits.
TEST(NumberText, ShortestFormWithoutExponent) {
    const std::pair<double, const char*> cases[] = {
        {9000, "9000"},           {561.4, "561.4"},
        {0.25, "0.25"},           {0, "0"},
        {1399755.3, "1399755.3"}, {0.1 + 0.2, "0.3"},
        {-2.5, "-2.5"},           {1e15, "1000000000000000"},
        {1.5e-7, "0.00000015"},   {123456789012.3, "123456789012.3"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(number_text(value), text) << value;
}

TEST(LevelLine, NumbersKindsAndTrailingBlank) {
    const std::vector<double> levels{9000, 4500, 560, 1690};
    EXPECT_EQ(level_line(levels), "1H_9000 2L_4500 3H_560 4L_1690 ");
    EXPECT_EQ(level_line({}), "");
}

// The round trip compares doubles exactly, so the text must carry enough digits to give back each
// value.
TEST(ParseLevelItems, ReadsWhatLevelLineWrites) {
    const std::vector<double> levels{9000.2, 4499.8, 560.4, 1690.1};
    auto parsed = parse_level_items(level_line(levels));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, levels);
}

// Item k must start with its own index k, then H when k is odd or L when k is even, then an
// underscore and a duration. The message quotes the item and the prefix that was expected.
TEST(ParseLevelItems, ErrorsNameTheItem) {
    const std::pair<const char*, const char*> cases[] = {
        {"1H_9000 3L_4500 ", "item 2: \"3L_4500\" is not 2L_ followed by a duration"},
        {"1H_9000 2L_45x0 ", "item 2: \"2L_45x0\" is not 2L_ followed by a duration"},
        {"1L_9000 ", "item 1: \"1L_9000\" is not 1H_ followed by a duration"},
        {"1H_ ", "item 1: \"1H_\" is not 1H_ followed by a duration"},
    };
    for (const auto& [line, message] : cases) {
        auto parsed = parse_level_items(line);
        ASSERT_FALSE(parsed) << line;
        EXPECT_EQ(parsed.error(), message);
    }
}

TEST(WholeNumber, DigitsWithOptionalSignWithin32Bits) {
    std::int32_t v = -1;
    EXPECT_TRUE(parse_whole_number("0", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(parse_whole_number("+72", v));
    EXPECT_EQ(v, 72);
    EXPECT_TRUE(parse_whole_number("-3", v));
    EXPECT_EQ(v, -3);
    EXPECT_TRUE(parse_whole_number("2147483647", v));
    // A lone sign, blanks, hex, an exponent, a fraction, a doubled sign or 2^31 each make it
    // return false.
    for (const char* bad : {"", "+", "-", "2147483648", "1 ", " 1", "0x10", "1e2", "+-1", "2.5"})
        EXPECT_FALSE(parse_whole_number(bad, v)) << bad;
}

}  // namespace
}  // namespace lumivex
