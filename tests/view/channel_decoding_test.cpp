/*
 * Checks the coefficient parser and the memo lines the channel decoder writes. Each ready channel
 * gives a blank line, a bits line after the lead code and a hex line, in English or Chinese, and
 * the coefficient decides where the bits end.
 */
#include "view/channel_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "capture/level_line.h"
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

using test::nec_like;

// Blanks around the number and one leading plus are accepted. Fractions, trailing letters, a plus
// before a minus, blank text and values too large for an int give no value, while 70 is accepted
// with no upper bound.
TEST(Coefficient, OnlyWholeNumbersWithoutRangeCheck) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"20", 20},  {" 20 ", 20}, {"+7", 7},           {"-3", -3},  {"0", 0},
        {"70", 70},  {"", {}},     {"abc", {}},         {"2.5", {}}, {"20x", {}},
        {"+-1", {}}, {"  ", {}},   {"99999999999", {}},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parse_coefficient(text), value) << '"' << text << '"';
}

// Channel 2 has its ready flag cleared, so only channels 1 and 3 show. Channel 3 has two bits, too
// few for a byte, so its hex line holds no value.
TEST(ChannelDecoding, ReadyChannelsInOrderSkippingTheOthers) {
    ChannelStore store;
    test::load_channel(store, 1, nec_like({0x00, 0xFF, 0x45, 0xBA}));
    test::load_channel(store, 2, {9000, 4500, 560, 1690});
    store.channel(2).channel_ready = 0;  // between two ready channels
    test::load_channel(store, 3, {9000, 4500, 560, 1690, 560, 560});
    const std::vector<std::string> expected{
        "",
        "channel 1:(Lead code)+ 00000000 11111111 10100010 01011101 ",
        "HEX data:                 00       FF       45       BA",
        "",
        "channel 3:(Lead code)+ 10",
        "HEX data:          ",
    };
    EXPECT_EQ(decoded_memo_lines(store, 20, Language::English), expected);
}

// The hex line reads each group of eight bits with the first bit lowest: 10110001 reversed is
// 10001101, which is 8D.
TEST(ChannelDecoding, ChineseTextsAndChannelsWithoutPairs) {
    ChannelStore store;
    test::load_channel(store, 2,
                       {9000, 4500, 560, 1690, 560, 560, 560, 1690, 560, 1690, 560, 560, 560, 560,
                        560, 560, 560, 1690});
    test::load_channel(store, 4, {});
    store.channel(4).pair_count = 1;  // a capture without any pair
    const std::vector<std::string> expected{
        "", "通道2: (头码)+ 10110001 ", "16进制:           8D",
        "", "通道4: (头码)+ ",          "16进制:    ",
    };
    EXPECT_EQ(decoded_memo_lines(store, 20, Language::Chinese), expected);
}

TEST(ChannelDecoding, TheCoefficientDecidesTheBits) {
    ChannelStore store;
    // Ratios r: 30, 10, 65, then 714 ends.
    test::load_channel(store, 1, {9000, 4500, 560, 1690, 560, 560, 500, 3250, 560, 40000});
    const std::pair<int, const char*> cases[] = {
        {0, "channel 1:(Lead code)+ 11"},    // 65 > 60 ends after two bits
        {20, "channel 1:(Lead code)+ 10"},   // 65 ends
        {50, "channel 1:(Lead code)+ 00"},   // no 1 at all; 65 ends
        {70, "channel 1:(Lead code)+ 000"},  // 65 is 0, 714 ends
    };
    // Index 1 is the bits line, because index 0 is the blank line that opens each channel.
    for (const auto& [k, bits] : cases)
        EXPECT_EQ(decoded_memo_lines(store, k, Language::English)[1], bits) << "K " << k;
}

}  // namespace
}  // namespace lumivex
