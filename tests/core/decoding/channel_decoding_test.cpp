/*
 * Tests per-channel decoding of a ChannelStore. parse_coefficient reads the coefficient K from
 * text. decoded_memo_lines and channel_code_lines turn each ready channel into a bit line and a
 * hex line with language-dependent headers. propose_channel_coefficient picks a K from the
 * pulse-distance channels, or one K per channel when none fits them all. encoded and shifted build
 * further test captures from protocol encodings and skewed mark timing.
 */
#include "core/decoding/channel_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/capture/level_line.h"
#include "core/protocols/encode.h"
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

using test::nec_like;

TEST(Coefficient, OnlyWholeNumbersWithoutRangeCheck) {
    // Only an optionally signed whole number with optional surrounding spaces is taken. 70 is
    // taken even though it is outside the usual range, while empty, blank, fractional,
    // trailing-text, double-sign and out-of-int inputs give nothing.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"20", 20},  {" 20 ", 20}, {"+7", 7},           {"-3", -3},  {"0", 0},
        {"70", 70},  {"", {}},     {"abc", {}},         {"2.5", {}}, {"20x", {}},
        {"+-1", {}}, {"  ", {}},   {"99999999999", {}},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parse_coefficient(text), value) << '"' << text << '"';
}

TEST(ChannelDecoding, ReadyChannelsInOrderSkippingTheOthers) {
    ChannelStore store;
    test::load_channel(store, 1, nec_like({0x00, 0xFF, 0x45, 0xBA}));
    test::load_channel(store, 2, {9000, 4500, 560, 1690});
    // Clearing channel_ready leaves channel 2 out, so only channels 1 and 3 give lines, each pair
    // of lines after an empty line.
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
    // Channel 3 reads 1 (r 30) then 0 (r 10) at K 20. With no whole byte decoded, its hex line
    // holds only the header and padding.
    EXPECT_EQ(decoded_memo_lines(store, 20, Language::English), expected);
}

TEST(ChannelDecoding, ChineseTextsAndChannelsWithoutPairs) {
    ChannelStore store;
    test::load_channel(store, 2,
                       {9000, 4500, 560, 1690, 560, 560, 560, 1690, 560, 1690, 560, 560, 560, 560,
                        560, 560, 560, 1690});
    test::load_channel(store, 4, {});
    // pair_count 1 with no levels leaves only the lead pair, so both lines carry just their
    // headers.
    store.channel(4).pair_count = 1;  // a capture without any pair
    const std::vector<std::string> expected{
        "", "通道2: (头码)+ 10110001 ", "16进制:           8D",
        "", "通道4: (头码)+ ",          "16进制:    ",
    };
    // The eight bits are least significant first: 1,0,1,1,0,0,0,1 is 1+4+8+128 = 141, which is
    // 0x8D.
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
    // A bit is 1 when r is above K. At K 0 the r of 10 reads as 1, and at K 50 the r of 30 reads
    // as 0.
    for (const auto& [k, bits] : cases)
        EXPECT_EQ(decoded_memo_lines(store, k, Language::English)[1], bits) << "K " << k;
}

// A channel as a capture of one frame of a named protocol leaves it.
std::vector<double> encoded(std::string_view protocol, std::uint32_t address,
                            std::uint32_t command) {
    // One frame of the named protocol is followed by a 40000 us gap that closes its last mark. A
    // failed encoding leaves only that gap.
    protocols::FieldValues fields;
    fields.set(protocols::kAddress, address);
    fields.set(protocols::kCommand, command);
    auto levels = protocols::encode_protocol(protocol, fields);
    EXPECT_TRUE(levels.ok()) << protocol;
    std::vector<double> out = levels.ok() ? levels.value() : std::vector<double>{};
    out.push_back(40000);
    return out;
}

// Every mark `shift` us longer (or shorter) and its space as much shorter, as
// receivers do.
std::vector<double> shifted(std::vector<double> levels, double shift) {
    // The loop stops before the last pair, so the trailing gap keeps its length. Each pair keeps
    // its total: 560/1690 shifted by 300 becomes 860/1390.
    for (std::size_t i = 0; i + 2 < levels.size(); i += 2) {
        levels[i] += shift;
        levels[i + 1] -= shift;
    }
    return levels;
}

