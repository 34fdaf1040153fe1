/*
 * Turns chart data into pixel geometry. nice_value_axis picks a step of 1, 2 or 5 times a power of
 * ten and the ticks up to a top at or above the largest value. value_row maps a value on that axis
 * to a pixel row. bar_chart_layout sums each category's series to size the axis, then places the
 * category bands and stacks one rectangle per series from the axis up. tick_label prints a tick
 * with the axis's decimals.
 */
#include "core/charts/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumivex {

ValueAxis nice_value_axis(double largest, int most_ticks, bool whole_numbers) {
    // Non-finite, zero or negative input is treated as 1, so the logarithms below stay defined and
    // the axis still has a tick above 0.
    if (!std::isfinite(largest) || largest <= 0)
        largest = 1;
    const int intervals = std::max(1, most_ticks - 1);
    const double raw = largest / intervals;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    // Example: largest 37 with 6 ticks gives raw 7.4 and magnitude 1; 1, 2 and 5 are all below
    // 7.4, so the step stays 10, count is ceil(3.7) = 4 and the ticks are 0, 10, 20, 30, 40.
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * magnitude >= raw * (1 - 1e-12)) {
            step = m * magnitude;
            break;
        }
    }
    if (whole_numbers)
        step = std::max(step, 1.0);
    ValueAxis axis;
    axis.step = step;
    // Steps below 1 are 1, 2 or 5 times a negative power of ten, so this is that exponent: 0.5 and
    // 0.2 give 1 decimal, 0.05 gives 2; the small offset keeps 0.1 at 1 decimal if log10 comes out
    // a hair above 1.
    axis.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    const auto count = std::max(1.0, std::ceil(largest / step * (1 - 1e-12)));
    const double scale = std::pow(10.0, axis.decimals);
    // Rounding to the axis's decimals removes floating-point noise such as 3 * 0.1 landing just
    // beside 0.3, so the ticks print and compare as round numbers.
    for (int i = 0; i <= static_cast<int>(count); ++i)
        axis.ticks.push_back(std::round(i * step * scale) / scale);
    axis.top = axis.ticks.back();
    return axis;
}

std::string tick_label(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 12), value);
    const std::string label = text;
    // Only the exact text "-0" is replaced, which a negative zero or a tiny negative value prints
    // with 0 decimals.
    return label == "-0" ? std::string("0") : label;
}

int value_row(const ChartRect& plot, const ValueAxis& axis, double value) {
    // A value at top gives plot.y; 0 or less gives plot.bottom(), the first row below the plot.
    // Example: y 10, height 100, top 40, value 10 gives 110 - 25 = 85.
    const double share = axis.top > 0 ? std::clamp(value / axis.top, 0.0, 1.0) : 0;
    return plot.bottom() - static_cast<int>(std::lround(share * plot.height));
}

BarChartLayout bar_chart_layout(const ChartRect& plot,
                                const std::vector<std::vector<double>>& values, int categories,
                                int most_ticks, bool whole_numbers) {
    BarChartLayout layout;
    layout.plot = plot;
    categories = std::max(0, categories);
    // Missing, non-finite and non-positive entries count as 0, both for sizing the axis and for
    // the bar heights.
    const auto value_at = [&](std::size_t series, int category) {
        const std::vector<double>& row = values[series];
        const auto i = static_cast<std::size_t>(category);
        return i < row.size() && std::isfinite(row[i]) && row[i] > 0 ? row[i] : 0.0;
    };
    double largest = 0;
    for (int c = 0; c < categories; ++c) {
        double sum = 0;
        for (std::size_t s = 0; s < values.size(); ++s)
            sum += value_at(s, c);
        largest = std::max(largest, sum);
    }
    layout.axis = nice_value_axis(largest, most_ticks, whole_numbers);
    for (double tick : layout.axis.ticks)
        layout.tick_y.push_back(std::min(value_row(plot, layout.axis, tick), plot.bottom() - 1));
    if (categories == 0)
        return layout;
    layout.band_width = plot.width / categories;
    // Example: width 100 and 3 categories give bands of 33 with 1 pixel left over, and bars of
    // lround(16.5) = 17 that start 8 pixels into each band; a bar is never narrower than 1.
    const int bar_width = std::max(1, static_cast<int>(std::lround(layout.band_width * kBarShare)));
    for (int c = 0; c < categories; ++c) {
        // Bands share the width out evenly; the rest of a division goes to
        // the left and right margins.
        const int band_x =
            plot.x + (plot.width - layout.band_width * categories) / 2 + c * layout.band_width;
        layout.category_x.push_back(band_x + layout.band_width / 2);
        const int bar_x = band_x + (layout.band_width - bar_width) / 2;
        std::vector<ChartRect> stack;
        double below = 0;
        for (std::size_t s = 0; s < values.size(); ++s) {
            const double v = value_at(s, c);
            // Each part runs from the row of the running sum below it to the row of the sum that
            // includes it. The next part starts from that same value, so neighbouring parts share
            // their boundary row.
            const int from = value_row(plot, layout.axis, below);
            const int to = value_row(plot, layout.axis, below + v);
            stack.push_back({bar_x, to, bar_width, from - to});
            below += v;
        }
        layout.bars.push_back(std::move(stack));
    }
    return layout;
}

}  // namespace lumivex
