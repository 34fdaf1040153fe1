/*
 * Resets channel and view state for start-up or a clear, and lists the ready channels for callers
 * that read levels; a cleared channel reads as empty because level_count() is 0 once pair_count is
 * 0.
 */
#include "core/capture/channel_store.h"

namespace lumivex {

void ChannelStore::clear_channels() {
    for (Channel& ch : channels)
        ch.channel_ready = 0;
    for (Channel& ch : channels)
        ch.pair_count = 0;
    current_channel = 1;
}

void ChannelStore::initialise_for_startup() {
    clear_channels();
    px_per_us = 0.014;
    zoom_index = 5;
    skip_decode_text = 0;
    tester_active = 0;
}

std::vector<ReadyChannel> ready_channels(const ChannelStore& store) {
    std::vector<ReadyChannel> ready;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const Channel& channel = store.channel(ch);
        // The span is level_count() long: pair_count 4 gives 6 levels.
        if (channel.channel_ready == 1)
            ready.push_back(
                {ch, std::span<const double>(channel.wave_levels.data(),
                                             static_cast<std::size_t>(channel.level_count()))});
    }
    return ready;
}

}  // namespace lumivex
