// Geometry of what the analysis draws over the waveform picture, in the same
// x layout as the channel's own drawing (its wave_x):
//   - the annotation strip under a band: per protocol frame a bar over the
//     frame's levels and a box per field (lead, address, command, check ...);
//   - the marks under levels that differ in a comparison;
//   - the cursor columns;
//   - the part of the picture that shows one channel whole (for saving it).
// The frames come from an identifier as data (levels, roles, values); the
// words for them are made by the window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/decoding/wave_layout.h"

namespace lumivex {

// --- rows, relative to a band (channel 1; each further band 84 px lower)
inline constexpr int kCompareMarkTopY = 72;  // below the low line (70), above the long ticks
inline constexpr int kCompareMarkBottomY = 74;
inline constexpr int kStripTopY = 100;  // below the time labels
inline constexpr int kStripBarBottomY = 101;
inline constexpr int kStripFieldTopY = 102;
inline constexpr int kStripBottomY = 111;  // the next band's high line is 112
// The inner lines of a reference trace drawn inside a band.
inline constexpr int kReferenceInset = 6;

int band_row(int channel, int row_of_band_one);

// --- annotation input
enum class FieldRole { Lead, Address, Command, Check, Data, Stop };

struct AnnotationField {
    FieldRole role = FieldRole::Data;
    int first_level = 0;  // from 0, in the channel's levels
    int level_count = 0;
    std::uint64_t value = 0;
    int bits = 0;  // 0: the field has no value (a lead)
};

struct AnnotationFrame {
    std::string protocol;  // "NEC", "RC5", ...
    int first_level = 0;
    int level_count = 0;
    std::vector<AnnotationField> fields;
};

// The columns a run of levels covers: from the right edge of the level before
// (0 for the first level) to the right edge of its last level. Nothing when
// the run is empty or reaches past the drawn levels.
struct ColumnSpan {
    int x0 = 0;
    int x1 = 0;
    bool operator==(const ColumnSpan&) const = default;
};
std::optional<ColumnSpan> level_columns(std::span<const std::int32_t> wave_x, int first_level,
                                        int level_count);

// AnnotationBox::field of the box that stands for a whole frame without
// field boxes (a bi-phase frame such as RC5), under its bar.
inline constexpr int kWholeFrameBox = -2;

struct AnnotationBox {
    PixelRun area;
    int frame = 0;   // index into the frames
    int field = -1;  // index into the frame's fields; -1: the frame's bar
};

// The boxes of a channel's frames under its band, clipped to `width`; frames
// and fields outside the drawn levels are left out. A frame without fields
// gets one box (kWholeFrameBox) over the field rows, so that the strip shows
// it at its full height.
std::vector<AnnotationBox> annotation_boxes(int channel, std::span<const AnnotationFrame> frames,
                                            std::span<const std::int32_t> wave_x, int width);

// The field box (or else the bar) under (x, y), if any.
const AnnotationBox* annotation_at(std::span<const AnnotationBox> boxes, int x, int y);

// --- comparison marks: a bar under each of the given levels (from 0)
std::vector<PixelRun> compare_mark_runs(int channel, std::span<const std::int32_t> wave_x,
                                        std::span<const int> levels, int width);

// A reference capture drawn inside a band, between lines kReferenceInset
// inside the band's high and low lines.
std::vector<PixelRun> reference_runs(int channel, std::span<const std::int32_t> wave_x, int width);

// --- cursors: one column over the whole height
std::optional<PixelRun> cursor_run(int x, int width, int height);

// --- the part of the picture that shows channel ch: its band from one grid
// row above the high line down to the bottom of its strip, from x 0 to one
// grid step past its last drawn edge (the whole width when nothing is drawn).
PixelRun channel_area(int channel, std::span<const std::int32_t> wave_x, int width);

}  // namespace lumivex
