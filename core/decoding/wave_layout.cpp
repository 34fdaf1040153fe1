/*
 * Turns captured levels and a zoom scale into plain pixel geometry for the waveform picture. Every
 * channel's band is the channel-1 layout shifted down by kBandSpacing per channel, and every line
 * is built through line_pixels, so runs leave out their end point. lay_out_channel must run first:
 * wave_runs and find_readout read the wave_x right edges and drawn_level_count it stores in the
 * Channel. The grid, the ticks and the time labels depend only on the width and the zoom index.
 * find_readout maps the pointer's y back to a band and its x to the first level whose right edge
 * reaches it.
 */
#include "core/decoding/wave_layout.h"

#include "core/words/captions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

// Each label step is kLabelSpacing divided by px_per_us, in ms: at index 3, 70 px / 0.07 px/µs =
// 1000 µs = 1 ms; at index 5, 70 / 0.014 = 5000 µs = 5 ms.
constexpr ZoomStep kZoomSteps[] = {
    {3, 0.07, 1},    {4, 0.035, 2},   {5, 0.014, 5},    {6, 0.007, 10},
    {7, 0.0035, 20}, {8, 0.0014, 50}, {9, 0.0007, 100},
};

// One level may move the drawing by at most this many pixels; durations that
// only an edited file can hold must not overflow the x positions.
constexpr double kMaxLevelWidth = 1e9;

// Channel 1 has offset 0; channel 3 lies 168 px lower.
int band_offset(int channel) {
    return kBandSpacing * (channel - 1);
}

// Zero-length lines give no run from line_pixels and are dropped here.
void add_run(std::vector<PixelRun>& runs, int x0, int y0, int x1, int y1) {
    if (auto run = line_pixels(x0, y0, x1, y1))
        runs.push_back(*run);
}

}  // namespace

int high_line_y(int channel) {
    return kHighLineY + band_offset(channel);
}
int low_line_y(int channel) {
    return kLowLineY + band_offset(channel);
}
int base_line_y(int channel) {
    return kBaseLineY + band_offset(channel);
}
int time_label_top_y(int channel) {
    return kTimeLabelTopY + band_offset(channel);
}

// A line drawn right to left covers the mirrored pixels: from (10, y) to (5, y) gives x 6..10, so
// the start is kept and the end left out. Diagonal and zero-length lines give nullopt.
std::optional<PixelRun> line_pixels(int x0, int y0, int x1, int y1) {
    if (y0 == y1 && x0 != x1) {
        return x1 > x0 ? PixelRun{x0, y0, x1 - 1, y0} : PixelRun{x1 + 1, y0, x0, y0};
    }
    if (x0 == x1 && y0 != y1) {
        return y1 > y0 ? PixelRun{x0, y0, x0, y1 - 1} : PixelRun{x0, y1 + 1, x0, y0};
    }
    return std::nullopt;
}

std::span<const ZoomStep> zoom_steps() {
    return kZoomSteps;
}

// Linear search; returns nullptr for an index outside the table, which time_labels treats as no
// labels.
const ZoomStep* zoom_step(int zoom_index) {
    for (const ZoomStep& step : kZoomSteps) {
        if (step.zoom_index == zoom_index)
            return &step;
    }
    return nullptr;
}

// Both loops use <=, so when width or height is a multiple of 14, a line lies at the far edge too.
std::vector<PixelRun> grid_runs(int width, int height) {
    std::vector<PixelRun> runs;
    for (int y = 0; y <= height; y += kGridSpacing)
        add_run(runs, 0, y, width, y);
    for (int x = 0; x <= width; x += kGridSpacing)
        add_run(runs, x, 0, x, height);
    return runs;
}

// Each tick runs from base_line_y up to base_line_y minus the tick length, so line_pixels covers
// the base row and the rows above it, leaving out the tip. Every multiple of 70 is also a multiple
// of 14, so those x get a short tick and then a long one over it. height is not used.
std::vector<PixelRun> base_and_tick_runs(int width, int /*height*/) {
    std::vector<PixelRun> runs;
    for (int ch = 1; ch <= kChannelCount; ++ch)
        add_run(runs, 0, base_line_y(ch), width, base_line_y(ch));
    for (int x = 0; x <= width; ++x) {
        if (x % kGridSpacing == 0) {
            for (int ch = 1; ch <= kChannelCount; ++ch)
                add_run(runs, x, base_line_y(ch), x, base_line_y(ch) - kShortTick);
        }
        if (x % kLabelSpacing == 0) {
            for (int ch = 1; ch <= kChannelCount; ++ch)
                add_run(runs, x, base_line_y(ch), x, base_line_y(ch) - kLongTick);
        }
    }
    return runs;
}

std::vector<TimeLabel> time_labels(int width, int zoom_index) {
    std::vector<TimeLabel> labels;
    const ZoomStep* step = zoom_step(zoom_index);
    if (step == nullptr)
        return labels;
    // Labels start at 0 ms at x = 0 and grow by label_step_ms every 70 px; long long keeps wide
    // pictures from overflowing.
    long long value = 0;
    for (int x = 0; x <= width; x += kLabelSpacing) {
        const std::string text = std::to_string(value) + "ms";
        for (int ch = 1; ch <= kChannelCount; ++ch)
            labels.push_back({x, time_label_top_y(ch), text});
        value += step->label_step_ms;
    }
    return labels;
}

