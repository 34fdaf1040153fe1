// Measuring cursors on the waveform picture. A cursor keeps a time (µs from
// the start of the drawing); placed near an edge of a channel it snaps to
// that edge and remembers which one, so that it sits on the edge at every
// zoom step. Its x follows the same layout as the drawn channel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumivex {

// A click this many pixels or fewer from an edge lands on the edge.
inline constexpr int kCursorSnapPixels = 4;

struct Cursor {
    double time_us = 0;
    int channel = 0;  // the channel of the edge it snapped to, or 0
    int edge = -1;    // that edge: the right edge of level `edge` (from 0), or -1
    bool operator==(const Cursor&) const = default;
};

// Times of the right edges of the levels: the running sums of the durations.
std::vector<double> edge_times(std::span<const double> levels);

// The time at the left side of pixel column x.
double time_at_x(int x, double px_per_us);

// A cursor placed at pixel x. `wave_x` are the drawn edges of `channel` (an
// empty span: nothing to snap to) and `levels` its durations; the nearest
// drawn edge within kCursorSnapPixels is taken, the earlier one on a tie.
Cursor place_cursor(int x, double px_per_us, int channel, std::span<const std::int32_t> wave_x,
                    std::span<const double> levels);

// The column a cursor is drawn at: its edge's drawn x when it snapped (and
// the edge is still drawn), else its time at this scale.
int cursor_x(const Cursor& cursor, double px_per_us, std::span<const std::int32_t> wave_x);

struct CursorReading {
    double t1_us = 0;
    double t2_us = 0;
    double delta_us = 0;                 // t2 - t1
    std::optional<double> frequency_hz;  // 1 / |Δt|, none when Δt is 0
};
CursorReading read_cursors(const Cursor& first, const Cursor& second);

}  // namespace lumivex
