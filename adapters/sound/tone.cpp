/*
 * Sounds one tone in whatever way the build and the running system allow. That is Beep on the NT
 * family, the PC speaker through speaker_tone on the 95 family when built with
 * LUMIVEX_WIN9X_SPEAKER for x86, and a square wave through ALSA elsewhere; a sleep stands in where
 * none of these applies or the device fails. On Windows the choice rests on is_nt_platform, which
 * stays 0 until check_platform runs, so a play_tone called before that takes the 95-family way
 * even on NT. message_pump is shared state that only PortSpeaker reads, and set_tone_message_pump
 * replaces it.
 */
#include "adapters/sound/tone.h"

#include <chrono>
#include <thread>

#include "core/tester/speaker.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#if defined(LUMIVEX_WIN9X_SPEAKER) && defined(_M_IX86)
#include <intrin.h>
#endif
#elif defined(LUMIVEX_HAVE_ALSA)
#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#endif

namespace lumivex {

// Stays 0 until check_platform sets it.
std::uint8_t is_nt_platform = 0;

namespace {

void no_pump() {}
// Never null: set_tone_message_pump maps nullptr back to no_pump, so process_messages can always
// call it.
void (*message_pump)() = no_pump;

// Zero and negative durations return at once.
void silent_wait(std::int32_t duration_ms) {
    if (duration_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

#if defined(_WIN32) && defined(LUMIVEX_WIN9X_SPEAKER) && defined(_M_IX86)
// Direct port access: only the Windows 95 family lets a program do this.
class PortSpeaker final : public SpeakerHardware {
  public:
    // __inbyte and __outbyte are the MSVC intrinsics for the x86 IN and OUT instructions.
    std::uint8_t in_port(std::uint16_t port) override { return __inbyte(port); }
    void out_port(std::uint16_t port, std::uint8_t value) override { __outbyte(port, value); }
    std::uint32_t tick_count() override { return GetTickCount(); }
    void process_messages() override { message_pump(); }
};
#endif

#if !defined(_WIN32) && defined(LUMIVEX_HAVE_ALSA)
// --- square wave through ALSA
constexpr unsigned kSampleRate = 48000;
// kLatencyUs is the latency asked of snd_pcm_set_params, 50 ms. kAmplitude is the square wave's
// peak, about 18% of the 16-bit full scale of 32767.
constexpr unsigned kLatencyUs = 50000;
constexpr std::int16_t kAmplitude = 6000;
// Frames computed and written per snd_pcm_writei call, about 21 ms at 48 kHz.
constexpr std::size_t kChunkFrames = 1024;

// Replaces alsa-lib's error handler, which would print to stderr, so a missing or busy device
// fails quietly and play_tone falls back to a silent wait.
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

// Frames written before the device failed, or -1 when it could not be opened.
long alsa_square_wave(std::uint16_t frequency, std::int32_t duration_ms) {
    snd_lib_error_set_handler(quiet_alsa_errors);
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking so that a busy device fails instead of waiting.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return -1;
    // Switches back to blocking mode once the device is open, so snd_pcm_writei waits for room in
    // the buffer. It then sets up mono S16 at 48 kHz, with resampling allowed.
    if (snd_pcm_nonblock(pcm, 0) < 0 ||
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                           1, kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        return -1;
    }
    // For example, 250 ms gives 12000 frames.
    const long total = static_cast<long>(kSampleRate) * duration_ms / 1000;
    // For example, 1000 Hz gives 24 frames per half period: frames 0-23 high, 24-47 low.
    const double half_period = static_cast<double>(kSampleRate) / (2.0 * frequency);
    std::array<std::int16_t, kChunkFrames> chunk{};
    long written = 0;
    while (written < total) {
        const long n = std::min<long>(static_cast<long>(kChunkFrames), total - written);
        for (long i = 0; i < n; ++i) {
            // Indexed by the frame's position in the whole tone, so the wave keeps its phase
            // across chunks.
            const auto half = static_cast<long>(std::floor((written + i) / half_period));
            chunk[static_cast<std::size_t>(i)] = (half % 2 == 0) ? kAmplitude : -kAmplitude;
        }
        snd_pcm_sframes_t done =
            snd_pcm_writei(pcm, chunk.data(), static_cast<snd_pcm_uframes_t>(n));
        // snd_pcm_recover returns 0 after recovering from an underrun or a suspend, so the same
        // frames are written again. Only an error it cannot recover ends the tone early.
        if (done < 0)
            done = snd_pcm_recover(pcm, static_cast<int>(done), 1);
        if (done < 0)
            break;
        written += done;
    }
    // Draining waits until the written frames have played, so play_tone returns at the tone's end;
    // after a failure, close drops what is left.
    if (written == total)
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return written;
}
#endif

}  // namespace

void check_platform() {
#if defined(_WIN32)
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)  // GetVersionEx is deprecated but answers the platform id
#endif
    // A failing GetVersionExA counts as NT.
    if (GetVersionExA(&info) != 0)
        is_nt_platform = info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
    else
        is_nt_platform = 1;
#if defined(_MSC_VER)
#pragma warning(pop)
#endif
#else
    is_nt_platform = 0;
#endif
}

void set_tone_message_pump(void (*pump)()) {
    message_pump = pump != nullptr ? pump : no_pump;
}

void play_tone(std::uint16_t frequency, std::int32_t duration_ms) {
    duration_ms = tone_duration(duration_ms);
#if defined(_WIN32)
    if (is_nt_platform == 1) {
        // Left on: Beep is given the largest DWORD duration.
        if (duration_ms == kToneLeftOn) {
            Beep(frequency, 0xFFFFFFFFu);
            return;
        }
        // Beep returns at once where there is no speaker to sound (a remote
        // session, some virtual machines, Wine): the rest is waited out, so
        // that the tone always takes its time.
        const auto start = std::chrono::steady_clock::now();
        Beep(frequency, static_cast<DWORD>(duration_ms));
        const auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // For example, a 300 ms tone whose Beep returned after 2 ms waits 298 ms more.
        if (taken.count() < duration_ms)
            silent_wait(duration_ms - static_cast<std::int32_t>(taken.count()));
        return;
    }
#if defined(LUMIVEX_WIN9X_SPEAKER) && defined(_M_IX86)
    PortSpeaker speaker;
    speaker_tone(speaker, frequency, duration_ms);
#else
    // Built without port access, the 95 family sounds nothing and only waits out the tone.
    if (duration_ms != kToneLeftOn)
        silent_wait(duration_ms);
#endif
#else
    if (duration_ms == kToneLeftOn)
        return;
#if defined(LUMIVEX_HAVE_ALSA)
    // Frequency 0 is kept out because the half period divides by it, and 24000 Hz or more cannot
    // be played at 48 kHz.
    if (frequency > 0 && frequency < kSampleRate / 2 && duration_ms > 0) {
        const long written = alsa_square_wave(frequency, duration_ms);
        if (written >= 0) {
            // A device that failed part way: the rest of the time in silence.
            const long total = static_cast<long>(kSampleRate) * duration_ms / 1000;
            // For example, 12000 frames planned and 6000 written wait 125 ms more; a complete tone
            // waits 0.
            silent_wait(static_cast<std::int32_t>((total - written) * 1000 / kSampleRate));
            return;
        }
    }
#endif
    // Reached when ALSA is not built in, when the device cannot be opened or set up, or when the
    // frequency or duration is out of range.
    silent_wait(duration_ms);
#endif
}

}  // namespace lumivex
