/*
 * Turns pixel positions into cursor times and back, snapping to drawn edges, and reads the time
 * difference and frequency between two cursors. place_cursor uses edge_times to give a snapped
 * cursor the exact summed time of its edge, and cursor_x prefers that edge's drawn x over the
 * scaled time, so a snapped cursor stays on its edge at any zoom.
 */
#include "core/analysis/cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumivex {

std::vector<double> edge_times(std::span<const double> levels) {
    std::vector<double> times;
    times.reserve(levels.size());
    double t = 0;
    for (double level : levels) {
        t += level;
        times.push_back(t);
    }
    return times;
}

double time_at_x(int x, double px_per_us) {
    // A non-positive scale maps every column to time 0 instead of dividing by it.
    return px_per_us > 0 ? x / px_per_us : 0;
}

Cursor place_cursor(int x, double px_per_us, int channel, std::span<const std::int32_t> wave_x,
                    std::span<const double> levels) {
    Cursor cursor{time_at_x(x, px_per_us), 0, -1};
    // Starting one past the snap limit means only distances up to kCursorSnapPixels can win; the
    // strict < keeps the earlier edge on a tie.
    int best = kCursorSnapPixels + 1;
    // Only edges that have both a drawn x and a duration are considered.
    const std::size_t count = std::min(wave_x.size(), levels.size());
    for (std::size_t j = 0; j < count; ++j) {
        const long long distance = std::llabs(static_cast<long long>(wave_x[j]) - x);
        if (distance < best) {
            best = static_cast<int>(distance);
            cursor.edge = static_cast<int>(j);
        }
    }
    if (cursor.edge >= 0) {
        cursor.channel = channel;
        // The edge's time is the sum of levels 0..edge: levels 560, 560 and 1690 with edge 2 give
        // 2810 µs.
        cursor.time_us = edge_times(levels.first(static_cast<std::size_t>(cursor.edge) + 1)).back();
    }
    return cursor;
}

int cursor_x(const Cursor& cursor, double px_per_us, std::span<const std::int32_t> wave_x) {
    if (cursor.edge >= 0 && static_cast<std::size_t>(cursor.edge) < wave_x.size())
        return wave_x[static_cast<std::size_t>(cursor.edge)];
    // A small allowance so that x / px * px comes back to x.
    const double x = std::floor(cursor.time_us * px_per_us + 1e-6);
    // Clamping to half the int range keeps the cast defined for huge times or scales.
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp(x, -kLimit, kLimit));
}

CursorReading read_cursors(const Cursor& first, const Cursor& second) {
    CursorReading reading;
    reading.t1_us = first.time_us;
    reading.t2_us = second.time_us;
    reading.delta_us = second.time_us - first.time_us;
    if (reading.delta_us != 0)
        reading.frequency_hz = 1e6 / std::fabs(reading.delta_us);
    return reading;
}

}  // namespace lumivex
