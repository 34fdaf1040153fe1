#include "core/formats/demodulate.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

// An envelope space is many carrier periods long; pulses closer than this
// many (median) periods belong to one mark.
constexpr double kGapPeriods = 4.0;
// A last pulse shorter than this share of the others was cut by the mark's end.
constexpr double kCutPulseShare = 0.75;

struct Pulse {
    double start;
    double width;
};

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void append_run(LogicRuns& runs, bool& level, bool next_level, double duration) {
    if (runs.durations_us.empty()) {
        runs.first_level = next_level;
        level = next_level;
        runs.durations_us.push_back(duration);
    } else if (next_level == level) {
        runs.durations_us.back() += duration;
    } else {
        level = next_level;
        runs.durations_us.push_back(duration);
    }
}

// The envelope of a modulated line: marks are bursts of carrier pulses.
void measure_carrier(const std::vector<Pulse>& pulses, Demodulated& out) {
    std::vector<double> intervals;
    intervals.reserve(pulses.size());
    for (std::size_t i = 1; i < pulses.size(); ++i)
        intervals.push_back(pulses[i].start - pulses[i - 1].start);
    const double rough_period = median(intervals);
    const double gap_limit = kGapPeriods * rough_period;

    // Bursts: [first, last] indices of pulses.
    std::vector<std::pair<std::size_t, std::size_t>> bursts;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= pulses.size(); ++i) {
        if (i == pulses.size() ||
            pulses[i].start - (pulses[i - 1].start + pulses[i - 1].width) > gap_limit) {
            bursts.emplace_back(first, i - 1);
            first = i;
        }
    }

    // Whole periods between the first and the last pulse of each burst; a
    // pulse lost between two samples leaves a gap of two periods.
    double span = 0;
    double cycles = 0;
    double on_time = 0;
    for (const auto& [a, b] : bursts) {
        for (std::size_t i = a + 1; i <= b; ++i) {
            cycles +=
                std::max(1.0, std::round((pulses[i].start - pulses[i - 1].start) / rough_period));
            on_time += pulses[i - 1].width;
        }
        span += pulses[b].start - pulses[a].start;
    }
    const double period = cycles > 0 ? span / cycles : rough_period;
    out.carrier_hz = 1e6 / period;
    out.duty_cycle = span > 0 ? std::clamp(on_time / span, 0.0, 1.0) : 0.5;

    // A mark ends within its last period: where its last pulse ends when that
    // pulse was cut short, otherwise somewhere between the end of a whole
    // pulse and the end of the period (the middle of that is taken).
    const double pulse_width = *out.duty_cycle * period;
    for (std::size_t k = 0; k < bursts.size(); ++k) {
        const auto [a, b] = bursts[k];
        const double last_width = pulses[b].width;
        const double tail =
            last_width < kCutPulseShare * pulse_width ? last_width : (pulse_width + period) / 2.0;
        const double mark = pulses[b].start - pulses[a].start + tail;
        out.durations_us.push_back(mark);
        if (k + 1 < bursts.size()) {
            const double next = pulses[bursts[k + 1].first].start;
            out.durations_us.push_back(std::max(next - pulses[a].start - mark, 1.0));
        }
    }
}

}  // namespace

LogicRuns runs_from_samples(std::span<const std::uint8_t> samples, double sample_rate_hz) {
    LogicRuns runs;
    const double sample_us = 1e6 / sample_rate_hz;
    bool level = false;
    for (const std::uint8_t sample : samples)
        append_run(runs, level, sample != 0, sample_us);
    return runs;
}

LogicRuns runs_from_edges(bool first_level, double start_us, std::span<const double> edges_us,
                          double end_us) {
    LogicRuns runs;
    runs.first_level = first_level;
    double at = start_us;
    for (const double edge : edges_us) {
        runs.durations_us.push_back(std::max(edge - at, 0.0));
        at = std::max(edge, at);
    }
    runs.durations_us.push_back(std::max(end_us - at, 0.0));
    // A run of no length (two changes at one time): the runs beside it are one.
    std::vector<double> kept;
    for (const double d : runs.durations_us) {
        if (d > 0 && !kept.empty() && kept.back() == 0) {
            kept.pop_back();
            if (kept.empty())
                runs.first_level = !runs.first_level;
            else
                kept.back() += d;
            if (!kept.empty())
                continue;
        }
        kept.push_back(d);
    }
    while (!kept.empty() && kept.back() == 0)
        kept.pop_back();
    runs.durations_us = std::move(kept);
    return runs;
}

FormatResult<Demodulated> demodulate(const LogicRuns& runs) {
    const std::vector<double>& d = runs.durations_us;
    const auto empty = FormatError{FormatError::Code::Empty, 0, {}, {}};
    if (d.size() < 2)
        return empty;
    auto level_of = [&](std::size_t i) { return (i % 2 == 0) == runs.first_level; };

    bool idle = level_of(0);
    if (level_of(d.size() - 1) != idle) {
        const auto longest = std::max_element(d.begin(), d.end()) - d.begin();
        idle = level_of(static_cast<std::size_t>(longest));
    }
    Demodulated out;
    out.active_low = idle;  // resting high: IR on pulls the line low

    std::vector<Pulse> pulses;
    double at = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (level_of(i) != idle)
            pulses.push_back({at, d[i]});
        at += d[i];
    }
    if (pulses.empty())
        return empty;

    std::vector<double> widths;
    widths.reserve(pulses.size());
    for (const Pulse& p : pulses)
        widths.push_back(p.width);
    out.modulated = pulses.size() >= 4 && median(widths) < kMaxCarrierPulseUs;
    if (out.modulated) {
        measure_carrier(pulses, out);
        return out;
    }
    for (std::size_t i = 0; i < pulses.size(); ++i) {
        if (i > 0)
            out.durations_us.push_back(pulses[i].start -
                                       (pulses[i - 1].start + pulses[i - 1].width));
        out.durations_us.push_back(pulses[i].width);
    }
    return out;
}

Signal demodulated_signal(Demodulated demodulated, std::string name) {
    Signal signal;
    signal.name = std::move(name);
    signal.durations_us = std::move(demodulated.durations_us);
    signal.carrier_hz = demodulated.carrier_hz;
    signal.duty_cycle = demodulated.duty_cycle;
    signal.carrier_measured = true;
    return signal;
}

}  // namespace lumivex
