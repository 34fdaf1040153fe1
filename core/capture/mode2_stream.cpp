/*
 * Mode2Assembler turns read bytes into 4-byte samples, samples into alternating levels, and levels
 * into burst events. Its partial bytes, levels, carrier and dropping flag persist across calls, so
 * a sample or a burst may span reads. On the sending side, send_levels expands a request with its
 * repeats, and plan_send cuts the result into writes within the kernel's value and time limits.
 * Small helpers give the carrier, the duty cycle, error text and the errno mapping.
 */
#include "core/capture/mode2_stream.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "core/capture/lirc_backend.h"

namespace lumivex {

// --- receiving

std::vector<Mode2Event> Mode2Assembler::feed_bytes(std::span<const std::uint8_t> bytes) {
    std::vector<Mode2Event> events;
    for (const std::uint8_t byte : bytes) {
        // Only every fourth byte completes a sample. Shorter remainders stay in partial_ for the
        // next call.
        partial_[partial_size_++] = byte;
        if (partial_size_ < sizeof partial_)
            continue;
        partial_size_ = 0;
        std::uint32_t sample = 0;
        std::memcpy(&sample, partial_, sizeof sample);
        if (auto event = feed(sample))
            events.push_back(std::move(*event));
    }
    return events;
}

void Mode2Assembler::add(bool high, double us) {
    // levels_ always starts with a pulse, since a space is added only to a non-empty list, so an
    // odd size means the last level is high. A pulse of 560 followed by a pulse of 40 becomes one
    // level of 600.
    const bool last_high = levels_.size() % 2 == 1;
    if (!levels_.empty() && last_high == high)
        levels_.back() += us;
    else
        levels_.push_back(us);
}

std::optional<Mode2Event> Mode2Assembler::feed(std::uint32_t sample) {
    const std::uint32_t kind = sample & lirc::kKindMask;
    const double value = sample & lirc::kValueMask;
    switch (kind) {
        case lirc::kPulse:
            if (dropping_)
                return std::nullopt;
            add(true, value);
            // The oversize burst is discarded, and dropping_ makes the following pulses be ignored
            // until the next pause ends the burst.
            if (levels_.size() > kMaxBurstLevels) {
                levels_.clear();
                carrier_hz_.reset();
                dropping_ = true;
                return Mode2Event{Mode2Event::Kind::TooLong, {}};
            }
            return std::nullopt;
        case lirc::kSpace:
            // The long space itself is the pause, so it is not kept as a level.
            if (value >= timeout_us_)
                return end_burst();
            // Spaces before the first pulse are the pause between bursts and are skipped.
            if (!levels_.empty() && !dropping_)
                add(false, value);
            return std::nullopt;
        case lirc::kTimeout:
            return end_burst();
        case lirc::kFrequency:
            // A carrier counts only while a burst is under way, and a zero reading is ignored.
            if (!levels_.empty() && value > 0)
                carrier_hz_ = value;
            return std::nullopt;
        case lirc::kOverflow:
            // Samples were lost: what follows up to the next pause belongs to a
            // burst already cut.
            levels_.clear();
            carrier_hz_.reset();
            dropping_ = true;
            return Mode2Event{Mode2Event::Kind::Overflow, {}};
        default:
            return std::nullopt;
    }
}

std::optional<Mode2Event> Mode2Assembler::end_burst() {
    // dropping_ is cleared even when no levels are held, so the next pulse starts a fresh burst.
    dropping_ = false;
    if (levels_.empty())
        return std::nullopt;
    // An even count means the burst ends with a space, which is dropped so the burst ends high.
    if (levels_.size() % 2 == 0)
        levels_.pop_back();
    Mode2Event event;
    event.capture.durations_us = std::move(levels_);
    event.capture.carrier_hz = carrier_hz_;
    // Clearing after the move puts levels_ in a known empty state for the next burst.
    levels_.clear();
    carrier_hz_.reset();
    return event;
}

std::optional<Mode2Event> Mode2Assembler::flush() {
    return end_burst();
}

// --- sending

namespace {

using PlanCode = SendPlanError::Code;

}  // namespace

Result<std::vector<std::uint32_t>, SendPlanError> send_levels(const SendRequest& request) {
    const std::vector<double>& levels = request.durations_us;
    if (levels.empty())
        return SendPlanError{PlanCode::Empty, 0};
    std::vector<std::uint32_t> burst;
    burst.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double rounded = std::round(levels[i]);
        // NaN fails every comparison, so isfinite is checked explicitly. kValueMask is 16777215
        // µs, about 16.7 s, and a value of 0.4 rounds to 0 and is rejected.
        if (!std::isfinite(levels[i]) || rounded < 1 || rounded > lirc::kValueMask)
            return SendPlanError{PlanCode::BadDuration, i};
        burst.push_back(static_cast<std::uint32_t>(rounded));
    }
    // A device sends pulse ... pulse: a last space means nothing.
    if (burst.size() % 2 == 0)
        burst.pop_back();
    // Repeats are checked after the durations, so a bad duration is reported first.
    if (request.repeats < 0 || request.repeats > kMostSendRepeats)
        return SendPlanError{PlanCode::BadRepeat, 0};
    if (request.repeats == 0)
        return burst;
    const std::size_t from = request.repeat_from;
    if (from >= burst.size())
        return SendPlanError{PlanCode::BadRepeat, from};
    std::vector<std::uint32_t> part;
    // Each repeated part begins with a space, which keeps pulse and space alternating. With burst
    // p0 s1 p2 s3 p4, from 2 gives s1 p2 s3 p4, from 3 gives s3 p4, and from 0 gives 40000 p0 s1
    // p2 s3 p4.
    if (from % 2 == 0) {
        // The part starts with a pulse: the space before it goes first.
        part.push_back(from > 0 ? burst[from - 1] : static_cast<std::uint32_t>(kResendPauseUs));
    }
    part.insert(part.end(), burst.begin() + static_cast<std::ptrdiff_t>(from), burst.end());
    std::vector<std::uint32_t> sent = burst;
    for (int i = 0; i < request.repeats; ++i)
        sent.insert(sent.end(), part.begin(), part.end());
    return sent;
}

