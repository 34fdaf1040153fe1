#include "core/capture/frame_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/capture/channel_store.h"
#include "tests/core/capture/frame_test_support.h"

namespace lumivex {
namespace {

TEST(EncodeLevel, EveryTripleDecodesBackThroughItsEncoding) {
    // Walk the whole range of counts in steps that hit every high byte and
    // both ends of each: encode(decode(bytes)) must decode to the same value.
    for (int h = 0; h < 256; ++h) {
        for (int count : {0, 1, 11, 12, 13, 600, 30000, 65534, 65535}) {
            const auto m = static_cast<std::uint8_t>(count >> 8);
            const auto l = static_cast<std::uint8_t>(count & 0xFF);
            const auto hb = static_cast<std::uint8_t>(h);
            for (bool high : {true, false}) {
                const double us = high ? high_level_us(m, l, hb) : low_level_us(m, l, hb);
                const auto bytes = encode_level(us, high);
                ASSERT_TRUE(bytes) << us;
                const double back = high ? high_level_us(bytes->m, bytes->l, bytes->h)
                                         : low_level_us(bytes->m, bytes->l, bytes->h);
                ASSERT_EQ(back, us) << "h=" << h << " count=" << count;
            }
        }
    }
}

TEST(EncodeLevel, RefusesWhatNoFrameCanCarry) {
    EXPECT_FALSE(encode_level(1.3, true));     // below the smallest high level
    EXPECT_FALSE(encode_level(1.5, false));    // below the smallest low level
    EXPECT_FALSE(encode_level(560.05, true));  // not whole tenths
    // Found by fuzzing: values a hair away from a tenth are not tenths.
    EXPECT_FALSE(encode_level(287.00000000287957, true));
    EXPECT_FALSE(encode_level(230.00000000092300416, true));
    EXPECT_FALSE(encode_level(5465.0, true));     // in the gap where H steps to 1
    EXPECT_FALSE(encode_level(1399755.1, true));  // above the largest high level
    EXPECT_FALSE(encode_level(-1, true));
    EXPECT_TRUE(encode_level(1.4, true));
    EXPECT_TRUE(encode_level(1399755.3, false));
}

TEST(EncodeFrame, RoundTripsRandomCaptures) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> tenths(14, 200000);
    std::uniform_int_distribution<int> pairs(0, kMaxFramePairs);
    ChannelStore store;
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<double> levels;
        const int n = pairs(rng);
        while (static_cast<int>(levels.size()) < 2 * n) {
            const double us = tenths(rng) / 10.0;
            if (encode_level(us, levels.size() % 2 == 0))
                levels.push_back(us);
        }
        auto reports = encode_frame(levels);
        ASSERT_TRUE(reports) << reports.error();
        const DecodedFrame frame = test::feed(store, *reports);
        ASSERT_EQ(frame.level_count, 2 * n);
        ASSERT_EQ(frame.n, n + 1);
        for (int i = 0; i < 2 * n; ++i) {
            ASSERT_EQ(frame.levels[static_cast<std::size_t>(i)],
                      levels[static_cast<std::size_t>(i)]);
        }
    }
}

TEST(EncodeFrame, ErrorsNameTheProblem) {
    const std::vector<double> odd{9000, 4500, 560};
    EXPECT_EQ(encode_frame(odd).error(), "a frame carries whole pairs, but 3 levels were given");
    const std::vector<double> too_many(272, 560.0);
    EXPECT_FALSE(encode_frame(too_many));
    const std::vector<double> bad{9000, 4500, 560.05, 560};
    EXPECT_EQ(encode_frame(bad).error(), "level 3 (H_560.05) cannot be carried by a frame");
}

}  // namespace
}  // namespace lumivex
