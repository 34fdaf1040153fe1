// Geometry of the bar charts of the windows (the yield bars, the deviation
// histogram): value axes with readable tick values, the rectangles of stacked
// bars and the places of their labels. Plain data; the windows only paint
// what these functions return, so a test reads the bars and ticks without a
// window.
#pragma once

#include <string>
#include <vector>

namespace lumivex {

// A rectangle in pixels; y grows downwards as on a picture.
struct ChartRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }    // first column after it
    int bottom() const { return y + height; }  // first row below it
    bool operator==(const ChartRect&) const = default;
};

// A value axis from 0 up: the top and the step are "nice" numbers (1, 2 or 5
// times a power of ten), the top a whole number of steps at or above the
// largest value. With whole_numbers (counts) the step is never below 1, so
// every tick is a whole number and no two ticks read the same.
struct ValueAxis {
    double top = 1;
    double step = 1;
    int decimals = 0;           // digits after the point the tick labels need
    std::vector<double> ticks;  // 0, step, 2 step, ..., top
};
ValueAxis nice_value_axis(double largest, int most_ticks, bool whole_numbers);

// A tick value as its label: "0", "5", "2.5", "1000" (no group separators).
std::string tick_label(double value, int decimals);

// Stacked bars in a plot area: one bar per category, its series stacked from
// the axis up in their order.
struct BarChartLayout {
    ChartRect plot;
    ValueAxis axis;
    std::vector<int> tick_y;      // the row of each tick of the axis
    std::vector<int> category_x;  // the middle of each category's band
    int band_width = 0;           // the room of one category
    // bars[category][series]; a value of 0 (or less) has height 0. The parts
    // of one bar touch without gap or overlap.
    std::vector<std::vector<ChartRect>> bars;
};

// The share of a category's band its bar takes.
inline constexpr double kBarShare = 0.5;

// values[series][category]; a series shorter than the categories counts 0
// for the missing ones.
BarChartLayout bar_chart_layout(const ChartRect& plot,
                                const std::vector<std::vector<double>>& values, int categories,
                                int most_ticks, bool whole_numbers);

// The row of a value on the axis of a layout (the plot's bottom row is 0).
int value_row(const ChartRect& plot, const ValueAxis& axis, double value);

}  // namespace lumivex
