// Linux IR devices' sample streams (mode2) and pulse arrays, as plain
// functions: a stream of samples into bursts, ended by the receive timeout,
// with the carrier where the device measured it; a burst to send into the
// writes a device takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/capture/capture_source.h"
#include "core/text/result.h"

namespace lumivex {

// What a stream of samples gave.
struct Mode2Event {
    enum class Kind {
        Burst,     // `capture` holds a whole burst
        Overflow,  // the device lost samples: the burst under way was dropped
        TooLong,   // a burst grew past kMaxBurstLevels without a pause: dropped
    };
    Kind kind = Kind::Burst;
    SourceCapture capture;
};

// Turns mode2 samples into bursts. A burst starts with a pulse; spaces before
// it are the pause between bursts. It ends at a timeout sample, at a space of
// at least the receive timeout, or at flush(); its last space is dropped, so
// it ends high. Pulses or spaces in a row are joined. A carrier sample
// belongs to the burst under way. After an overflow the rest of that burst is
// dropped too, up to the next pause.
class Mode2Assembler {
  public:
    static constexpr std::size_t kMaxBurstLevels = 65536;

    explicit Mode2Assembler(double receive_timeout_us) : timeout_us_(receive_timeout_us) {}

    // Takes the bytes a read gave (samples in the machine's byte order); a
    // sample cut at the end waits for the rest from the next read.
    std::vector<Mode2Event> feed_bytes(std::span<const std::uint8_t> bytes);
    std::optional<Mode2Event> feed(std::uint32_t sample);

    // Ends the burst under way (no timeout sample came in time), if any.
    std::optional<Mode2Event> flush();

    // A burst is under way (or being dropped after an overflow).
    bool pending() const { return !levels_.empty() || dropping_; }
    // Bytes of a cut sample waiting for the rest.
    std::size_t partial_bytes() const { return partial_size_; }

  private:
    std::optional<Mode2Event> end_burst();
    void add(bool high, double us);

    double timeout_us_;
    std::vector<double> levels_;
    std::optional<double> carrier_hz_;
    bool dropping_ = false;
    std::uint8_t partial_[4] = {};
    std::size_t partial_size_ = 0;
};

// One write to a device: pulse, space, ..., pulse (µs), then a pause the
// sender waits out before the next write.
struct Mode2Write {
    std::vector<std::uint32_t> values;
    std::uint32_t pause_after_us = 0;
};

struct SendPlanError {
    enum class Code {
        Empty,         // no levels
        BadDuration,   // not a number, below 1 µs or beyond the sample range; `index`
        BadRepeat,     // repeats below 0 or above kMostSendRepeats, repeat_from past the end
        PulseTooLong,  // one pulse longer than a write may be; `index`
    };
    Code code = Code::Empty;
    std::size_t index = 0;
};

// A device takes at most this much in one write (the kernel's limits: 1024
// values, 500 ms); longer bursts are cut at a space that the sender waits out.
inline constexpr std::size_t kMaxWriteValues = 1023;
inline constexpr std::uint32_t kMaxWriteUs = 500000;
inline constexpr int kMostSendRepeats = 1000;
// The pause before a repeat of the whole burst (repeat_from 0).
inline constexpr double kResendPauseUs = 40000;

// The levels sent: the burst, then `repeats` times its part from repeat_from
// on, each after the space before that part (kResendPauseUs for the whole
// burst); a last space is dropped. Durations are rounded to whole µs.
Result<std::vector<std::uint32_t>, SendPlanError> send_levels(const SendRequest& request);

// send_levels cut into writes within kMaxWriteValues and kMaxWriteUs.
Result<std::vector<Mode2Write>, SendPlanError> plan_send(const SendRequest& request);

// The carrier (Hz) and duty cycle (percent, 1..99) a device is set to.
std::uint32_t send_carrier_hz(const SendRequest& request);
std::uint32_t send_duty_percent(const SendRequest& request);

// "repeat_from 12 past the end of 9 levels" and the like, in English, for
// the command line and as a SourceError's message.
std::string describe(const SendPlanError& error);

}  // namespace lumivex
