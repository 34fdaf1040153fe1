// From a sampled logic line to the levels of an IR signal: the carrier found
// and measured where the line carries one, the idle level found either way.
//
// A line recorded at an IR LED's drive or a photodiode is modulated: while
// the remote "sends", the line pulses at the carrier frequency (36-56 kHz,
// pulses of a quarter to a half of each period). A demodulating receiver
// (the three-legged parts of TVs) gives the envelope only, usually active
// low. Either way the result is the envelope as high/low durations, high
// (IR on) first, and for a modulated line its carrier and duty cycle.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/formats/signal.h"

namespace lumivex {

// A logic line as the lengths of its runs: the first at `first_level`, each
// next one at the other level.
struct LogicRuns {
    bool first_level = false;
    std::vector<double> durations_us;
};

// Samples (0: low, anything else: high) taken at `sample_rate_hz`.
LogicRuns runs_from_samples(std::span<const std::uint8_t> samples, double sample_rate_hz);
// A line at `first_level` from `start_us`, changing level at each of
// `edges_us` (strictly ascending, each a change), recorded up to `end_us`.
LogicRuns runs_from_edges(bool first_level, double start_us, std::span<const double> edges_us,
                          double end_us);

// Pulses shorter than this (median) make a line modulated: the shortest mark
// of a demodulated IR signal is some hundred µs, a carrier pulse below 30 µs.
inline constexpr double kMaxCarrierPulseUs = 100.0;

struct Demodulated {
    std::vector<double> durations_us;  // the envelope: IR on first, ends with the last mark
    bool active_low = false;           // the line was low while IR was on
    bool modulated = false;
    std::optional<double> carrier_hz;  // measured, modulated lines only
    std::optional<double> duty_cycle;  // 0..1, modulated lines only
};

// The idle level is the one the line rests at (at both ends of the
// recording, or else the level of its longest run); the other is "IR on".
// Refused as empty when the line never leaves its idle level.
FormatResult<Demodulated> demodulate(const LogicRuns& runs);

// The envelope as a signal carrying the measured carrier and duty cycle.
Signal demodulated_signal(Demodulated demodulated, std::string name);

}  // namespace lumivex
