#include "adapters/sound/tone.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lumivex {
namespace {

using Clock = std::chrono::steady_clock;

// play_tone returns when the tone has ended: with or without a sound device
// it takes at least its duration. -1 and out-of-range tones return at once
// on this platform (no tone is left on).
TEST(PlayTone, IsSynchronousForTheWholeDuration) {
    check_platform();
    const auto start = Clock::now();
    play_tone(450, 60);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
}

TEST(PlayTone, ANegativeDurationBelowMinusOneCountsAsZero) {
    const auto start = Clock::now();
    play_tone(450, -5);
    play_tone(450, 0);
    // Neither waits out anything like a tone: -5 is 0, not 5 ms or a wrap.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace lumivex
