// Building frames for tests: report rows from level-data values and count bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/capture/frame_decoder.h"
#include "core/capture/frame_encoder.h"

namespace lumivex::test {

// A frame whose level data are `values` (v[0], v[1], ...; the rest 0) and
// whose count bytes are `counts`.
inline FrameReports frame_with_values(std::span<const std::uint8_t> values,
                                      std::array<std::uint8_t, 4> counts) {
    FrameReports reports{};
    std::size_t next = 0;
    for (int p = 0; p < kFramePositions; ++p) {
        if (!is_level_data_position(p))
            continue;
        const std::uint8_t v = next < values.size() ? values[next] : 0;
        ++next;
        reports[static_cast<std::size_t>(p / 64)][static_cast<std::size_t>(p % 64)] = v;
    }
    for (std::size_t c = 0; c < 4; ++c)
        reports[12][60 + c] = counts[c];
    return reports;
}

// Feeds all reports; returns the decoded frame of the last one.
inline DecodedFrame feed(ChannelStore& store, const FrameReports& reports) {
    DecodedFrame frame;
    FrameCollector collector(store);
    for (const Report& r : reports) {
        if (const DecodedFrame* decoded = collector.add_report(r))
            frame = *decoded;
    }
    return frame;
}

}  // namespace lumivex::test
