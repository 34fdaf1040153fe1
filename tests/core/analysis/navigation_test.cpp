#include "core/analysis/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/decoding/wave_layout.h"
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

TEST(WheelZoom, StepsThroughTheZoomStepsAndStopsAtBothEnds) {
    const std::tuple<int, int, int> cases[] = {
        {5, 1, 4},  {5, -1, 6}, {3, 1, 3}, {9, -1, 9}, {5, -2, 7},
        {5, 10, 3}, {4, 0, 4},  {2, 0, 3},  // an index outside the steps comes back inside
    };
    for (const auto& [from, notches, to] : cases)
        EXPECT_EQ(zoom_index_after_wheel(from, notches), to) << from << " " << notches;
}

TEST(WheelZoom, TheTimeUnderThePointerStaysWithinHalfAScrollStep) {
    // For pointers across the window and every pair of neighbouring steps,
    // the pointer's time lands within 35 px of where the pointer is, unless
    // the scroll bar reaches an end.
    constexpr int kScrollMax = 100;
    int checked = 0;
    for (const ZoomStep& from : zoom_steps()) {
        for (const ZoomStep& to : zoom_steps()) {
            if (std::abs(from.zoom_index - to.zoom_index) != 1)
                continue;
            for (int scroll : {0, 3, 40, 100}) {
                for (int in_window = 0; in_window < 1012; in_window += 37) {
                    const int pointer_x = scroll * kLabelSpacing + in_window;
                    const int s = scroll_after_zoom(pointer_x, scroll, from.px_per_us, to.px_per_us,
                                                    kScrollMax);
                    ASSERT_GE(s, 0);
                    ASSERT_LE(s, kScrollMax);
                    const double new_x = pointer_x / from.px_per_us * to.px_per_us;
                    const double landed = new_x - s * kLabelSpacing;
                    if (s == 0 || s == kScrollMax)
                        continue;
                    EXPECT_LE(std::fabs(landed - in_window), kLabelSpacing / 2.0);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 100);
    // Worked example: 700 px at 0.014 is 50 ms, at 0.035 it is column 1750;
    // the pointer was 350 px into the window, so 20 steps bring it back.
    EXPECT_EQ(scroll_after_zoom(700, 5, 0.014, 0.035, 100), 20);
    EXPECT_EQ(scroll_after_zoom(700, 5, 0.014, 0.0014, 100), 0);
}

TEST(FitCapture, TheMostDetailedStepThatShowsTheWholeDrawing) {
    const std::pair<double, int> cases[] = {
        {10000, 3},    // 700 px at 100%
        {14400, 3},    // 1008 px at 100%
        {14500, 4},    // 1015 px at 100% is too wide; 507 px at 50%
        {67500, 5},    // 945 px at 20%
        {1000000, 9},  // 700 px at 1%
        {2000000, 9},  // fits nowhere
    };
    for (const auto& [duration, index] : cases) {
        EXPECT_EQ(fit_zoom_index(duration, 1012), index) << duration;
    }
}

TEST(FitCapture, TheLongestReadyChannelCounts) {
    ChannelStore store;
    store.zoom_index = 6;
    EXPECT_EQ(fit_zoom_index(store, 1012), 6);  // nothing ready
    test::load_channel(store, 1, test::nec_like({0x00, 0xFF, 0x45, 0xBA}));
    // 9000 + 4500 + 32 * 560 + 16 * 1690 + 16 * 560 + 560 + 40000: 756 px at 10%.
    EXPECT_DOUBLE_EQ(drawn_duration_us(store.channel(1)), 107980);
    EXPECT_EQ(fit_zoom_index(store, 1012), 6);
    test::load_channel(store, 3, std::vector<double>(20, 10000));
    EXPECT_EQ(fit_zoom_index(store, 1012), 7);  // 190 ms: 665 px at 5%
    store.channel(3).channel_ready = 0;
    EXPECT_EQ(fit_zoom_index(store, 1012), 6);
}

}  // namespace
}  // namespace lumivex