// Right edges are running sums. The trunc toward zero keeps the fraction in carry for the next
// level. At 0.07 px/µs, two levels of 50 µs give 3.5, so w = 3 and carry = 0.5, then 4.0, so w =
// 4, and the edges are 3 and 7. Only the shorter of the two spans is written.
void lay_out_levels(std::span<const double> levels, double px_per_us,
                    std::span<std::int32_t> wave_x) {
    constexpr auto kLowest = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr auto kHighest = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    double total = 0;
    double carry = 0;
    const std::size_t count = std::min(levels.size(), wave_x.size());
    for (std::size_t j = 0; j < count; ++j) {
        // The width and the carry are added exactly and rounded once.
        const double s = std::fma(levels[j], px_per_us, carry);
        double w = std::trunc(s);
        carry = s - w;
        // An infinite or oversized width becomes ±1e9 and a NaN becomes 0, with the carry reset so
        // a non-finite value is not passed on.
        if (!std::isfinite(s) || std::fabs(w) > kMaxLevelWidth) {
            w = std::isnan(s) ? 0 : std::copysign(kMaxLevelWidth, s);
            carry = 0;
        }
        // The clamp to the int32 range keeps the cast to std::int32_t defined.
        total = std::clamp(total + w, kLowest, kHighest);
        wave_x[j] = static_cast<std::int32_t>(total);
    }
}

int drawable_level_count(const Channel& channel) {
    return std::min(channel.level_count(), kMaxLevels - 1);
}

// Only the drawable prefix of wave_levels is laid out into the same prefix of wave_x; entries past
// count keep whatever they held before.
void lay_out_channel(Channel& channel, double px_per_us) {
    const auto count = static_cast<std::size_t>(drawable_level_count(channel));
    lay_out_levels(std::span<const double>(channel.wave_levels).first(count), px_per_us,
                   std::span<std::int32_t>(channel.wave_x).first(count));
    channel.drawn_level_count = static_cast<std::int32_t>(count);
}

std::vector<PixelRun> wave_runs(int channel, std::span<const std::int32_t> wave_x, int level_count,
                                int width) {
    return square_wave_runs(high_line_y(channel), low_line_y(channel), wave_x, level_count, width);
}

std::vector<PixelRun> square_wave_runs(int high_y, int low_y, std::span<const std::int32_t> wave_x,
                                       int level_count, int width) {
    std::vector<PixelRun> runs;
    const int count = std::clamp(level_count, 0, static_cast<int>(wave_x.size()));
    const int last_x = width - 1;
    int previous = 0;
    // Even j is a high level. Each level runs from the previous right edge (0 for the first) to
    // its own right edge.
    for (int j = 0; j < count; ++j) {
        const bool high = j % 2 == 0;
        const int own_y = high ? high_y : low_y;
        const int other_y = high ? low_y : high_y;
        const int x = wave_x[static_cast<std::size_t>(j)];
        // Along the level, clipped to the picture.
        const int from = std::clamp(previous, -1, width);
        const int to = std::clamp(x, -1, width);
        if (auto run = line_pixels(from, own_y, to, own_y)) {
            run->x0 = std::max(run->x0, 0);
            run->x1 = std::min(run->x1, last_x);
            if (run->x0 <= run->x1)
                runs.push_back(*run);
        }
        // The edge at its right end.
        if (x >= 0 && x <= last_x)
            add_run(runs, x, own_y, x, other_y);
        previous = x;
    }
    return runs;
}

// A band runs from its high line up to, but not including, its low line, so channel 1 holds y
// 28..69. A y between bands gives 0.
int band_channel(int y) {
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        if (y >= high_line_y(ch) && y < low_line_y(ch))
            return ch;
    }
    return 0;
}

int ready_band_channel(const ChannelStore& store, int y) {
    const int ch = band_channel(y);
    // store.channel is only called for a nonzero channel.
    return ch != 0 && store.channel(ch).channel_ready == 1 ? ch : 0;
}

std::string Readout::first_line(Language language) const {
    return std::string(kReadoutChannelPrefix.in(language)) + std::to_string(channel) +
           std::string(kReadoutChannelSuffix.in(language));
}

std::string Readout::second_line() const {
    return std::to_string(level_number) + label + number_text(value);
}

// A default Readout (found false) comes back when the pointer is not over a ready band or when no
// right edge reaches mouse_x.
Readout find_readout(const ChannelStore& store, int mouse_x, int mouse_y) {
    Readout readout;
    const int ch = ready_band_channel(store, mouse_y);
    if (ch == 0)
        return readout;
    const Channel& channel = store.channel(ch);
    const int count = std::clamp(static_cast<int>(channel.drawn_level_count), 0, kMaxLevels);
    for (int k = 0; k < count; ++k) {
        // The label toggles before each test, starting from "L_", so level 1 (k = 0) is "H_" and
        // odd level numbers are high.
        readout.label = readout.label == "L_" ? "H_" : "L_";
        if (channel.wave_x[static_cast<std::size_t>(k)] >= mouse_x) {
            readout.found = true;
            readout.channel = ch;
            readout.level_number = k + 1;
            readout.value = channel.wave_levels[static_cast<std::size_t>(k)];
            break;
        }
    }
    return readout;
}

}  // namespace lumivex
