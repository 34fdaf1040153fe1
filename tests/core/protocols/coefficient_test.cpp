#include "core/protocols/coefficient.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/decoding/code_decoder.h"
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

// An NEC-like capture from a receiver that stretches marks by `stretch` us.
std::vector<double> stretched_nec(std::initializer_list<int> bytes, double stretch) {
    std::vector<double> levels = test::nec_like(bytes);
    for (std::size_t i = 0; i + 1 < levels.size(); i += 2) {
        levels[i] += stretch;
        levels[i + 1] -= stretch;
    }
    return levels;
}

TEST(Coefficient, SeparatesStretchedMarksWhereTwentyDoesNot) {
    // 760 / 1490: a 1 has a ratio of 1.96, a 0 of 0.47.
    const auto levels = stretched_nec({0x04, 0xFB, 0x08, 0xF7}, 200);
    const int pairs = static_cast<int>(levels.size() / 2);
    const auto wrong = decode_code(levels, pairs, 20).bytes;
    EXPECT_NE(wrong, (std::vector<std::uint8_t>{0x04, 0xFB, 0x08, 0xF7}));

    const std::optional<int> k = propose_coefficient(levels);
    ASSERT_TRUE(k.has_value());
    // The threshold (K + 1) / 10 lies midway on a log scale: sqrt(0.47 * 1.96) = 0.96.
    EXPECT_EQ(*k, 9);
    EXPECT_EQ(decode_code(levels, pairs, *k).bytes,
              (std::vector<std::uint8_t>{0x04, 0xFB, 0x08, 0xF7}));
}

TEST(Coefficient, SeveralCapturesShareOneProposal) {
    // One capture alone leaves a wide gap; the other narrows it from below.
    const auto clean = test::nec_like({0x00, 0xFF, 0x45, 0xBA});  // ratios 1.0 and 3.0
    std::vector<double> wide_zeros = test::nec_like({0x00, 0xFF, 0x45, 0xBA});
    wide_zeros[3] = 800;  // one 0-bit with a ratio of 1.43
    const std::span<const double> both[] = {clean, wide_zeros};
    const std::optional<int> alone = propose_coefficient(clean);
    const std::optional<int> together = propose_coefficient(both);
    ASSERT_TRUE(alone && together);
    EXPECT_EQ(*alone, 16);     // sqrt(1.0 * 3.0) = 1.73 -> K + 1 = 17
    EXPECT_EQ(*together, 20);  // sqrt(1.43 * 3.0) = 2.07 -> K + 1 = 21
}

TEST(Coefficient, NothingWhenTheBitsHaveOneClass) {
    EXPECT_FALSE(propose_coefficient(test::nec_like({0x00, 0x00})).has_value());
    EXPECT_FALSE(propose_coefficient(std::vector<double>{9000, 4500}).has_value());
    EXPECT_FALSE(propose_coefficient(std::vector<double>{}).has_value());
}

}  // namespace
}  // namespace lumivex
