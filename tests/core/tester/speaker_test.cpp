/*
 * Checks the PC speaker tone through a recording SpeakerHardware: the divisor and range
 * arithmetic, the wrap of the tick count, and the exact port writes of speaker_tone. FakeSpeaker
 * keeps the control byte of port 0x61 and logs every write in order. Its tick count moves on at
 * each read, so a wait inside speaker_tone ends without real time passing. The tests then read the
 * write log, the final control byte, how far the count moved and how often messages were pumped.
 */
#include "core/tester/speaker.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivex {
namespace {

// The ports and the tick count of a PC, recorded.
class FakeSpeaker final : public SpeakerHardware {
  public:
    // sounding() reports on only when both low bits are set. Starting at 0x30 lets the tests see
    // the other bits kept through on and off.
    std::uint8_t control = 0x30;  // port 0x61: other bits set, speaker off
    std::uint32_t now = 1000;
    // Without this step, a wait on the tick count would never end.
    std::uint32_t tick_step = 1;  // each read of the tick count advances it
    // Counts process_messages calls, which only long tones make.
    int pumps = 0;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;

    std::uint8_t in_port(std::uint16_t port) override { return port == 0x61 ? control : 0; }
    void out_port(std::uint16_t port, std::uint8_t value) override {
        writes.emplace_back(port, value);
        if (port == 0x61)
            control = value;
    }
    std::uint32_t tick_count() override {
        const std::uint32_t t = now;
        now += tick_step;
        return t;
    }
    void process_messages() override { ++pumps; }
    bool sounding() const { return (control & 0x03) == 0x03; }
};

TEST(SpeakerArithmetic, DivisorIsTheTimerClockDividedByTheFrequency) {
    // Each expected divisor is 1193180 divided by the frequency, rounded down. For example,
    // 1193180 / 450 is about 2651.5, which gives 2651.
    EXPECT_EQ(speaker_divisor(450), 2651);
    EXPECT_EQ(speaker_divisor(20), 59659);
    EXPECT_EQ(speaker_divisor(5000), 238);
    EXPECT_EQ(speaker_divisor(1000), 1193);
    EXPECT_FALSE(speaker_frequency_in_range(19));
    EXPECT_TRUE(speaker_frequency_in_range(20));
    EXPECT_TRUE(speaker_frequency_in_range(5000));
    EXPECT_FALSE(speaker_frequency_in_range(5001));
}

TEST(SpeakerArithmetic, DurationsBelowMinusOneCountAsZero) {
    // Only -1 keeps its meaning of leaving the tone on; any other negative becomes 0.
    EXPECT_EQ(tone_duration(-5), 0);
    EXPECT_EQ(tone_duration(-2), 0);
    EXPECT_EQ(tone_duration(-1), -1);
    EXPECT_EQ(tone_duration(0), 0);
    EXPECT_EQ(tone_duration(100), 100);
}

TEST(SpeakerArithmetic, ElapsedTicksAcrossTheWrapOfTheCount) {
    EXPECT_EQ(elapsed_ticks(100, 250), 150u);
    EXPECT_EQ(elapsed_ticks(7, 7), 0u);
    // When the later count is smaller, the expected value is (UINT32_MAX - start) + end. So 10 + 5
    // gives 15, and the step from UINT32_MAX to 0 gives 0.
    EXPECT_EQ(elapsed_ticks(UINT32_MAX - 10, 5), 15u);
    EXPECT_EQ(elapsed_ticks(UINT32_MAX, 0), 0u);
}

TEST(SpeakerTone, ThePassToneProgramsChannelTwoAndSwitchesOffAfterItsDuration) {
    FakeSpeaker hw;
    speaker_tone(hw, 450, 100);
    // The expected sequence first switches on by setting the low two bits of port 0x61 above the
    // kept 0x30. It then sends 0xB6 to port 0x43, and the divisor's low byte before its high byte
    // to port 0x42 (2651 is 0x0A5B). Last, it clears the two bits.
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> expected{
        {0x61, 0x33}, {0x43, 0xB6}, {0x42, 2651 & 0xFF}, {0x42, 2651 >> 8}, {0x61, 0x30}};
    EXPECT_EQ(hw.writes, expected);
    EXPECT_GE(hw.now - 1000, 100u);
    // A 100 ms tone pumps no messages.
    EXPECT_EQ(hw.pumps, 0);
}

TEST(SpeakerTone, FrequenciesOutsideTheRangeSoundNothingAndDoNotWait) {
    for (std::uint16_t f : {std::uint16_t{19}, std::uint16_t{5001}, std::uint16_t{0}}) {
        FakeSpeaker hw;
        speaker_tone(hw, f, 100);
        EXPECT_TRUE(hw.writes.empty()) << f;
        // The tick count is never read for these frequencies, so no wait started.
        EXPECT_EQ(hw.now, 1000u) << f;
    }
    for (std::uint16_t f : {std::uint16_t{20}, std::uint16_t{5000}}) {
        FakeSpeaker hw;
        speaker_tone(hw, f, 10);
        EXPECT_FALSE(hw.writes.empty()) << f;
    }
}

TEST(SpeakerTone, MinusOneLeavesItOnAndTheNextToneRewritesOnlyTheDivisor) {
    FakeSpeaker hw;
    // A duration of -1 leaves the speaker on and returns without waiting.
    speaker_tone(hw, 1000, -1);
    EXPECT_TRUE(hw.sounding());
    hw.writes.clear();
    speaker_tone(hw, 2000, 5);
    // The speaker is already on and channel 2 already programmed. So only the new divisor (596 for
    // 2000 Hz) is written before switching off.
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> expected{
        {0x42, 596 & 0xFF}, {0x42, 596 >> 8}, {0x61, 0x30}};
    EXPECT_EQ(hw.writes, expected);
    EXPECT_FALSE(hw.sounding());
}

TEST(SpeakerTone, ADurationOfZeroSwitchesOnAndAtOnceOff) {
    FakeSpeaker hw;
    // tone_duration turns -5 into 0, so the full on sequence and the off write still happen: five
    // writes in all.
    speaker_tone(hw, 450, tone_duration(-5));
    ASSERT_EQ(hw.writes.size(), 5u);
    EXPECT_EQ(hw.writes.back(), (std::pair<std::uint16_t, std::uint8_t>{0x61, 0x30}));
}

TEST(SpeakerTone, OnlyTonesAboveOneSecondLetTheWindowsRun) {
    FakeSpeaker hw;
    hw.tick_step = 100;
    // With 100 ticks per read, a 1000 ms tone pumps nothing while a 1500 ms tone pumps at least
    // once, and the speaker ends off.
    speaker_tone(hw, 450, 1000);
    EXPECT_EQ(hw.pumps, 0);
    speaker_tone(hw, 450, 1500);
    EXPECT_GT(hw.pumps, 0);
    EXPECT_FALSE(hw.sounding());
}

TEST(SpeakerTone, WaitsAcrossTheWrapOfTheTickCount) {
    FakeSpeaker hw;
    // The start lies 20 ticks before the wrap, so the 100 ms wait has to carry on past zero.
    hw.now = UINT32_MAX - 20;
    hw.tick_step = 7;
    speaker_tone(hw, 450, 100);
    EXPECT_FALSE(hw.sounding());
    // It waited about 100 ms of ticks, not until the count came round again.
    EXPECT_LT(hw.now, 200u);
}

}  // namespace
}  // namespace lumivex
