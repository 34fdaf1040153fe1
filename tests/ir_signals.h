// Signals the tests send: built like the captures of real remotes.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/capture/level_line.h"
#include "core/protocols/aircon.h"
#include "core/protocols/generate.h"

namespace lumivex::test {

// A pulse-distance code as NEC remotes send it: lead code 9000/4500 us, the
// bits of `bytes` least significant bit first as 560/560 (0) or 560/1690 (1),
// then 560 us and a long final gap. Four bytes give 68 levels.
inline std::vector<double> nec_like(std::initializer_list<int> bytes) {
    std::vector<double> levels{9000, 4500};
    for (int byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            levels.push_back(560);
            levels.push_back(((byte >> bit) & 1) != 0 ? 1690 : 560);
        }
    }
    levels.push_back(560);
    levels.push_back(40000);
    return levels;
}

// An air conditioner's frame carrying `state` as generate --state takes it
// ("mode=cool,temperature=24"), then a long gap; empty when it cannot be made.
inline std::vector<double> aircon_frame(std::string_view protocol, std::string_view state) {
    const protocols::AcRow* row = protocols::aircon_row(protocol);
    if (row == nullptr)
        return {};
    const auto parsed = protocols::parse_state(*row, state);
    if (!parsed)
        return {};
    auto signal = protocols::generate_state_signal(*row, parsed.value(), 0);
    if (!signal)
        return {};
    std::vector<double> levels = signal.value().durations_us;
    levels.push_back(40000);
    return levels;
}

// The longest capture a frame carries: a lead code and 134 data pairs, a 1
// in every third; `variant` shifts the bits so captures differ.
inline std::vector<double> long_capture(int variant = 0) {
    std::vector<double> levels{9000, 4500};
    for (int k = 0; k < 134; ++k) {
        levels.push_back(560);
        levels.push_back((k + variant) % 3 == 0 ? 1690 : 560);
    }
    return levels;
}

// Loads channel `ch` as a capture or an opened file leaves it.
inline void load_channel(ChannelStore& store, int ch, const std::vector<double>& levels) {
    Channel& channel = store.channel(ch);
    std::copy(levels.begin(), levels.end(), channel.wave_levels.begin());
    channel.pair_count = static_cast<int>(levels.size() / 2) + 1;
    channel.channel_text = level_line(levels);
    channel.channel_ready = 1;
}

}  // namespace lumivex::test
