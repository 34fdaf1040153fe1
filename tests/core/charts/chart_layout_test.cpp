#include "core/charts/chart_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivex {
namespace {

struct AxisCase {
    double largest;
    bool whole_numbers;
    double top;
    double step;
    std::vector<std::string> labels;
};

TEST(ChartLayout, ValueAxesHaveNiceStepsAndLabelsThatDiffer) {
    const AxisCase cases[] = {
        // Small counts: steps of one, never half counts that read "0, 0, 1, 1".
        {1, true, 1, 1, {"0", "1"}},
        {3, true, 3, 1, {"0", "1", "2", "3"}},
        {5, true, 5, 1, {"0", "1", "2", "3", "4", "5"}},
        {7, true, 8, 2, {"0", "2", "4", "6", "8"}},
        {20, true, 20, 5, {"0", "5", "10", "15", "20"}},
        {23, true, 25, 5, {"0", "5", "10", "15", "20", "25"}},
        {1234, true, 1500, 500, {"0", "500", "1000", "1500"}},
        // Nothing to show: one step.
        {0, true, 1, 1, {"0", "1"}},
        // Fractions where they are wanted.
        {1, false, 1, 0.2, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {0.07, false, 0.08, 0.02, {"0.00", "0.02", "0.04", "0.06", "0.08"}},
    };
    for (const AxisCase& c : cases) {
        const ValueAxis axis = nice_value_axis(c.largest, 6, c.whole_numbers);
        EXPECT_DOUBLE_EQ(axis.top, c.top) << c.largest;
        EXPECT_DOUBLE_EQ(axis.step, c.step) << c.largest;
        std::vector<std::string> labels;
        for (double tick : axis.ticks)
            labels.push_back(tick_label(tick, axis.decimals));
        EXPECT_EQ(labels, c.labels) << c.largest;
    }
}

TEST(ChartLayout, StackedBarsStandOnTheAxisAndTouch) {
    const ChartRect plot{50, 20, 400, 200};
    // Two series (passed, failed) over three categories; the third bar's
    // failed part is missing from its series.
    const std::vector<std::vector<double>> values = {{18, 20, 9}, {2, 0}};
    const BarChartLayout layout = bar_chart_layout(plot, values, 3, 6, true);
    EXPECT_DOUBLE_EQ(layout.axis.top, 20);
    ASSERT_EQ(layout.bars.size(), 3u);
    ASSERT_EQ(layout.category_x.size(), 3u);
    EXPECT_EQ(layout.band_width, 133);
    for (std::size_t c = 0; c < 3; ++c) {
        const std::vector<ChartRect>& bar = layout.bars[c];
        ASSERT_EQ(bar.size(), 2u);
        EXPECT_EQ(bar[0].bottom(), plot.bottom()) << c;
        EXPECT_EQ(bar[1].bottom(), bar[0].y) << c;  // no gap, no overlap
        EXPECT_EQ(bar[0].width, 67) << c;           // half the band
        EXPECT_EQ(bar[0].x + bar[0].width / 2, layout.category_x[c]) << c;
    }
    // 18 of 20 is 180 of 200 rows; the whole of the first bar is the top.
    EXPECT_EQ(layout.bars[0][0].height, 180);
    EXPECT_EQ(layout.bars[0][1].height, 20);
    EXPECT_EQ(layout.bars[0][1].y, plot.y);
    EXPECT_EQ(layout.bars[1][0].height, 200);
    EXPECT_EQ(layout.bars[1][1].height, 0);
    EXPECT_EQ(layout.bars[2][0].height, 90);
    EXPECT_EQ(layout.bars[2][1].height, 0);
    // Ticks from the bottom row up to the top row of the plot.
    ASSERT_EQ(layout.tick_y.size(), 5u);
    EXPECT_EQ(layout.tick_y.front(), plot.bottom() - 1);
    EXPECT_EQ(layout.tick_y[2], plot.y + 100);
    EXPECT_EQ(layout.tick_y.back(), plot.y);
}

TEST(ChartLayout, NoCategoriesOrNoValuesGiveAnEmptyPlotWithAnAxis) {
    const ChartRect plot{0, 0, 100, 50};
    const BarChartLayout none = bar_chart_layout(plot, {{}, {}}, 0, 6, true);
    EXPECT_TRUE(none.bars.empty());
    EXPECT_EQ(none.tick_y.size(), 2u);
    const BarChartLayout zeros = bar_chart_layout(plot, {{0, 0}}, 2, 6, true);
    ASSERT_EQ(zeros.bars.size(), 2u);
    EXPECT_EQ(zeros.bars[1][0].height, 0);
    EXPECT_DOUBLE_EQ(zeros.axis.top, 1);
}

}  // namespace
}  // namespace lumivex
