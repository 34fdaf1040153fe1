#include "core/decoding/wave_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/capture/level_line.h"

namespace lumivex {
namespace {

// The output is sized to one right edge per level before the call.
std::vector<std::int32_t> edges_of(const std::vector<double>& levels, double px_per_us) {
    std::vector<std::int32_t> x(levels.size());
    lay_out_levels(levels, px_per_us, x);
    return x;
}

// Each edge is the floor of the running total of durations times px_per_us, so fractions carry
// over: at 0.014 the totals 9000, 13500 and 14060 µs give 126, 189 and 196.84 → 196.
TEST(WaveLayout, RightEdgesCarryTheFractionFromLevelToLevel) {
    struct Case {
        const char* what;
        std::vector<double> levels;
        double px_per_us;
        std::vector<std::int32_t> edges;
    };
    // In the 100% case the running totals are 118.3, 236.6, 354.9, 473.2, 591.5 and 709.8 px, and
    // their floors are the expected edges. Levels below a pixel still add up: 10, 10, 10, 60 µs
    // reach 0.42 and then 1.26 px.
    const Case cases[] = {
        {"start-up scale",
         {9000, 4500, 560, 1690, 560, 560},
         0.014,
         {126, 189, 196, 220, 228, 236}},
        // Each level cut alone would give 472, 590, 708 for the last three.
        {"100%", {1690, 1690, 1690, 1690, 1690, 1690}, 0.07, {118, 236, 354, 473, 591, 709}},
        {"levels narrower than a pixel", {10, 10, 10, 60}, 0.014, {0, 0, 0, 1}},
        {"1%", {9000, 4500}, 0.0007, {6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edges_of(c.levels, c.px_per_us), c.edges);
    }
}

// The expected edges show each level adding at most 1,000,000,000 px and the running edge stopping
// at 2147483647, the int32 maximum, instead of wrapping; the later levels stay there.
TEST(WaveLayout, HugeDurationsFromAnEditedFileDoNotOverflow) {
    const auto x = edges_of({1e300, 1e300, 1e300, 5}, 0.07);
    EXPECT_EQ(x[0], 1000000000);
    EXPECT_EQ(x[1], 2000000000);
    EXPECT_EQ(x[2], 2147483647);
    EXPECT_EQ(x[3], 2147483647);
}

// With pair_count 4, six levels are laid out with the start-up edges ending at 236, and the slot
// holding 777 keeps edge 0. Pair counts 0 and 1 draw nothing, and 400 is held to 300 levels.
TEST(WaveLayout, ChannelLayoutRecordsTheDrawnLevelCount) {
    Channel channel;
    const double levels[] = {9000, 4500, 560, 1690, 560, 560};
    std::copy(std::begin(levels), std::end(levels), channel.wave_levels.begin());
    channel.wave_levels[6] = 777;  // beyond pair_count: not drawn
    channel.pair_count = 4;
    lay_out_channel(channel, 0.014);
    EXPECT_EQ(channel.drawn_level_count, 6);
    EXPECT_EQ(channel.wave_x[5], 236);
    EXPECT_EQ(channel.wave_x[6], 0);

    for (int pair_count : {0, 1}) {
        channel.pair_count = pair_count;
        lay_out_channel(channel, 0.014);
        EXPECT_EQ(channel.drawn_level_count, 0);
    }
    channel.pair_count = 400;  // never more than the channel's capacity
    lay_out_channel(channel, 0.014);
    EXPECT_EQ(channel.drawn_level_count, 300);
}

// line_pixels orders each run from its smaller end and drops the point given last: (126,70) to
// (126,28) covers y 29..70, and a zero-length line gives an empty result.
TEST(WaveLayout, LinesLeaveOutTheirEndPoint) {
    EXPECT_EQ(line_pixels(0, 28, 126, 28), (PixelRun{0, 28, 125, 28}));
    EXPECT_EQ(line_pixels(126, 70, 126, 28), (PixelRun{126, 29, 126, 70}));
    EXPECT_EQ(line_pixels(14, 84, 14, 79), (PixelRun{14, 80, 14, 84}));
    EXPECT_FALSE(line_pixels(5, 5, 5, 5));
}

// For channel 3 the high line is y 196 and the low line is 238. Each vertical edge stops one pixel
// short of the line it reaches, so the falling edge covers 196..237 and the rising edge 197..238.
TEST(WaveLayout, WaveRunsOfAChannelStartAtZeroInItsBand) {
    const std::vector<std::int32_t> x{126, 189};
    const std::vector<PixelRun> expected{
        {0, 196, 125, 196},    // high level of channel 3
        {126, 196, 126, 237},  // falling edge
        {126, 238, 188, 238},  // low level
        {189, 197, 189, 238},  // rising edge
    };
    EXPECT_EQ(wave_runs(3, x, 2, 8800), expected);

    // Clipped to the picture; edges outside are left out.
    const std::vector<std::int32_t> far{9000, 9500};
    EXPECT_EQ(wave_runs(1, far, 2, 8800), (std::vector<PixelRun>{{0, 28, 8799, 28}}));
}

// Rows every 14 px from 0 to 364 give 27 full-width runs, which come first; columns every 14 px
// from 0 to 8792 give 629 full-height runs.
TEST(Background, GridRowsAndColumnsEveryFourteenPixels) {
    const auto runs = grid_runs(8800, 369);
    ASSERT_EQ(runs.size(), 27u + 629u);
    EXPECT_EQ(runs.front(), (PixelRun{0, 0, 8799, 0}));
    EXPECT_EQ(runs[26], (PixelRun{0, 364, 8799, 364}));
    EXPECT_EQ(runs[27], (PixelRun{0, 0, 0, 368}));
    EXPECT_EQ(runs.back(), (PixelRun{8792, 0, 8792, 368}));
}

// The base lines at y 84, 168, 252 and 336 come first. Ticks rise from each base line, 5 px every
// 14 px and 9 px every 70 px, up to x 8792 and x 8750, and none are drawn past the width.
TEST(Background, BaseLinesThenShortAndLongTicks) {
    const auto runs = base_and_tick_runs(8800, 369);
    EXPECT_EQ(runs[0], (PixelRun{0, 84, 8799, 84}));
    EXPECT_EQ(runs[3], (PixelRun{0, 336, 8799, 336}));
    auto has = [&runs](PixelRun r) { return std::find(runs.begin(), runs.end(), r) != runs.end(); };
    EXPECT_TRUE(has({14, 80, 14, 84}));  // short tick, 5 px
    EXPECT_TRUE(has({70, 76, 70, 84}));  // long tick, 9 px
    EXPECT_TRUE(has({8792, 332, 8792, 336}));
    EXPECT_TRUE(has({8750, 160, 8750, 168}));
    EXPECT_FALSE(has({8820, 76, 8820, 84}));
    // 629 short and 126 long ticks per base line.
    EXPECT_EQ(runs.size(), 4u + 4u * (629u + 126u));
}

// Labels sit 4 px below each base line, four per long-tick column, ordered by x first. The text is
// x/70 times the label step: at zoom 5, x 8750 gives 125 × 5 = 625ms.
TEST(Background, TimeLabelsOnlyAtZoomStepsThreeToNine) {
    const auto at5 = time_labels(8800, 5);
    ASSERT_EQ(at5.size(), 4u * 126u);
    EXPECT_EQ(at5[0].text, "0ms");
    EXPECT_EQ(at5[0].y, 88);
    EXPECT_EQ(at5[3].y, 340);
    EXPECT_EQ(at5[4].x, 70);
    EXPECT_EQ(at5[4].text, "5ms");
    EXPECT_EQ(at5.back().x, 8750);
    EXPECT_EQ(at5.back().text, "625ms");
    EXPECT_EQ(time_labels(8800, 3)[4].text, "1ms");
    EXPECT_EQ(time_labels(8800, 9).back().text, "12500ms");
    for (int zoom : {0, 2, 10, -1})
        EXPECT_TRUE(time_labels(8800, zoom).empty()) << zoom;
}

// For steps 3 to 9 in order, 70 px spans label_step_ms: 70 / 0.014 = 5000 µs = 5 ms.
TEST(ZoomSteps, SeventyPixelsSpanTheLabelStep) {
    ASSERT_EQ(zoom_steps().size(), 7u);
    int expected_index = 3;
    for (const ZoomStep& step : zoom_steps()) {
        EXPECT_EQ(step.zoom_index, expected_index++);
        EXPECT_NEAR(70 / step.px_per_us, step.label_step_ms * 1000.0, 1e-6);
    }
    EXPECT_EQ(zoom_step(5)->px_per_us, 0.014);
    EXPECT_EQ(zoom_step(2), nullptr);
}

// Channel N's band runs from its high line down to one pixel above its low line, so channel 1
// covers 28..69; gaps and negative y give 0.
TEST(Readout, BandsReachFromTheHighLineToAboveTheLowLine) {
    const std::pair<int, int> cases[] = {{27, 0},  {28, 1},  {69, 1},  {70, 0},  {111, 0},
                                         {112, 2}, {153, 2}, {154, 0}, {196, 3}, {237, 3},
                                         {280, 4}, {321, 4}, {322, 0}, {-5, 0}};
    for (const auto& [y, ch] : cases)
        EXPECT_EQ(band_channel(y), ch) << "y " << y;
}

// After layout the edges are 126, 189, 196, 220, 228 and 236. The readout takes the first level
// whose edge is at or right of x, so x 126 is still level 1 and x 237 finds nothing.
TEST(Readout, NamesTheFirstLevelEndingAtOrRightOfThePointer) {
    ChannelStore store;
    Channel& ch1 = store.channel(1);
    const double levels[] = {9000, 4500, 560, 1690, 560, 560};
    std::copy(std::begin(levels), std::end(levels), ch1.wave_levels.begin());
    ch1.pair_count = 4;
    // Only channel 1 is ready; channel 2, whose band 112..153 holds y 120, is not.
    ch1.channel_ready = 1;
    lay_out_channel(ch1, 0.014);

    struct Case {
        int x;
        bool found;
        const char* second;
    };
    const Case cases[] = {{0, true, "1H_9000"},   {100, true, "1H_9000"}, {126, true, "1H_9000"},
                          {127, true, "2L_4500"}, {236, true, "6L_560"},  {237, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Readout r = find_readout(store, c.x, 50);
        EXPECT_EQ(r.found, c.found);
        if (c.found) {
            EXPECT_EQ(r.channel, 1);
            EXPECT_EQ(r.second_line(), c.second);
            EXPECT_EQ(r.first_line(Language::English), "channel 1");
            EXPECT_EQ(r.first_line(Language::Chinese), "第 1 通道");
        } else {
            EXPECT_EQ(r.channel, 0);
            EXPECT_EQ(r.level_number, 0);
        }
    }
    // Between bands, or in the band of a channel that is not ready.
    EXPECT_FALSE(find_readout(store, 100, 70).found);
    EXPECT_FALSE(find_readout(store, 100, 120).found);
    EXPECT_EQ(ready_band_channel(store, 120), 0);
    EXPECT_EQ(ready_band_channel(store, 69), 1);
}

}  // namespace
}  // namespace lumivex
