// The inverse of the frame decoder: level durations to the 13 reports of a
// frame that decodes to exactly those durations. The simulated capture box and
// the tests speak through it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/capture/frame_decoder.h"
#include "core/text/result.h"

namespace lumivex {

using Report = std::array<std::uint8_t, kReportDataBytes>;
using FrameReports = std::array<Report, kFrameReports>;

struct LevelBytes {
    std::uint8_t m = 0;
    std::uint8_t l = 0;
    std::uint8_t h = 0;
};

// The byte triple that decodes to `duration_us` as a high (is_high) or low
// level, or nothing when no triple does: the duration is not a whole number of
// tenths, lies outside the box's range, or falls in one of the small gaps the
// formula leaves where the high byte steps up (e.g. high 5462.7 .. 5469.2 us).
std::optional<LevelBytes> encode_level(double duration_us, bool is_high);

// The frame that carries `levels` (an even number, at most 270). Every
// duration must be encodable; the error names the first one that is not.
Result<FrameReports> encode_frame(std::span<const double> levels);

}  // namespace lumivex
