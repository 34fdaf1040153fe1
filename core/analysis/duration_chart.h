// Geometry of the duration histogram's picture: marks up from a middle
// axis, spaces down, on a logarithmic time axis across the picture, with
// readable duration labels. Plain data; the histogram window paints it.
#pragma once

#include <string>
#include <vector>

#include "core/analysis/histogram.h"
#include "core/charts/chart_layout.h"

namespace lumivex {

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
