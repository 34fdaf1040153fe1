/*
 * Tests decode_code and ratio_code, which turn a capture's alternating mark and space durations
 * into bits. Each pair after the lead gets r, ten times space over mark truncated toward zero. A
 * pair reads as 1 when r is above the coefficient K and 0 otherwise, and a large enough r ends the
 * code. A decoding carries bit text, hex text, bytes, bits and the end position, and code_lines
 * puts language headers in front.
 */
#include "core/decoding/code_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

using test::nec_like;

// Flattens (mark, space) pairs into the flat level list that decode_code takes.
std::vector<double> pairs_of(std::initializer_list<std::pair<double, double>> pairs) {
    std::vector<double> levels;
    for (const auto& [a, b] : pairs) {
        levels.push_back(a);
        levels.push_back(b);
    }
    return levels;
}

TEST(RatioCode, ProductIsExactBeforeTruncation) {
    // 1150/500 as a double is just under 2.3, so the exact tenfold is 22.99… and truncates to 22,
    // not 23.
    EXPECT_EQ(ratio_code(500, 1150), 22);
    EXPECT_EQ(ratio_code(500, 1000), 20);
    EXPECT_EQ(ratio_code(500, 1050), 21);
    EXPECT_EQ(ratio_code(560, 1690), 30);
    EXPECT_EQ(ratio_code(9000, 4500), 5);
    // 40000/560 is 71.43, which gives 714, far above any bit threshold.
    EXPECT_EQ(ratio_code(560, 40000), 714);
    // A quotient far beyond the 64-bit range comes back as 1e15 rather than overflowing.
    EXPECT_EQ(ratio_code(1, 1e300), 1000000000000000);
    // Exact products land on the integer.
    EXPECT_EQ(ratio_code(100, 250), 25);
    EXPECT_EQ(ratio_code(3, 9), 30);
    // Negative quotients are truncated toward zero, not floored.
    EXPECT_EQ(ratio_code(-500, 1150), -22);
    EXPECT_EQ(ratio_code(500, -1150), -22);
    EXPECT_EQ(ratio_code(-500, 1000), -20);
    EXPECT_EQ(ratio_code(-9000, 4500), -5);
    // 1/-100 is -0.01, and its tenfold -0.1 truncates toward zero to 0.
    EXPECT_EQ(ratio_code(-100, 1), 0);
}

TEST(RatioCode, AgreesWithAnExactProductOnManyQuotients) {
    // Reference: the exact 10 * q truncated toward zero, decided with a fused
    // multiply-add.
    const auto reference = [](double a, double b) {
        const double q = b / a;
        double t = std::trunc(10.0 * q);
        // fma gives 10*q - t with a single rounding, so its sign shows whether the exact product
        // lies below t even when 10.0*q rounded up to a whole number. t is then moved one step
        // toward zero.
        const double rest = std::fma(10.0, q, -t);
        if (t > 0 && rest < 0)
            t -= 1;
        else if (t < 0 && rest > 0)
            t += 1;
        return static_cast<std::int64_t>(t);
    };
    // The fixed seed makes the 200000 random pairs the same on every run. Each value is a tenth
    // between 1.4 and 20000.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> tenths(14, 200000);
    for (int i = 0; i < 200000; ++i) {
        const double a = tenths(rng) / 10.0;
        const double b = tenths(rng) / 10.0;
        ASSERT_EQ(ratio_code(a, b), reference(a, b)) << a << " " << b;
        ASSERT_EQ(ratio_code(-a, b), reference(-a, b)) << -a << " " << b;
    }
    // b is chosen so that 10*b/a is a whole number in exact arithmetic, where rounding most easily
    // tips the truncation.
    for (int a = 1; a <= 2000; ++a) {
        for (int m = 1; m <= 70; ++m) {  // b = a * m / 10 lands on integers of 10q
            const double b = a * m / 10.0;
            ASSERT_EQ(ratio_code(a, b), reference(a, b)) << a << " " << b;
            ASSERT_EQ(ratio_code(-a, b), reference(-a, b)) << -a << " " << b;
        }
    }
}

TEST(DecodeCode, WorkedExampleWithEndPair) {
    const auto levels = nec_like({0x00, 0xFF, 0x45, 0xBA});
    // 34 pairs are the lead, 32 bits and the closing pair at index 33, whose r ends the code.
    const CodeDecoding code = decode_code(levels, 34, 20);
    EXPECT_TRUE(code.end_found);
    EXPECT_EQ(code.end_index, 33);
    EXPECT_EQ(code.bit_text, "00000000 11111111 10100010 01011101 ");
    // Each byte's hex is seven spaces and two digits, nine characters that sit under its eight
    // bits and their space.
    EXPECT_EQ(code.hex_text, "       00       FF       45       BA");
    EXPECT_EQ(code.bytes, (std::vector<std::uint8_t>{0x00, 0xFF, 0x45, 0xBA}));
    const CodeLines lines =
        code_lines(code, bit_line_header(1, Language::English), hex_line_header(Language::English));
    EXPECT_EQ(lines.bit_line, "channel 1:(Lead code)+ 00000000 11111111 10100010 01011101 ");
    EXPECT_EQ(lines.hex_line, "HEX data:                 00       FF       45       BA");
}

