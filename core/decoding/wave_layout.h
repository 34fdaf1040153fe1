// Geometry of the waveform picture: the four channel bands, the grid, the
// ticks and the time labels, the zoom steps, the x layout of a channel's level
// edges and the mouse readout's search. Plain data; the window only paints
// what these functions return.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/text/words.h"

namespace lumivex {

// --- picture and bands (channel 1; each further channel lies 84 px lower)
inline constexpr int kWaveImageWidth = 8800;
inline constexpr int kWaveImageHeight = 369;
inline constexpr int kBandSpacing = 84;
inline constexpr int kHighLineY = 28;
inline constexpr int kLowLineY = 70;
inline constexpr int kBaseLineY = 84;
inline constexpr int kTimeLabelTopY = 88;
// --- grid, ticks and labels
inline constexpr int kGridSpacing = 14;
inline constexpr int kLabelSpacing = 70;  // also one scroll step
inline constexpr int kShortTick = 5;
inline constexpr int kLongTick = 9;

int high_line_y(int channel);
int low_line_y(int channel);
int base_line_y(int channel);
int time_label_top_y(int channel);

// A run of pixels along one row or one column, both ends included.
struct PixelRun {
    int x0, y0, x1, y1;
    bool operator==(const PixelRun&) const = default;
};

// The pixels a line from (x0, y0) to (x1, y1) covers, the end point left out
// (a line of length 0 covers nothing). Only rows and columns are drawn here.
std::optional<PixelRun> line_pixels(int x0, int y0, int x1, int y1);

// --- zoom steps
struct ZoomStep {
    int zoom_index;
    double px_per_us;
    int label_step_ms;  // label value added per 70 px
};
std::span<const ZoomStep> zoom_steps();
// The step of a zoom index, if it is one of the seven.
const ZoomStep* zoom_step(int zoom_index);

// --- background layer
// Grid lines: rows and columns at every multiple of 14 (0 .. height, 0 .. width).
std::vector<PixelRun> grid_runs(int width, int height);
// The four base lines, then the ticks in order of x (short at multiples of 14,
// long at multiples of 70, each going up from its base line).
std::vector<PixelRun> base_and_tick_runs(int width, int height);

struct TimeLabel {
    int x;
    int y;  // top
    std::string text;
};
// The time labels of all four bands for a zoom index: "0ms", "5ms", ... every
// 70 px at zoom steps 3..9, none otherwise.
std::vector<TimeLabel> time_labels(int width, int zoom_index);

// --- x layout of one channel
// Right edges of the levels at the given scale: each level adds the integer
// part of its own width plus the fraction left over from the level before, so
// rounding never accumulates. Writes levels.size() entries of wave_x.
void lay_out_levels(std::span<const double> levels, double px_per_us,
                    std::span<std::int32_t> wave_x);

// Levels drawn for a channel: 2 * (pair_count - 1), at most 300, or 0.
int drawable_level_count(const Channel& channel);

// Lays out a ready channel: sets its wave_x entries and drawn_level_count.
void lay_out_channel(Channel& channel, double px_per_us);

// The red square wave of a laid-out channel (channel 1..4), clipped to the
// picture: per level a run along its own line up to its right edge and the
// edge back to the other line.
std::vector<PixelRun> wave_runs(int channel, std::span<const std::int32_t> wave_x, int level_count,
                                int width);
// The same square wave between any two rows: high levels along high_y, low
// levels along low_y.
std::vector<PixelRun> square_wave_runs(int high_y, int low_y, std::span<const std::int32_t> wave_x,
                                       int level_count, int width);

// --- mouse readout
// The channel whose level band (high line .. low line - 1) holds y, or 0.
int band_channel(int y);
// The same, only for a ready channel.
int ready_band_channel(const ChannelStore& store, int y);

struct Readout {
    bool found = false;
    int channel = 0;
    int level_number = 0;      // from 1
    std::string label = "L_";  // "H_" or "L_"
    double value = 0;
    std::string first_line(Language language) const;  // "channel 1" / "第 1 通道"
    std::string second_line() const;                  // "1H_9000"
};
// The level under the pointer: the first level of the ready channel under
// mouse_y whose right edge is at or right of mouse_x.
Readout find_readout(const ChannelStore& store, int mouse_x, int mouse_y);

}  // namespace lumivex
