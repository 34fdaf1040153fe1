// Moving about the waveform picture: Ctrl + wheel steps through the zoom
// steps keeping the time under the pointer where it is, and "fit capture"
// picks the step that shows the longest ready channel whole.
#pragma once

#include <span>

#include "core/capture/channel_store.h"

namespace lumivex {

// The zoom index `notches` wheel notches away: positive notches zoom in
// (towards index 3, 100%), negative out (towards 9, 1%); kept within 3..9.
int zoom_index_after_wheel(int zoom_index, int notches);

// The scroll value (one step is kLabelSpacing px) after a zoom from
// old_px_per_us to new_px_per_us that keeps the time under the pointer at
// image column pointer_x as near as a step allows to the same place in the
// window. Kept within 0..scroll_max.
int scroll_after_zoom(int pointer_x, int scroll_value, double old_px_per_us, double new_px_per_us,
                      int scroll_max);

// The time the drawing of a channel spans (its drawn levels), µs.
double drawn_duration_us(const Channel& channel);

// The most detailed zoom index whose drawing of `duration_us` fits in
// `visible_px` columns; the least detailed (9) when none does.
int fit_zoom_index(double duration_us, int visible_px);

// The same for the longest ready channel of the store; the store's own zoom
// index when no channel is ready.
int fit_zoom_index(const ChannelStore& store, int visible_px);

}  // namespace lumivex
