/*
 * Computes where the duration histogram's bars and axis labels go. duration_x maps a duration onto
 * the logarithmic axis in the same steps the histogram's bins use, so a bin's lower edge lands at
 * that bin's left column. duration_chart_layout sizes each bin's mark bar upward and space bar
 * downward against the largest count, then asks duration_ticks for labels that keep their
 * distance.
 */
#include "core/analysis/duration_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumivex {

double duration_x(const DurationHistogram& histogram, double bin_width, double us) {
    // Zero, negative and NaN durations have no logarithm, so they get x -1, left of the picture.
    if (!(us > 0))
        return -1;
    // The bin step scaled by the bin width: with 24 bins per decade, first_step 48 and 10 px per
    // bin, 1000 µs is step 72, bin 24, x 240.
    return (std::log10(us) * histogram.bins_per_decade -
            static_cast<double>(histogram.first_step)) *
           bin_width;
}

std::string duration_label(double us) {
    char text[32];
    // %g drops trailing zeros, so 1500 µs reads "1.5 ms".
    if (us < 1000)
        std::snprintf(text, sizeof text, "%g µs", us);
    else
        std::snprintf(text, sizeof text, "%g ms", us / 1000);
    return text;
}

std::vector<DurationTick> duration_ticks(const DurationHistogram& histogram, int width,
                                         int min_spacing) {
    if (histogram.bins.empty() || width <= 0)
        return {};
    const double bin_width =
        static_cast<double>(width) / static_cast<double>(histogram.bins.size());
    const double from = histogram.bins.front().from_us;
    const double to = histogram.bins.back().to_us;
    // From the densest choice of steps per decade to the sparsest; the first
    // whose ticks keep their distance wins.
    static const std::vector<std::vector<int>> kChoices = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 5}, {1, 2, 5}, {1, 3}, {1}};
    std::vector<DurationTick> ticks;
    for (const std::vector<int>& steps : kChoices) {
        ticks.clear();
        // Starts at the power of ten at or below the first bin's lower edge, so multiples in that
        // decade that fall before the bins are tried and then skipped below.
        for (double decade = std::pow(10.0, std::floor(std::log10(from))); decade <= to;
             decade *= 10) {
            for (int m : steps) {
                const double us = m * decade;
                const double x = duration_x(histogram, bin_width, us);
                // The small relative allowance keeps a tick whose duration equals the first bin's
                // edge but comes out of rounding just under it.
                if (us < from * (1 - 1e-9) || x >= width)
                    continue;
                ticks.push_back({us, static_cast<int>(x), duration_label(us)});
            }
        }
        // If even the sparsest choice crowds, its ticks are returned anyway, since the loop then
        // ends without breaking.
        bool apart = true;
        for (std::size_t i = 1; i < ticks.size(); ++i)
            apart = apart && ticks[i].x - ticks[i - 1].x >= min_spacing;
        if (apart)
            break;
    }
    return ticks;
}

DurationChartLayout duration_chart_layout(const DurationHistogram& histogram, int width, int height,
                                          int min_tick_spacing) {
    DurationChartLayout layout;
    // The axis sits at mid-height even when there are no bins to draw.
    layout.axis_y = height / 2;
    const int bins = static_cast<int>(histogram.bins.size());
    if (bins == 0 || width <= 0)
        return layout;
    layout.bin_width = static_cast<double>(width) / bins;
    // At least 1, so a histogram whose bins are all empty does not divide by zero.
    const int largest = std::max(1, histogram.largest_count());
    // Bars grow from the axis up to the label rows at most: with height 200, the largest count
    // gets 100 - 14 = 86 px.
    const double room = layout.axis_y - kDurationLabelRows;
    for (int i = 0; i < bins; ++i) {
        const HistogramBin& bin = histogram.bins[static_cast<std::size_t>(i)];
        const int x0 = static_cast<int>(i * layout.bin_width);
        // The width comes from the truncated edges of neighbouring bins, minus one column as a
        // gap, and is never under 1 px.
        const int w = std::max(1, static_cast<int>((i + 1) * layout.bin_width) - x0 - 1);
        // ceil gives any non-zero count at least one row.
        const int up = static_cast<int>(std::ceil(room * bin.marks / largest));
        const int down = static_cast<int>(std::ceil(room * bin.spaces / largest));
        layout.marks.push_back({x0, layout.axis_y - up, w, up});
        layout.spaces.push_back({x0, layout.axis_y + 1, w, down});
    }
    layout.ticks = duration_ticks(histogram, width, min_tick_spacing);
    return layout;
}

}  // namespace lumivex
