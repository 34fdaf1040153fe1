/*
 * Implements wheel zoom and fit-to-capture on top of the zoom steps table from wave_layout. A
 * wheel notch subtracts from the zoom index, which is then held within the table's first and last
 * entries. Both fit functions scan zoom_steps in table order and take the first step at which the
 * duration, scaled to pixels, fits the visible width.
 */
#include "core/analysis/navigation.h"

#include <algorithm>
#include <cmath>

#include "core/decoding/wave_layout.h"

namespace lumivex {

namespace {

int first_zoom_index() {
    return zoom_steps().front().zoom_index;
}
int last_zoom_index() {
    return zoom_steps().back().zoom_index;
}

}  // namespace

int zoom_index_after_wheel(int zoom_index, int notches) {
    return std::clamp(zoom_index - notches, first_zoom_index(), last_zoom_index());
}

int scroll_after_zoom(int pointer_x, int scroll_value, double old_px_per_us, double new_px_per_us,
                      int scroll_max) {
    // Without a usable scale the current scroll is only brought into range.
    if (old_px_per_us <= 0 || new_px_per_us <= 0)
        return std::clamp(scroll_value, 0, std::max(scroll_max, 0));
    // The pointer's column in the window: its image column minus the pixels scrolled away.
    const double in_window = pointer_x - static_cast<double>(kLabelSpacing) * scroll_value;
    // The same time at the new scale: column 1000 going from 0.1 to 1 px/µs is 10000 µs, now at
    // column 10000.
    const double new_x = pointer_x / old_px_per_us * new_px_per_us;
    // Scrolls so the new column sits at the same window position, rounded to whole steps.
    const double steps = std::round((new_x - in_window) / kLabelSpacing);
    return static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(std::max(scroll_max, 0))));
}

double drawn_duration_us(const Channel& channel) {
    const int count = drawable_level_count(channel);
    double total = 0;
    for (int j = 0; j < count; ++j)
        total += channel.wave_levels[static_cast<std::size_t>(j)];
    return total;
}

int fit_zoom_index(double duration_us, int visible_px) {
    for (const ZoomStep& step : zoom_steps()) {
        if (duration_us * step.px_per_us <= visible_px)
            return step.zoom_index;
    }
    return last_zoom_index();
}

int fit_zoom_index(const ChannelStore& store, int visible_px) {
    double longest = -1;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        // Only channels whose channel_ready is 1 are measured.
        if (store.channel(ch).channel_ready == 1)
            longest = std::max(longest, drawn_duration_us(store.channel(ch)));
    }
    // longest stays -1 only when no channel was measured.
    return longest < 0 ? store.zoom_index : fit_zoom_index(longest, visible_px);
}

}  // namespace lumivex
