#include "core/capture/frame_encoder.h"

#include <cmath>
#include <string>

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

// Durations in units of 1/600 us are whole numbers:
//   600 * duration = 50 * count + offset + 3888 * H
// with offset 852 (1.42 us) for a high level and 1008 (1.68 us) for a low one,
// and the decoder gives the tenths floor(600 * duration / 60).
constexpr std::int64_t kHighOffset600 = 852;
constexpr std::int64_t kLowOffset600 = 1008;
constexpr std::int64_t kStep600 = 3888;

}  // namespace

std::optional<LevelBytes> encode_level(double duration_us, bool is_high) {
    if (!std::isfinite(duration_us) || duration_us < 0 || duration_us > 2e6)
        return std::nullopt;
    // Only the values the decoder gives: a whole number of tenths, t / 10.
    const double tenths_d = std::round(duration_us * 10.0);
    if (tenths_d / 10.0 != duration_us)
        return std::nullopt;
    const auto tenths = static_cast<std::int64_t>(tenths_d);
    const std::int64_t offset = is_high ? kHighOffset600 : kLowOffset600;
    for (std::int64_t h = 0; h < 256; ++h) {
        // Smallest count whose duration reaches the wanted tenth.
        const std::int64_t need = 60 * tenths - offset - kStep600 * h;
        std::int64_t count = need <= 0 ? 0 : (need + 49) / 50;
        if (count < h * 65536)
            count = h * 65536;
        if (count > h * 65536 + 65535)
            continue;
        if ((50 * count + offset + kStep600 * h) / 60 != tenths)
            continue;
        LevelBytes bytes;
        bytes.h = static_cast<std::uint8_t>(h);
        bytes.m = static_cast<std::uint8_t>((count >> 8) & 0xFF);
        bytes.l = static_cast<std::uint8_t>(count & 0xFF);
        return bytes;
    }
    return std::nullopt;
}

Result<FrameReports> encode_frame(std::span<const double> levels) {
    if (levels.size() % 2 != 0) {
        return Error{"a frame carries whole pairs, but " + std::to_string(levels.size()) +
                     " levels were given"};
    }
    if (levels.size() > static_cast<std::size_t>(kMaxFrameLevels)) {
        return Error{"a frame carries at most " + std::to_string(kMaxFrameLevels) +
                     " levels, but " + std::to_string(levels.size()) + " were given"};
    }
    std::array<std::uint8_t, kFrameValueCount> values{};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const bool high = i % 2 == 0;
        const auto bytes = encode_level(levels[i], high);
        if (!bytes) {
            return Error{"level " + std::to_string(i + 1) + " (" + (high ? "H_" : "L_") +
                         number_text(levels[i]) + ") cannot be carried by a frame"};
        }
        values[3 * i] = bytes->m;
        values[3 * i + 1] = bytes->l;
        values[3 * i + 2] = bytes->h;
    }
    FrameReports reports{};
    int next_value = 0;
    for (int p = 0; p < kFramePositions; ++p) {
        if (is_level_data_position(p)) {
            reports[static_cast<std::size_t>(p / kReportDataBytes)]
                   [static_cast<std::size_t>(p % kReportDataBytes)] =
                       values[static_cast<std::size_t>(next_value++)];
        }
    }
    // n = pairs + 1, spread over the four count bytes so that their sum is 6n.
    int sum = 6 * (static_cast<int>(levels.size()) / 2 + 1);
    for (int c = 0; c < 4; ++c) {
        const int byte = sum > 255 ? 255 : sum;
        reports[kFrameReports - 1][static_cast<std::size_t>(60 + c)] =
            static_cast<std::uint8_t>(byte);
        sum -= byte;
    }
    return reports;
}

}  // namespace lumivex
