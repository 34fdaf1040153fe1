/*
 * Resets the store: every channel unready and empty, channel 1 current; start-up also sets the
 * scale, the zoom step and two cleared flags.
 */
#include "capture/channel_store.h"

namespace lumivex {

void ChannelStore::clear_channels() {
    for (Channel& ch : channels) ch.channel_ready = 0;
    for (Channel& ch : channels) ch.pair_count = 0;
    current_channel = 1;
}

void ChannelStore::initialise_for_startup() {
    clear_channels();
    px_per_us = 0.014;
    zoom_index = 5;
    skip_decode_text = 0;
    tester_active = 0;
}

}  // namespace lumivex
