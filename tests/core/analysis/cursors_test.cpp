/*
 * Checks placing time cursors on a laid-out wave and reading them back. place_cursor turns a
 * clicked column into a time, snapping to a nearby edge and taking that edge's exact running-sum
 * time. cursor_x maps a cursor to a column at any zoom, following its edge while it is drawn and
 * its time otherwise.
 */
#include "core/analysis/cursors.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/decoding/wave_layout.h"

namespace lumivex {
namespace {

class Cursors : public testing::Test {
  protected:
    std::vector<std::int32_t> laid_out(double px_per_us) {
        std::vector<std::int32_t> x(levels.size());
        lay_out_levels(levels, px_per_us, x);
        return x;
    }
    // Edges at 0.014 px/µs: 126, 189, 196, 220, 228, 236.
    const std::vector<double> levels{9000, 4500, 560, 1690, 560, 560};
};

TEST_F(Cursors, AClickNearAnEdgeSnapsToItAndTakesItsExactTime) {
    const auto x = laid_out(0.014);
    // Columns truncate edge times at 0.014 px/µs: 14060 × 0.014 = 196.84 gives 196, and 15750
    // gives 220.5, so 220.
    ASSERT_EQ(x, (std::vector<std::int32_t>{126, 189, 196, 220, 228, 236}));
    struct Case {
        int click;
        int edge;
        double time;
    };
    // Snapping reaches 4 px but not 5: 192 is 3 px from 189, 240 is 4 px past 236, while 241 is 5
    // px away and keeps its own time with channel 0.
    const Case cases[] = {
        {126, 0, 9000},  {130, 0, 9000},         {122, 0, 9000},
        {192, 1, 13500}, {193, 2, 14060},        {224, 3, 15750},  // a tie goes to the earlier edge
        {240, 5, 16870}, {241, -1, 241 / 0.014}, {160, -1, 160 / 0.014},
    };
    for (const Case& c : cases) {
        const Cursor cursor = place_cursor(c.click, 0.014, 2, x, levels);
        EXPECT_EQ(cursor.edge, c.edge) << c.click;
        EXPECT_EQ(cursor.channel, c.edge >= 0 ? 2 : 0) << c.click;
        EXPECT_DOUBLE_EQ(cursor.time_us, c.time) << c.click;
    }
    // Nothing drawn: nothing to snap to.
    EXPECT_EQ(place_cursor(126, 0.014, 1, {}, {}).edge, -1);
}

TEST_F(Cursors, ASnappedCursorStaysOnItsEdgeAtEveryZoomStep) {
    // Column 194 is 2 px from edge 2 at 196 and 5 px from 189. Without a layout, its 14060 µs at
    // 0.07 px/µs is 984.2, so column 984.
    const Cursor cursor = place_cursor(194, 0.014, 1, laid_out(0.014), levels);
    ASSERT_EQ(cursor.edge, 2);
    for (const ZoomStep& step : zoom_steps()) {
        const auto x = laid_out(step.px_per_us);
        EXPECT_EQ(cursor_x(cursor, step.px_per_us, x), x[2]) << step.zoom_index;
    }
    // With its edge no longer drawn, its time places it.
    EXPECT_EQ(cursor_x(cursor, 0.07, std::span<const std::int32_t>()), 984);
}

TEST(CursorColumns, EveryColumnComesBackAtEveryZoomStep) {
    for (const ZoomStep& step : zoom_steps()) {
        for (int x = 0; x < kWaveImageWidth; ++x) {
            // An unsnapped cursor (edge -1) tests only the round trip from time to column.
            const Cursor cursor{time_at_x(x, step.px_per_us), 0, -1};
            ASSERT_EQ(cursor_x(cursor, step.px_per_us, {}), x) << step.zoom_index;
        }
    }
}

TEST(CursorReading, DeltaAndFrequency) {
    const CursorReading r = read_cursors({9000, 1, 0}, {13500, 1, 1});
    EXPECT_DOUBLE_EQ(r.delta_us, 4500);
    EXPECT_DOUBLE_EQ(*r.frequency_hz, 1e6 / 4500);
    // Delta is the second time minus the first and may be negative; the frequency uses its size,
    // and equal times give no frequency.
    const CursorReading back = read_cursors({13500, 0, -1}, {9000, 0, -1});
    EXPECT_DOUBLE_EQ(back.delta_us, -4500);
    EXPECT_DOUBLE_EQ(*back.frequency_hz, 1e6 / 4500);
    EXPECT_FALSE(read_cursors({100, 0, -1}, {100, 0, -1}).frequency_hz);
}

TEST(EdgeTimes, RunningSums) {
    EXPECT_EQ(edge_times(std::array{9000.0, 4500.0, 560.0}),
              (std::vector<double>{9000, 13500, 14060}));
    EXPECT_TRUE(edge_times({}).empty());
}

}  // namespace
}  // namespace lumivex
