// Recordings of a logic line (VCD, WAV) made from a known NEC frame, for the
// tests of the readers and of the command line that reads them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/protocols/encode.h"

namespace lumivex::recordings {

inline std::vector<double> nec_frame() {
    protocols::FieldValues f;
    f.set(protocols::kAddress, 0x04);
    f.set(protocols::kCommand, 0x08);
    return *protocols::encode_protocol("NEC", f);
}

constexpr double kLeadUs = 3000.0;  // idle before the frame
constexpr double kTailUs = 5000.0;  // idle after it

// Whether IR is on at `t` µs, and the line's edges (µs): each mark sent as
// carrier pulses, `duty` of each period, starting a whole period apart.
struct Line {
    std::vector<double> edges;  // rising, falling, rising, ... (IR on first)
    double end_us = 0;
    bool on(double t) const {
        const auto after = std::upper_bound(edges.begin(), edges.end(), t);
        return (after - edges.begin()) % 2 == 1;
    }
};

inline Line modulated_line(const std::vector<double>& levels, double carrier_hz, double duty) {
    Line line;
    const double period = 1e6 / carrier_hz;
    double t = kLeadUs;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i % 2 == 0) {
            for (double start = t; start < t + levels[i] - 1e-9; start += period) {
                line.edges.push_back(start);
                line.edges.push_back(std::min(start + duty * period, t + levels[i]));
            }
        }
        t += levels[i];
    }
    line.end_us = t + kTailUs;
    return line;
}

inline Line envelope_line(const std::vector<double>& levels) {
    Line line;
    double t = kLeadUs;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        line.edges.push_back(t);
        t += levels[i];
    }
    line.edges.push_back(t);
    line.end_us = t + kTailUs;
    return line;
}

// A VCD in ns with the IR line, a clock and a bus; each edge of "IR" moved by
// up to `jitter_ns` (a logic analyzer's sampling and the LED's rise times).
inline std::string vcd_of(const Line& line, bool active_low, double jitter_ns, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-jitter_ns, jitter_ns);
    std::string text =
        "$date today $end\n$timescale 1 ns $end\n$scope module analyzer $end\n"
        "$var wire 1 \" IR $end\n$var wire 1 ! CLK $end\n$var wire 8 # BUS [7:0] $end\n"
        "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n0!\n";
    text += active_low ? "1\"\n" : "0\"\n";
    text += "b00000000 #\n$end\n";
    long long last = 0;
    for (std::size_t i = 0; i < line.edges.size(); ++i) {
        long long at = std::llround(line.edges[i] * 1000.0 + jitter(random));
        at = std::max(at, last + 1);
        last = at;
        text += '#';
        text += std::to_string(at);
        text += '\n';
        const bool on = i % 2 == 0;
        text += (on != active_low) ? "1\"\n" : "0\"\n";
        if (i % 7 == 0)
            text += "1!\nb10100101 #\n";
    }
    text += '#';
    text += std::to_string(std::llround(line.end_us * 1000.0));
    text += '\n';
    return text;
}

inline void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
inline void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

inline std::string wav_header(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                              std::uint16_t bits, std::uint32_t data_bytes) {
    std::string out = "RIFF";
    put32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * bits / 8);
    put16(out, static_cast<std::uint16_t>(channels * bits / 8));
    put16(out, bits);
    out += "data";
    put32(out, data_bytes);
    return out;
}

// 16-bit stereo: the line on the first channel (IR on at `on_level`, off at
// -on_level) with noise, silence on the second.
inline std::string wav_of(const Line& line, std::uint32_t rate, int on_level, double noise,
                          unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> hiss(0.0, noise);
    const std::size_t count = static_cast<std::size_t>(line.end_us * rate / 1e6);
    std::string out = wav_header(1, 2, rate, 16, static_cast<std::uint32_t>(count * 4));
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * 1e6 / rate;
        const double v = (line.on(t) ? on_level : -on_level) + hiss(random);
        put16(out, static_cast<std::uint16_t>(
                       static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L))));
        put16(out, 0);
    }
    return out;
}

}  // namespace lumivex::recordings
