// A logic analyzer's live stream cut into IR bursts: samples of one bit of
// each sample unit come in chunk by chunk; a burst ends when the line has
// rested at its idle level (the level of the first sample) for `gap_us`. Each
// burst is demodulated (see demodulate.h): the envelope becomes the levels,
// and a modulated line gives its carrier and duty cycle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/capture/capture_source.h"
#include "core/formats/demodulate.h"

namespace lumivex {

// Rest that ends a burst: longer than any space inside a frame, shorter than
// the gap before a remote's repeat frame.
inline constexpr double kBurstGapUs = 20000.0;
// A line that never rests is cut after this much.
inline constexpr double kMostBurstUs = 2000000.0;

class LogicBurstCutter {
  public:
    // Bit `bit` of every sample unit of `unit_bytes` bytes (little-endian).
    LogicBurstCutter(double sample_rate_hz, unsigned bit, std::size_t unit_bytes = 1,
                     double gap_us = kBurstGapUs);

    // The bursts the bytes complete (a unit split between two calls is kept).
    std::vector<SourceCapture> add(std::span<const std::uint8_t> bytes);
    // The burst still open, ended as if the line rested now (the stream ended).
    std::vector<SourceCapture> finish();

    double sample_rate_hz() const { return rate_; }

  private:
    void add_sample(bool level, std::vector<SourceCapture>& out);
    void close_burst(std::vector<SourceCapture>& out);

    double rate_;
    unsigned bit_;
    std::size_t unit_bytes_;
    std::uint64_t gap_samples_;
    std::uint64_t most_samples_;
    std::vector<std::uint8_t> partial_;  // bytes of a unit not yet whole
    bool started_ = false;
    bool idle_level_ = false;
    bool level_ = false;
    std::uint64_t run_ = 0;            // samples of the current run
    std::vector<std::uint64_t> runs_;  // the burst's closed runs, the first not idle
    std::uint64_t burst_samples_ = 0;
};

// The levels of a demodulated burst as a source delivers them; none when the
// runs hold no burst.
std::optional<SourceCapture> capture_of(const LogicRuns& runs);

}  // namespace lumivex
