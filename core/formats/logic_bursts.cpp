/*
 * Cuts a stream of logic-analyzer sample bytes into IR bursts and demodulates each burst into a
 * SourceCapture. add() accepts chunks of any size, rebuilds samples of unit_bytes_ bytes across
 * calls in partial_, and reads one bit per sample. add_sample() tracks runs of equal level and
 * takes the level of the very first sample as the idle level. A burst closes after an idle run of
 * gap_samples_ or once it reaches most_samples_. close_burst() then pads the burst with rests and
 * demodulates it, and finish() must be called at the end of the stream to flush the last open
 * burst.
 */
#include "core/formats/logic_bursts.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

// If demodulation fails or yields no durations, the burst gives no capture and is dropped.
std::optional<SourceCapture> capture_of(const LogicRuns& runs) {
    FormatResult<Demodulated> demodulated = demodulate(runs);
    if (!demodulated || demodulated->durations_us.empty())
        return std::nullopt;
    SourceCapture capture;
    capture.durations_us = std::move(demodulated->durations_us);
    capture.carrier_hz = demodulated->carrier_hz;
    capture.duty_cycle = demodulated->duty_cycle;
    return capture;
}

LogicBurstCutter::LogicBurstCutter(double sample_rate_hz, unsigned bit, std::size_t unit_bytes,
                                   double gap_us)
    : rate_(sample_rate_hz),
      bit_(bit),
      unit_bytes_(std::max<std::size_t>(unit_bytes, 1)),
      gap_samples_(static_cast<std::uint64_t>(std::ceil(gap_us * sample_rate_hz / 1e6))),
      most_samples_(static_cast<std::uint64_t>(kMostBurstUs * sample_rate_hz / 1e6)) {
    gap_samples_ = std::max<std::uint64_t>(gap_samples_, 1);
}

std::vector<SourceCapture> LogicBurstCutter::add(std::span<const std::uint8_t> bytes) {
    std::vector<SourceCapture> out;
    const std::size_t byte = bit_ / 8;
    // Bit 10 lies in byte 1 with mask 0x04. If that byte lies beyond unit_bytes_, every sample
    // reads low.
    const auto mask = static_cast<std::uint8_t>(1U << (bit_ % 8));
    std::size_t at = 0;
    // A unit begun in the last call.
    while (!partial_.empty() && at < bytes.size()) {
        partial_.push_back(bytes[at++]);
        if (partial_.size() == unit_bytes_) {
            add_sample(byte < unit_bytes_ && (partial_[byte] & mask) != 0, out);
            partial_.clear();
        }
    }
    for (; at + unit_bytes_ <= bytes.size(); at += unit_bytes_)
        add_sample(byte < unit_bytes_ && (bytes[at + byte] & mask) != 0, out);
    // Up to unit_bytes_ - 1 leftover bytes are kept for the next call.
    partial_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return out;
}

void LogicBurstCutter::add_sample(bool level, std::vector<SourceCapture>& out) {
    if (!started_) {
        started_ = true;
        idle_level_ = level;
        level_ = level;
    }
    if (level == level_) {
        ++run_;
        if (!runs_.empty()) {
            ++burst_samples_;
            // Burst length is counted only once a run has been stored, and the burst closes either
            // on a long enough rest or when it hits the length cap.
            if ((level_ == idle_level_ && run_ >= gap_samples_) || burst_samples_ >= most_samples_)
                close_burst(out);
        }
        return;
    }
    // An edge: the run ends. Rest before a burst is not kept.
    if (level_ != idle_level_ || !runs_.empty()) {
        runs_.push_back(run_);
        // The +1 counts the sample that starts the new run.
        burst_samples_ += 1;
    }
    level_ = level;
    run_ = 1;
}

void LogicBurstCutter::close_burst(std::vector<SourceCapture>& out) {
    if (runs_.empty() && level_ == idle_level_)
        return;
    // The burst with a rest on both sides, so that the idle level is clear.
    LogicRuns runs;
    runs.first_level = idle_level_;
    const double us_per_sample = 1e6 / rate_;
    // Both rests are gap_samples_ long; for example, 10000 samples at 1 MHz give 10000 µs.
    const double rest_us = static_cast<double>(gap_samples_) * us_per_sample;
    runs.durations_us.push_back(rest_us);
    for (const std::uint64_t r : runs_)
        runs.durations_us.push_back(static_cast<double>(r) * us_per_sample);
    if (level_ == idle_level_) {
        runs.durations_us.push_back(rest_us);
    } else {
        // Cut while IR is on: the open run ends the burst, then a rest.
        runs.durations_us.push_back(static_cast<double>(run_) * us_per_sample);
        runs.durations_us.push_back(rest_us);
        // The next active sample is then treated as an edge, so the rest of the signal starts a
        // new burst.
        level_ = idle_level_;
    }
    runs_.clear();
    burst_samples_ = 0;
    run_ = 0;
    if (std::optional<SourceCapture> capture = capture_of(runs))
        out.push_back(std::move(*capture));
}

std::vector<SourceCapture> LogicBurstCutter::finish() {
    std::vector<SourceCapture> out;
    // started_ is not cleared, so later samples keep the idle level seen first; leftover partial
    // bytes are discarded.
    if (started_)
        close_burst(out);
    partial_.clear();
    return out;
}

}  // namespace lumivex
