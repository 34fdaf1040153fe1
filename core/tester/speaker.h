// The tone arithmetic and the PC-speaker way of sounding a tone: channel 2 of
// the interval timer (clock 1193181 Hz) gated onto the speaker through the
// system control port. The ports and the tick count are reached through
// SpeakerHardware, so the rules run (and are tested) anywhere; the real port
// access exists only in builds for the Windows 95 family.
#pragma once

#include <cstdint>

namespace lumivex {

// --- interval timer and speaker
inline constexpr std::uint32_t kTimerClockHz = 1193181;
inline constexpr std::uint16_t kSpeakerLowestHz = 20;
inline constexpr std::uint16_t kSpeakerHighestHz = 5000;
inline constexpr std::uint16_t kSystemControlPort = 0x61;  // bit 0 gate, bit 1 speaker
inline constexpr std::uint16_t kTimerControlPort = 0x43;
inline constexpr std::uint16_t kTimerChannel2Port = 0x42;
inline constexpr std::uint8_t kChannel2SquareWave = 0xB6;  // ch 2, lo/hi byte, mode 3, binary
inline constexpr std::uint8_t kSpeakerBits = 0x03;
inline constexpr std::int32_t kToneLeftOn = -1;
inline constexpr std::int32_t kPumpMessagesAbove = 1000;  // ms

// A duration below -1 becomes 0; -1 (leave the tone on) and others stay.
std::int32_t tone_duration(std::int32_t duration_ms);

// Whether the speaker sounds this frequency at all (20 to 5000 Hz).
bool speaker_frequency_in_range(std::uint16_t frequency);

// The timer divisor of a frequency: 1193181 div frequency (450 Hz -> 2651).
std::uint16_t speaker_divisor(std::uint16_t frequency);

// Milliseconds from `start` to `now` of the 32-bit tick count; a count that
// has wrapped gives now + (2^32 - 1 - start).
std::uint32_t elapsed_ticks(std::uint32_t start, std::uint32_t now);

class SpeakerHardware {
  public:
    virtual ~SpeakerHardware() = default;
    virtual std::uint8_t in_port(std::uint16_t port) = 0;
    virtual void out_port(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint32_t tick_count() = 0;  // milliseconds
    virtual void process_messages() = 0;     // lets the windows handle their events
};

// Speaker on with this divisor; when it is on already only the divisor is
// rewritten, so the pitch changes without a break.
void speaker_on(SpeakerHardware& hw, std::uint16_t divisor);
void speaker_off(SpeakerHardware& hw);

// One tone through the speaker: nothing outside 20..5000 Hz; -1 leaves it on
// and returns; otherwise waits out the duration (pumping messages while it
// waits when the duration is above 1000 ms) and switches it off.
void speaker_tone(SpeakerHardware& hw, std::uint16_t frequency, std::int32_t duration_ms);

}  // namespace lumivex