std::string hex_line(const ChannelStore& store, int ch, int k) {
    return channel_code_lines(store, ch, k, Language::English).hex_line;
}

TEST(ProposeCoefficient, OnlyPulseDistanceChannelsTakePart) {
    // Sony (pulse width) and RC5 (bi-phase) have ratios on both sides of
    // NEC's: with them K = 6 reads every NEC bit as 1.
    ChannelStore store;
    test::load_channel(store, 1, nec_like({0x04, 0xFB, 0x08, 0xF7}));
    test::load_channel(store, 2, encoded("SIRC", 1, 21));
    test::load_channel(store, 3, encoded("RC5", 5, 12));
    // SIRC and RC5 are left out of the vote, so only channel 1 is listed and K lies between NEC's
    // r of 10 and 30.
    const CoefficientProposal proposal = propose_channel_coefficient(store);
    ASSERT_TRUE(proposal.coefficient.has_value());
    ASSERT_EQ(proposal.channels.size(), 1U);
    EXPECT_EQ(proposal.channels[0].channel, 1);
    EXPECT_EQ(hex_line(store, 1, *proposal.coefficient),
              "HEX data:                 04       FB       08       F7");
    EXPECT_EQ(*proposal.coefficient, 16);  // sqrt(1.0 * 3.0) = 1.73

    // A pulse-distance code no protocol names takes part too.
    std::vector<double> unnamed = nec_like({0x5A, 0x3C});
    // A 3400/1700 lead matches no named protocol. Shifted by 150, its 1 pairs are 710/1540 (r 21)
    // and its 0 pairs 710/410 (r 5), so K 16 still splits them.
    unnamed[0] = 3400;
    unnamed[1] = 1700;
    test::load_channel(store, 4, shifted(unnamed, 150));
    const CoefficientProposal with_unnamed = propose_channel_coefficient(store);
    ASSERT_TRUE(with_unnamed.coefficient.has_value());
    EXPECT_EQ(with_unnamed.channels.size(), 2U);
    EXPECT_EQ(hex_line(store, 1, *with_unnamed.coefficient),
              "HEX data:                 04       FB       08       F7");
    EXPECT_EQ(hex_line(store, 4, *with_unnamed.coefficient),
              "HEX data:                 5A       3C");
}

TEST(ProposeCoefficient, ChannelsThatNeedDifferentCoefficientsEachHaveTheirOwn) {
    ChannelStore store;
    // Long marks: a 1 at 1.5, a 0 at 0.3; short marks: a 1 at 4.6, a 0 at 1.8.
    test::load_channel(store, 1, shifted(nec_like({0x04, 0xFB, 0x08, 0xF7}), 300));
    test::load_channel(store, 2, shifted(nec_like({0x10, 0xEF, 0x20, 0xDF}), -160));
    const CoefficientProposal proposal = propose_channel_coefficient(store);
    // No single K serves both ranges, so no common coefficient is proposed; each channel gets its
    // own instead.
    EXPECT_FALSE(proposal.coefficient.has_value());
    ASSERT_EQ(proposal.channels.size(), 2U);
    EXPECT_EQ(hex_line(store, 1, proposal.channels[0].coefficient),
              "HEX data:                 04       FB       08       F7");
    EXPECT_EQ(hex_line(store, 2, proposal.channels[1].coefficient),
              "HEX data:                 10       EF       20       DF");
    // The text lists each channel's own K and keeps the current coefficient.
    EXPECT_EQ(coefficient_per_channel_text(proposal, Language::English),
              "The channels need different coefficients: channel 1 takes " +
                  std::to_string(proposal.channels[0].coefficient) + ", channel 2 takes " +
                  std::to_string(proposal.channels[1].coefficient) +
                  "; the coefficient is left as it is");

    // Without a pulse-distance channel there is nothing to propose.
    ChannelStore others;
    test::load_channel(others, 1, encoded("SIRC", 1, 21));
    test::load_channel(others, 2, encoded("RC5", 5, 12));
    // With only SIRC and RC5 channels, neither a common K nor any per-channel K is proposed.
    const CoefficientProposal none = propose_channel_coefficient(others);
    EXPECT_FALSE(none.coefficient.has_value());
    EXPECT_TRUE(none.channels.empty());
}

}  // namespace
}  // namespace lumivex
