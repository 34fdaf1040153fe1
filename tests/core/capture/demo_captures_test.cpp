#include "core/capture/demo_captures.h"

#include <gtest/gtest.h>

#include "core/capture/frame_decoder.h"
#include "core/capture/level_line.h"
#include "tests/core/capture/frame_test_support.h"

namespace lumivex {
namespace {

TEST(DemoCaptures, EveryCaptureTravelsThroughAFrameUnchanged) {
    const auto& captures = demo_captures();
    ASSERT_EQ(captures.size(), 6u);
    for (const DemoCapture& capture : captures) {
        SCOPED_TRACE(capture.name);
        auto reports = encode_frame(capture.levels);
        ASSERT_TRUE(reports) << reports.error();
        ChannelStore store;
        const DecodedFrame frame = test::feed(store, *reports);
        EXPECT_EQ(frame.level_line, level_line(capture.levels));
        EXPECT_EQ(frame.level_count, static_cast<int>(capture.levels.size()));
    }
}

TEST(DemoCaptures, RealisticShapes) {
    const auto& c = demo_captures();
    // NEC: lead, 32 bits, stop mark and gap.
    EXPECT_EQ(c[0].levels.size(), 2u + 64u + 2u);
    EXPECT_EQ(c[0].levels[0], 9000);
    EXPECT_EQ(c[0].levels[1], 4500);
    // NEC repeat: 9000 / 2250 and a 560 mark.
    EXPECT_EQ((std::vector<double>(c[1].levels.begin(), c[1].levels.begin() + 3)),
              (std::vector<double>{9000, 2250, 560}));
    EXPECT_EQ(c[2].levels[0], 4500);
    EXPECT_EQ(c[2].levels[1], 4500);
    // Sony 12-bit: start and 12 marks of 600 or 1200.
    EXPECT_EQ(c[3].levels.size(), 26u);
    EXPECT_EQ(c[3].levels[0], 2400);
    for (std::size_t i = 2; i < 26; i += 2) {
        EXPECT_TRUE(c[3].levels[i] == 600 || c[3].levels[i] == 1200) << i;
    }
    // RC5: only one or two half-bits of 889 us between the gap.
    for (std::size_t i = 0; i + 1 < c[4].levels.size(); ++i) {
        EXPECT_TRUE(c[4].levels[i] == 889 || c[4].levels[i] == 1778) << i;
    }
    // The air conditioner's long frame: more than 100 pairs.
    EXPECT_GT(c[5].levels.size(), 200u);
    EXPECT_LE(c[5].levels.size(), static_cast<std::size_t>(kMaxFrameLevels));
}

}  // namespace
}  // namespace lumivex