TEST(DecodeCode, WorkedExampleWithoutEndPair) {
    const auto levels = pairs_of({{9000, 4500},
                                  {560, 1690},
                                  {560, 3000},
                                  {560, 560},
                                  {560, 1690},
                                  {560, 1690},
                                  {560, 560},
                                  {560, 560},
                                  {560, 560},
                                  {560, 1690},
                                  {560, 1690}});
    // The 560/3000 pair has r 53, which reads as 0 without ending the code. With no end found,
    // end_index is the pair count. Bits 10011000 taken least significant first are 1+8+16 = 0x19,
    // and the trailing "11" makes no byte.
    const CodeDecoding code = decode_code(levels, 11, 20);
    EXPECT_FALSE(code.end_found);
    EXPECT_EQ(code.end_index, 11);
    EXPECT_EQ(code.bit_text, "10011000 11");
    EXPECT_EQ(code.hex_text, "       19");
}

struct CoefficientCase {
    const char* what;
    double a, b;
    int k;
    const char* bits;  // decoded bit text of lead + this pair + a 0 pair
};

TEST(DecodeCode, ClassesAgainstTheCoefficient) {
    const CoefficientCase cases[] = {
        {"r equal to K is 0", 500, 1000, 20, "00"},
        {"r just above K is 1", 500, 1050, 20, "10"},
        {"500/1150 is r 22, 0 at K 22", 500, 1150, 22, "00"},
        {"50 <= r <= 60 is 0 and does not end", 500, 2750, 20, "00"},
        {"r 60 does not end", 500, 3000, 20, "00"},
        {"r 61 ends", 500, 3060, 20, ""},
        {"6.1 times is r 60 (6.1 is below 6.1 as a double)", 500, 3050, 20, "00"},
        {"K 0 makes every ratio below 5 a 1", 500, 100, 0, "11"},
        {"K 50 gives only 0", 500, 2400, 50, "00"},
        {"K 70: r 65 is 0 and not an end", 500, 3250, 70, "00"},
        {"K 70: r 71 ends", 500, 3560, 70, ""},
        {"a first level of 0 ends", 0, 500, 20, ""},
        {"a negative first level is divided: r -30 is 0", -560, 1690, 20, "00"},
        // Floored, -22.99.. would be -23, not above K; truncated it is -22.
        {"at K -23, -500 and 1150 are r -22: 1", -500, 1150, -23, "11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto levels = pairs_of({{9000, 4500}, {c.a, c.b}, {560, 560}});
        // Three pairs are read: the lead, the pair under test and a 560/560 pair with r 10. When
        // the pair under test ends the code, that last pair is never read and the text is empty.
        EXPECT_EQ(decode_code(levels, 3, c.k).bit_text, c.bits);
    }
}

TEST(DecodeCode, EndAtTheLeadCodeGivesHeadersOnly) {
    // The lead itself has r 714, so the code ends at index 0 and only the headers are written, the
    // hex one padded.
    const auto levels = pairs_of({{560, 40000}, {560, 1690}});
    const CodeDecoding code = decode_code(levels, 2, 20);
    EXPECT_EQ(code.end_index, 0);
    EXPECT_EQ(code.bit_text, "");
    const CodeLines lines =
        code_lines(code, bit_line_header(2, Language::Chinese), hex_line_header(Language::Chinese));
    EXPECT_EQ(lines.bit_line, "通道2: (头码)+ ");
    EXPECT_EQ(lines.hex_line, "16进制:    ");
}

TEST(DecodeCode, PairsBeyondOneHundredFortyAreClassifiedToo) {
    std::vector<double> levels{9000, 4500};
    // 149 bits of 1 make 18 whole bytes (144 bits). The last 5 bits make no byte but stay in bits.
    for (int i = 0; i < 149; ++i) {
        levels.push_back(560);
        levels.push_back(1690);
    }
    const CodeDecoding code = decode_code(levels, 150, 20);
    EXPECT_FALSE(code.end_found);
    EXPECT_EQ(code.bits.size(), 149u);
    EXPECT_EQ(code.bytes.size(), 18u);
    EXPECT_EQ(code.bits.back(), 1);
}

TEST(DecodeCode, FewerThanTwoPairsGiveNoBits) {
    const auto levels = pairs_of({{9000, 4500}});
    // Only the lead, or nothing at all, leaves no pair to classify.
    EXPECT_EQ(decode_code(levels, 1, 20).bit_text, "");
    EXPECT_EQ(decode_code(levels, 0, 20).bit_text, "");
    // More pairs asked for than levels given: only what is there is read.
    EXPECT_EQ(decode_code(levels, 5, 20).bits.size(), 0u);
}

}  // namespace
}  // namespace lumivex
