/*
 * Gives the pixel geometry of a channel's annotations on a wave plot. Level boundaries come from
 * wave_x, the column where each level ends, and rows come from band_row, which offsets fixed row
 * constants by channel. annotation_boxes turns frames and their fields into hit boxes, and
 * annotation_at picks the box under a point; further helpers give compare marks, the reference
 * wave, the cursor line and the channel's area. Horizontal extents are clipped to columns
 * 0..width-1, while rows pass through unclipped.
 */
#include "core/analysis/annotation.h"

#include <algorithm>

namespace lumivex {

namespace {

// Only columns are clipped; a box lying entirely left of 0 or right of width-1 yields nothing.
std::optional<PixelRun> clipped(int x0, int y0, int x1, int y1, int width) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (x0 > x1)
        return std::nullopt;
    return PixelRun{x0, y0, x1, y1};
}

}  // namespace

// Channels count from 1: channel 3 lies two band spacings below band one.
int band_row(int channel, int row_of_band_one) {
    return row_of_band_one + kBandSpacing * (channel - 1);
}

std::optional<ColumnSpan> level_columns(std::span<const std::int32_t> wave_x, int first_level,
                                        int level_count) {
    // The sum is taken in size_t so a large count cannot overflow int before the bounds check.
    if (first_level < 0 || level_count <= 0 ||
        static_cast<std::size_t>(first_level) + static_cast<std::size_t>(level_count) >
            wave_x.size())
        return std::nullopt;
    // wave_x[i] is where level i ends, so a span starts at the previous level's end, or at 0 for
    // level 0. With wave_x {10, 25, 40}, levels 1 and 2 span columns 10..40.
    const int x0 = first_level == 0 ? 0 : wave_x[static_cast<std::size_t>(first_level) - 1];
    const int x1 = wave_x[static_cast<std::size_t>(first_level + level_count) - 1];
    return ColumnSpan{x0, x1};
}

std::vector<AnnotationBox> annotation_boxes(int channel, std::span<const AnnotationFrame> frames,
                                            std::span<const std::int32_t> wave_x, int width) {
    std::vector<AnnotationBox> boxes;
    const int bar_top = band_row(channel, kStripTopY);
    const int bar_bottom = band_row(channel, kStripBarBottomY);
    const int field_top = band_row(channel, kStripFieldTopY);
    const int field_bottom = band_row(channel, kStripBottomY);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const AnnotationFrame& frame = frames[f];
        const auto bar = level_columns(wave_x, frame.first_level, frame.level_count);
        if (!bar)
            continue;
        // The frame's bar gets field -1; annotation_at uses that value to tell bars from fields.
        if (auto area = clipped(bar->x0, bar_top, bar->x1, bar_bottom, width))
            boxes.push_back({*area, static_cast<int>(f), -1});
        // A frame without fields still gets one clickable box over its whole width, marked
        // kWholeFrameBox.
        if (frame.fields.empty()) {
            if (auto area = clipped(bar->x0 + 1, field_top, bar->x1 - 1, field_bottom, width))
                boxes.push_back({*area, static_cast<int>(f), kWholeFrameBox});
        }
        for (std::size_t i = 0; i < frame.fields.size(); ++i) {
            const AnnotationField& field = frame.fields[i];
            const auto columns = level_columns(wave_x, field.first_level, field.level_count);
            if (!columns)
                continue;
            // One column of space between neighbouring boxes.
            if (auto area =
                    clipped(columns->x0 + 1, field_top, columns->x1 - 1, field_bottom, width))
                boxes.push_back({*area, static_cast<int>(f), static_cast<int>(i)});
        }
    }
    return boxes;
}

// A field box under the point wins at once; otherwise the last bar box containing it is returned,
// or null.
const AnnotationBox* annotation_at(std::span<const AnnotationBox> boxes, int x, int y) {
    const AnnotationBox* bar = nullptr;
    for (const AnnotationBox& box : boxes) {
        const PixelRun& a = box.area;
        if (x < a.x0 || x > a.x1 || y < a.y0 || y > a.y1)
            continue;
        if (box.field != -1)
            return &box;
        bar = &box;
    }
    return bar;
}

std::vector<PixelRun> compare_mark_runs(int channel, std::span<const std::int32_t> wave_x,
                                        std::span<const int> levels, int width) {
    std::vector<PixelRun> runs;
    const int top = band_row(channel, kCompareMarkTopY);
    const int bottom = band_row(channel, kCompareMarkBottomY);
    for (int level : levels) {
        // Each entry is a single level index; indexes outside wave_x are skipped.
        const auto columns = level_columns(wave_x, level, 1);
        if (!columns)
            continue;
        // A level of no width still gets a mark one column wide.
        if (auto run =
                clipped(columns->x0, top, std::max(columns->x1 - 1, columns->x0), bottom, width))
            runs.push_back(*run);
    }
    return runs;
}

std::vector<PixelRun> reference_runs(int channel, std::span<const std::int32_t> wave_x, int width) {
    // The reference wave spans every level, inset from the channel's high and low lines.
    return square_wave_runs(high_line_y(channel) + kReferenceInset,
                            low_line_y(channel) - kReferenceInset, wave_x,
                            static_cast<int>(wave_x.size()), width);
}

// A full-height vertical line at column x, or nothing when x is off the plot or the height is
// empty.
std::optional<PixelRun> cursor_run(int x, int width, int height) {
    if (x < 0 || x >= width || height <= 0)
        return std::nullopt;
    return PixelRun{x, 0, x, height - 1};
}

PixelRun channel_area(int channel, std::span<const std::int32_t> wave_x, int width) {
    int right = width - 1;
    if (!wave_x.empty()) {
        // The area reaches one grid spacing past the furthest level end, clamped to the plot; with
        // no levels it spans the full width.
        const int last = *std::max_element(wave_x.begin(), wave_x.end());
        right = std::clamp(last + kGridSpacing, 0, width - 1);
    }
    return {0, high_line_y(channel) - kGridSpacing, right, band_row(channel, kStripBottomY)};
}

}  // namespace lumivex
