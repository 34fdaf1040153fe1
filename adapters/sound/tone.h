// The tester's tone: play_tone sounds one tone of a frequency (Hz) and a
// duration (ms) and returns when it has ended.
//   Windows NT family   the system's Beep
//   Windows 95 family   the PC speaker through the interval timer's ports
//   Linux               a square wave through ALSA's default PCM device
//   no sound device     a silent wait of the same duration
// A duration below -1 counts as 0. -1 leaves the tone on where the platform
// can (Beep, speaker) and returns at once; elsewhere it sounds nothing.
#pragma once

#include <cstdint>

namespace lumivex {

// 1 on the Windows NT family, 0 elsewhere; decided by check_platform.
extern std::uint8_t is_nt_platform;

// Once at start-up, before any window exists.
void check_platform();

void play_tone(std::uint16_t frequency, std::int32_t duration_ms);

// Lets the windows handle their events during long speaker tones (over
// 1000 ms); only the speaker way uses it.
void set_tone_message_pump(void (*pump)());

}  // namespace lumivex