Result<std::vector<Mode2Write>, SendPlanError> plan_send(const SendRequest& request) {
    auto levels = send_levels(request);
    if (!levels)
        return levels.failure();
    const std::vector<std::uint32_t>& sent = levels.value();
    std::vector<Mode2Write> writes;
    Mode2Write current;
    std::uint64_t current_us = 0;
    // i steps over pulses at even indices, and the space before each pulse is sent[i-1].
    for (std::size_t i = 0; i < sent.size(); i += 2) {
        const std::uint32_t pulse = sent[i];
        if (pulse > kMaxWriteUs)
            return SendPlanError{PlanCode::PulseTooLong, i};
        // The first pulse of a write always fits, because it already passed the kMaxWriteUs check.
        if (current.values.empty()) {
            current.values.push_back(pulse);
            current_us = pulse;
            continue;
        }
        const std::uint32_t space = sent[i - 1];
        if (current.values.size() + 2 <= kMaxWriteValues &&
            current_us + space + pulse <= kMaxWriteUs) {
            current.values.push_back(space);
            current.values.push_back(pulse);
            current_us += std::uint64_t{space} + pulse;
            continue;
        }
        // The space at the cut becomes the write's pause rather than a value, so every write still
        // starts and ends with a pulse. The last write keeps a pause of 0.
        current.pause_after_us = space;
        writes.push_back(std::move(current));
        current = Mode2Write{{pulse}, 0};
        current_us = pulse;
    }
    writes.push_back(std::move(current));
    return writes;
}

std::uint32_t send_carrier_hz(const SendRequest& request) {
    if (!std::isfinite(request.carrier_hz) || request.carrier_hz <= 0)
        return 0;
    return static_cast<std::uint32_t>(std::lround(request.carrier_hz));
}

std::uint32_t send_duty_percent(const SendRequest& request) {
    // A non-finite duty cycle falls back to 33 percent. The clamp turns 0.004 (0 after rounding)
    // into 1 and 1.0 (100) into 99.
    const double duty = std::isfinite(request.duty_cycle) ? request.duty_cycle : 0.33;
    const long percent = std::lround(duty * 100);
    return static_cast<std::uint32_t>(std::clamp(percent, 1L, 99L));
}

std::string describe(const SendPlanError& error) {
    switch (error.code) {
        case PlanCode::Empty:
            return "no levels to send";
        case PlanCode::BadDuration:
            return "level " + std::to_string(error.index + 1) +
                   " is not a duration a device can send (1 µs to 16.7 s)";
        case PlanCode::BadRepeat:
            return "the repeats cannot be sent (0 to " + std::to_string(kMostSendRepeats) +
                   ", from a level inside the burst)";
        case PlanCode::PulseTooLong:
            return "level " + std::to_string(error.index + 1) + " is a pulse longer than " +
                   std::to_string(kMaxWriteUs / 1000) + " ms";
    }
    // This is reached only for a code outside the enum's named values.
    return "cannot send";
}

// --- errors

SourceError lirc_source_error(int code, bool in_use) {
    using Kind = SourceError::Kind;
    Kind kind = Kind::Failed;
    switch (code) {
        case ENOENT:
            kind = Kind::NotFound;
            break;
        case EACCES:
        case EPERM:
            kind = Kind::NotPermitted;
            break;
        case EBUSY:
            kind = Kind::Busy;
            break;
        case ENODEV:
        case ENXIO:
            // ENODEV or ENXIO on a device already in use means it went away. At open time it means
            // the device was not found.
            kind = in_use ? Kind::Unplugged : Kind::NotFound;
            break;
        case ENOTTY:
        case ENOSYS:
            kind = Kind::NotSupported;
            break;
        default:
            break;
    }
    // The message is the system's text for the errno, whatever kind was chosen.
    return SourceError{kind, code, std::strerror(code)};
}

}  // namespace lumivex
