/*
 * Sounds tones on the PC speaker by gating timer channel 2 onto it, with every port access, tick
 * read and message pump going through SpeakerHardware. speaker_tone checks the frequency, loads
 * the divisor through speaker_on, and for a non-negative duration busy-waits on the millisecond
 * tick count before speaker_off clears the gate and speaker bits.
 */
#include "core/tester/speaker.h"

namespace lumivex {

std::int32_t tone_duration(std::int32_t duration_ms) {
    // Only -1 and longer durations pass through; e.g. -5 becomes 0, which speaker_tone turns into
    // an immediate off.
    return duration_ms < kToneLeftOn ? 0 : duration_ms;
}

bool speaker_frequency_in_range(std::uint16_t frequency) {
    return frequency >= kSpeakerLowestHz && frequency <= kSpeakerHighestHz;
}

std::uint16_t speaker_divisor(std::uint16_t frequency) {
    if (frequency == 0)
        return 0;
    // Above 18 Hz the quotient fits 16 bits; lower ones are never sounded.
    return static_cast<std::uint16_t>(kTimerClockHz / frequency);
}

std::uint32_t elapsed_ticks(std::uint32_t start, std::uint32_t now) {
    if (now >= start)
        return now - start;
    return now + (UINT32_MAX - start);
}

void speaker_on(SpeakerHardware& hw, std::uint16_t divisor) {
    const std::uint8_t control = hw.in_port(kSystemControlPort);
    if ((control & kSpeakerBits) == 0) {
        hw.out_port(kSystemControlPort, static_cast<std::uint8_t>(control | kSpeakerBits));
        hw.out_port(kTimerControlPort, kChannel2SquareWave);
    }
    // The divisor goes low byte first, then high byte, the order the 0xB6 control word selects;
    // e.g. 2651 is written as 0x5B, then 0x0A.
    hw.out_port(kTimerChannel2Port, static_cast<std::uint8_t>(divisor & 0xFF));
    hw.out_port(kTimerChannel2Port, static_cast<std::uint8_t>(divisor >> 8));
}

void speaker_off(SpeakerHardware& hw) {
    const std::uint8_t control = hw.in_port(kSystemControlPort);
    hw.out_port(kSystemControlPort, static_cast<std::uint8_t>(control & ~kSpeakerBits));
}

void speaker_tone(SpeakerHardware& hw, std::uint16_t frequency, std::int32_t duration_ms) {
    if (!speaker_frequency_in_range(frequency))
        return;
    speaker_on(hw, speaker_divisor(frequency));
    // A negative duration returns with the speaker still sounding, so a later speaker_off is
    // needed.
    if (duration_ms < 0)
        return;
    const auto duration = static_cast<std::uint32_t>(duration_ms);
    const std::uint32_t start = hw.tick_count();
    for (;;) {
        // Short tones spin without pumping, so window events wait until they end; longer ones let
        // events run on each pass.
        if (duration_ms > kPumpMessagesAbove)
            hw.process_messages();
        if (elapsed_ticks(start, hw.tick_count()) >= duration)
            break;
    }
    speaker_off(hw);
}

}  // namespace lumivex
