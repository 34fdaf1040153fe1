/*
 * Checks how a duration histogram is drawn: which axis labels fit a width at a minimum spacing,
 * and how mark and space bars stand on a middle axis. Both tests use one NEC-like frame's
 * histogram.
 */
#include "core/analysis/duration_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ir_signals.h"

namespace lumivex {
namespace {

TEST(DurationChart, DurationAxisLabelsAreSpreadAndKeepTheirDistance) {
    // An NEC frame spans 560 µs to its 40 ms gap: more labels than one per decade.
    const DurationHistogram nec = duration_histogram(test::nec_like({0x00, 0xFF, 0x45, 0xBA}));
    // At 600 px with labels at least 50 px apart, seven labels cover the frame's range from 560 µs
    // to the 40 ms gap.
    const std::vector<DurationTick> ticks = duration_ticks(nec, 600, 50);
    std::vector<std::string> labels;
    for (const DurationTick& t : ticks)
        labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1 ms", "2 ms", "3 ms", "5 ms", "10 ms", "20 ms",
                                                "30 ms"}));
    // Narrower: fewer labels, still apart.
    const std::vector<DurationTick> narrow = duration_ticks(nec, 200, 50);
    labels.clear();
    for (const DurationTick& t : narrow)
        labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1 ms", "3 ms", "10 ms", "30 ms"}));
    for (const auto* set : {&ticks, &narrow}) {
        for (std::size_t i = 1; i < set->size(); ++i)
            EXPECT_GE((*set)[i].x - (*set)[i - 1].x, 50);
    }
    // Each tick sits where its duration falls on the bins.
    const double bin_width = 600.0 / static_cast<double>(nec.bins.size());
    for (const DurationTick& t : ticks) {
        const int bin = nec.bin_of(t.us);
        ASSERT_GE(bin, 0) << t.label;
        EXPECT_GE(t.x, static_cast<int>(bin * bin_width) - 1) << t.label;
        EXPECT_LE(t.x, static_cast<int>((bin + 1) * bin_width)) << t.label;
    }
}

TEST(DurationChart, DurationBarsStandOnTheMiddleAxis) {
    const DurationHistogram nec = duration_histogram(test::nec_like({0x00, 0xFF, 0x45, 0xBA}));
    // A height of 240 puts the axis at row 120: mark bars end on it, and space bars begin one row
    // below.
    const DurationChartLayout layout = duration_chart_layout(nec, 600, 240, 50);
    EXPECT_EQ(layout.axis_y, 120);
    ASSERT_EQ(layout.marks.size(), nec.bins.size());
    const int bin560 = nec.bin_of(560);
    // The fullest bin reaches the labels' rows; bars never reach into them.
    const int largest = nec.largest_count();
    for (std::size_t i = 0; i < nec.bins.size(); ++i) {
        EXPECT_EQ(layout.marks[i].bottom(), 120);
        EXPECT_EQ(layout.spaces[i].y, 121);
        EXPECT_GE(layout.marks[i].y, kDurationLabelRows);
        EXPECT_EQ(layout.marks[i].height > 0, nec.bins[i].marks > 0);
        if (nec.bins[i].marks == largest) {
            EXPECT_EQ(layout.marks[i].y, kDurationLabelRows);
        }
    }
    // The 560 µs bin counts both marks and spaces, so both of its bars show.
    EXPECT_GT(layout.marks[static_cast<std::size_t>(bin560)].height, 0);
    EXPECT_GT(layout.spaces[static_cast<std::size_t>(bin560)].height, 0);
}

}  // namespace
}  // namespace lumivex
