// Geometry of the small charts of the windows (the yield bars, the deviation
// histogram, the duration histogram): value axes with readable tick values,
// the rectangles of stacked bars and the places of their labels. Plain data;
// the windows only paint what these functions return, so a test reads the
// bars and ticks without a window.
#pragma once

#include <string>
#include <vector>

#include "analysis/histogram.h"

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

// --- the duration histogram: marks up from a middle axis, spaces down, on a
// logarithmic time axis across the picture
struct DurationTick {
    double us = 0;
    int x = 0;
    std::string label;  // "500 µs", "1 ms", "20 ms"
};

struct DurationChartLayout {
    double bin_width = 0;           // pixels per bin
    int axis_y = 0;                 // the row between marks and spaces
    std::vector<ChartRect> marks;   // one per bin, height 0 when empty
    std::vector<ChartRect> spaces;  // one per bin
    std::vector<DurationTick> ticks;
};

// Rows at the top kept for the tick labels.
inline constexpr int kDurationLabelRows = 14;

// The x of a duration on the histogram's axis (may lie outside the picture).
double duration_x(const DurationHistogram& histogram, double bin_width, double us);

// "500 µs", "1 ms", "1.5 ms", "20 ms".
std::string duration_label(double us);

// Ticks at 1, 2 and 5 (more where there is room, fewer where there is not)
// times each power of ten within the picture, no two closer than
// `min_spacing` pixels.
std::vector<DurationTick> duration_ticks(const DurationHistogram& histogram, int width,
                                         int min_spacing);

DurationChartLayout duration_chart_layout(const DurationHistogram& histogram, int width, int height,
                                          int min_tick_spacing);

}  // namespace lumivex
