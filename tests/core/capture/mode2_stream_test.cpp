/*
 * Tests the LIRC mode2 side of capture and sending. Mode2Assembler takes 32-bit samples, each a
 * kind plus a value, and builds bursts that start at a pulse and end at a space of at least the
 * receive timeout, a timeout sample or a flush. It reports overflows and over-long bursts as
 * events of their own, and it joins samples split across reads. send_levels turns a SendRequest
 * into whole-µs pulses and spaces with repeats, plan_send cuts those into writes within set
 * limits, and lirc_source_error maps errno values to SourceError kinds.
 */
#include "core/capture/mode2_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/capture/lirc_backend.h"

namespace lumivex {
namespace {

using lirc::sample;
// P, S and F build samples of each kind. T is a timeout sample carrying 30000, and O is an
// overflow with every value bit set.
constexpr auto P = [](std::uint32_t us) { return sample(lirc::kPulse, us); };
constexpr auto S = [](std::uint32_t us) { return sample(lirc::kSpace, us); };
constexpr auto F = [](std::uint32_t hz) { return sample(lirc::kFrequency, hz); };
constexpr std::uint32_t T = lirc::kTimeout | 30000;
constexpr std::uint32_t O = lirc::kOverflow | lirc::kValueMask;

// What a stream gives, written short: "B 9000 4500 560 @38000" for a burst
// (with its carrier), "overflow", "too long"; a flush at the end is "| B ...".
std::string shown(const Mode2Event& event) {
    // A burst falls through the switch, and its durations and carrier are written truncated to
    // whole numbers.
    switch (event.kind) {
        case Mode2Event::Kind::Overflow:
            return "overflow";
        case Mode2Event::Kind::TooLong:
            return "too long";
        case Mode2Event::Kind::Burst:
            break;
    }
    std::string text = "B";
    for (const double us : event.capture.durations_us) {
        text += ' ';
        text += std::to_string(static_cast<long>(us));
    }
    if (event.capture.carrier_hz) {
        text += " @";
        text += std::to_string(static_cast<long>(*event.capture.carrier_hz));
    }
    return text;
}

// Uses a fresh assembler with a 30000 µs receive timeout for each run. A flushed event gets a
// leading bar so cases can tell it apart from bursts that the stream ended.
std::vector<std::string> run(const std::vector<std::uint32_t>& samples, bool flush) {
    Mode2Assembler assembler(30000);
    std::vector<std::string> out;
    for (const std::uint32_t value : samples) {
        if (auto event = assembler.feed(value))
            out.push_back(shown(*event));
    }
    if (flush) {
        if (auto event = assembler.flush()) {
            out.push_back("| ");
            out.back() += shown(*event);
        }
    }
    return out;
}

struct StreamCase {
    const char* what;
    std::vector<std::uint32_t> samples;
    bool flush;
    std::vector<std::string> expected;
};

// Spaces before the first pulse, such as 120000 and 5, are dropped. Neighbouring samples of one
// kind are added, so P(300) and P(260) make 560. After an overflow, samples are dropped until a
// pause, meaning a timeout sample or a long enough space, so the burst after that pause is kept.
TEST(Mode2Assembler, StreamsBecomeBurstsEndedByTheReceiveTimeout) {
    const std::vector<StreamCase> cases = {
        {"a burst ended by a timeout sample",
         {P(9000), S(4500), P(560), T},
         false,
         {"B 9000 4500 560"}},
        {"the pause before the first pulse is no level",
         {S(120000), S(5), P(560), S(560), P(560), T},
         false,
         {"B 560 560 560"}},
        {"a space as long as the receive timeout ends the burst",
         {P(560), S(560), P(560), S(30000), P(600), S(600), P(600), S(45000)},
         false,
         {"B 560 560 560", "B 600 600 600"}},
        {"a last space before the timeout is dropped: bursts end high",
         {P(560), S(1690), T},
         false,
         {"B 560"}},
        {"pulses and spaces in a row are joined",
         {P(300), P(260), S(100), S(460), P(560), T},
         false,
         {"B 560 560 560"}},
        {"the carrier belongs to the burst under way",
         {P(560), S(560), P(560), F(38123), T, P(700), T},
         false,
         {"B 560 560 560 @38123", "B 700"}},
        {"a carrier with no burst under way is not kept for the next",
         {F(36000), P(700), T},
         false,
         {"B 700"}},
        {"a timeout with nothing under way gives nothing", {T, T, S(50000)}, false, {}},
        {"an overflow drops the burst under way and what follows up to the pause",
         {P(560), S(560), O, P(560), S(560), P(560), T, P(900), T},
         false,
         {"overflow", "B 900"}},
        {"an overflow in a pause drops the burst that follows it too",
         {O, P(560), S(30000), P(900), T},
         false,
         {"overflow", "B 900"}},
        {"flush ends a burst when no timeout came",
         {P(560), S(560), P(560), S(560)},
         true,
         {"| B 560 560 560"}},
        {"flush ends the dropping after an overflow", {P(560), O, P(560)}, true, {"overflow"}},
        {"unknown sample kinds are ignored",
         {P(560), 0x7F000010, S(560), P(560), T},
         false,
         {"B 560 560 560"}},
    };
    for (const StreamCase& c : cases)
        EXPECT_EQ(run(c.samples, c.flush), c.expected) << c.what;
}

// Here the flush clears pending and also ends the dropping the overflow started. The next pulse
// therefore begins a burst, and the timeout ends it as B 560.
TEST(Mode2Assembler, AnOverflowAfterTheFlushStillDropsUntilThePause) {
    Mode2Assembler assembler(30000);
    EXPECT_TRUE(assembler.feed(O).has_value());
    EXPECT_TRUE(assembler.pending());
    EXPECT_FALSE(assembler.flush().has_value());
    EXPECT_FALSE(assembler.pending());
    EXPECT_FALSE(assembler.feed(P(560)).has_value());
    EXPECT_EQ(shown(*assembler.feed(T)), "B 560");
}

// The five samples are 20 bytes in host byte order. After a cut at byte n, n mod 4 bytes wait in
// the assembler until the second read completes the sample, so each cut from 0 to 20 yields the
// same single burst.
TEST(Mode2Assembler, SamplesCutBetweenReadsAreJoined) {
    const std::uint32_t samples[] = {P(9000), S(4500), P(560), F(40000), T};
    std::uint8_t bytes[sizeof samples];
    std::memcpy(bytes, samples, sizeof samples);
    // Every way of cutting the bytes into two reads gives the same burst.
    for (std::size_t cut = 0; cut <= sizeof bytes; ++cut) {
        Mode2Assembler assembler(30000);
        auto first = assembler.feed_bytes(std::span(bytes, cut));
        EXPECT_EQ(assembler.partial_bytes(), cut % 4) << cut;
        auto second = assembler.feed_bytes(std::span(bytes + cut, sizeof bytes - cut));
        first.insert(first.end(), second.begin(), second.end());
        ASSERT_EQ(first.size(), 1u) << cut;
        EXPECT_EQ(shown(first[0]), "B 9000 4500 560 @40000") << cut;
    }
}

// Alternating 100 µs levels never reach a pause. The level kMaxBurstLevels + 1 gives a TooLong
// event, and everything up to the next pause is dropped. The loop stops at twice the limit in case
// no event ever comes.
TEST(Mode2Assembler, AnEndlessBurstIsDroppedNotKept) {
    Mode2Assembler assembler(30000);
    std::optional<Mode2Event> event;
    std::size_t fed = 0;
    while (!event && fed < 2 * Mode2Assembler::kMaxBurstLevels) {
        event = assembler.feed(fed % 2 == 0 ? P(100) : S(100));
        ++fed;
    }
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, Mode2Event::Kind::TooLong);
    EXPECT_EQ(fed, Mode2Assembler::kMaxBurstLevels + 1);
    EXPECT_FALSE(assembler.feed(T).has_value());  // the rest up to the pause went with it
    EXPECT_FALSE(assembler.feed(P(5)).has_value());
    const auto next = assembler.feed(T);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(shown(*next), "B 5");
}

// A request at 38 kHz, duty 0.33 (built by a function: GCC 12 warns about a
// vector inside nested braces of a table).
SendRequest request(std::vector<double> levels, std::size_t repeat_from = 0, int repeats = 0) {
    SendRequest made;
    made.durations_us = std::move(levels);
    made.repeat_from = repeat_from;
    made.repeats = repeats;
    return made;
}

struct SendCase {
    const char* what;
    SendRequest request;
    std::vector<std::uint32_t> expected;
};

// Durations are rounded to whole µs, and a trailing space is dropped. When repeat_from points at a
// pulse, each repeat follows the space just before it, or follows a 40000 µs pause when
// repeat_from is 0. When it points at a space (index 3 here), the repeated part follows the last
// pulse directly.
TEST(SendLevels, RepeatsFollowTheSpaceBeforeTheRepeatedPart) {
    const std::vector<SendCase> cases = {
        {"no repeats: the burst as it is, rounded",
         request({9000.4, 4499.6, 560}, 0, 0),
         {9000, 4500, 560}},
        {"a last space is dropped", request({560, 560, 560, 1690}, 0, 0), {560, 560, 560}},
        {"the whole burst again after the resend pause",
         request({560, 560, 560}, 0, 2),
         {560, 560, 560, 40000, 560, 560, 560, 40000, 560, 560, 560}},
        {"a repeat part starting with a pulse comes after the space before it",
         request({9000, 4500, 560, 40000, 9000, 2250, 560}, 4, 2),
         {9000, 4500, 560, 40000, 9000, 2250, 560, 40000, 9000, 2250, 560, 40000, 9000, 2250, 560}},
        {"a repeat part starting with a space follows the last pulse at once",
         request({100, 200, 300, 400, 500}, 3, 1),
         {100, 200, 300, 400, 500, 400, 500}},
    };
    for (const SendCase& c : cases) {
        auto levels = send_levels(c.request);
        ASSERT_TRUE(levels) << c.what;
        EXPECT_EQ(levels.value(), c.expected) << c.what;
    }
}

// Each refusal gives a code and an index. Zero, below 0.5 µs, negative, NaN or too large for a
// sample gives BadDuration with the level's index. A repeat count outside 0..kMostSendRepeats, or
// a repeat_from at or past the end, gives BadRepeat with repeat_from as the index.
TEST(SendLevels, RequestsADeviceCannotSendAreRefused) {
    using Code = SendPlanError::Code;
    struct BadCase {
        const char* what;
        SendRequest request;
        Code code;
        std::size_t index;
    };
    const double nan = std::nan("");
    const std::vector<BadCase> cases = {
        {"no levels", request({}, 0, 0), Code::Empty, 0},
        {"a zero level", request({560, 0, 560}, 0, 0), Code::BadDuration, 1},
        {"below half a µs", request({560, 560, 0.4}, 0, 0), Code::BadDuration, 2},
        {"negative", request({-560}, 0, 0), Code::BadDuration, 0},
        {"not a number", request({560, nan, 560}, 0, 0), Code::BadDuration, 1},
        {"beyond the sample's range", request({560, 20e6, 560}, 0, 0), Code::BadDuration, 1},
        {"negative repeats", request({560}, 0, -1), Code::BadRepeat, 0},
        {"too many repeats", request({560}, 0, kMostSendRepeats + 1), Code::BadRepeat, 0},
        {"repeat_from past the end", request({560, 560, 560}, 3, 1), Code::BadRepeat, 3},
    };
    for (const BadCase& c : cases) {
        auto levels = send_levels(c.request);
        ASSERT_FALSE(levels) << c.what;
        EXPECT_EQ(levels.failure().code, c.code) << c.what;
        EXPECT_EQ(levels.failure().index, c.index) << c.what;
        EXPECT_FALSE(describe(levels.failure()).empty());
    }
}

// Each write holds an odd number of values, so it starts and ends on a pulse. Each also has at
// most kMaxWriteValues values and kMaxWriteUs µs in total. The space at each cut becomes
// pause_after_us, and the last write has no pause.
TEST(PlanSend, LongSendsAreCutAtASpaceWithinTheKernelsLimits) {
    // NEC held for a long time: 100 repeat codes, 108 ms apart, are ~10 s.
    const SendRequest held = request({9000, 4500, 560, 40000, 9000, 2250, 560}, 4, 100);
    auto levels = send_levels(held);
    auto writes = plan_send(held);
    ASSERT_TRUE(levels && writes);
    ASSERT_GT(writes->size(), 1u);
    // Put back together (each pause where it was cut) the writes are the levels.
    std::vector<std::uint32_t> joined;
    for (const Mode2Write& write : *writes) {
        EXPECT_EQ(write.values.size() % 2, 1u);
        EXPECT_LE(write.values.size(), kMaxWriteValues);
        std::uint64_t total = 0;
        for (const std::uint32_t value : write.values)
            total += value;
        EXPECT_LE(total, kMaxWriteUs);
        joined.insert(joined.end(), write.values.begin(), write.values.end());
        if (write.pause_after_us != 0)
            joined.push_back(write.pause_after_us);
    }
    EXPECT_EQ(joined, levels.value());
    EXPECT_EQ(writes->back().pause_after_us, 0u);

    // Many short levels: cut by count, not by time.
    auto dense_writes = plan_send(request(std::vector<double>(3001, 100.0)));
    ASSERT_TRUE(dense_writes);
    EXPECT_EQ(dense_writes->size(), 3u);
    EXPECT_EQ(dense_writes->back().values.size(), 3001u - 2 * (kMaxWriteValues + 1));
    EXPECT_EQ(dense_writes->front().values.size(), kMaxWriteValues);

    // One pulse longer than a write can hold is refused.
    auto too_long = plan_send(request({560, 560, 600000}, 0, 0));
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.failure().code, SendPlanError::Code::PulseTooLong);
    EXPECT_EQ(too_long.failure().index, 2u);
}

// The carrier is rounded to whole Hz, and zero or negative gives 0. The duty cycle becomes a
// rounded percent held within 1..99: 0.255 gives 26, 0 gives 1, 1.0 gives 99, and NaN gives 33.
TEST(PlanSend, CarrierAndDutyCycleAsTheDeviceTakesThem) {
    const struct {
        double carrier, duty;
        std::uint32_t hz, percent;
    } cases[] = {
        {38000, 0.33, 38000, 33}, {36000.4, 0.5, 36000, 50}, {0, 0, 0, 1},
        {-5, 1.0, 0, 99},         {56000, 0.255, 56000, 26}, {40000, std::nan(""), 40000, 33}};
    for (const auto& c : cases) {
        SendRequest made = request({560});
        made.carrier_hz = c.carrier;
        made.duty_cycle = c.duty;
        EXPECT_EQ(send_carrier_hz(made), c.hz) << c.carrier;
        EXPECT_EQ(send_duty_percent(made), c.percent) << c.duty;
    }
}

// ENODEV gives Unplugged when the device was in use and NotFound otherwise. EACCES and EPERM both
// give NotPermitted. Each error also keeps the errno value and its strerror text.
TEST(LircSourceError, SystemErrorsBecomeTheKindsASourceReports) {
    using Kind = SourceError::Kind;
    const struct {
        int code;
        bool in_use;
        Kind kind;
    } cases[] = {{ENOENT, false, Kind::NotFound},    {EACCES, false, Kind::NotPermitted},
                 {EPERM, false, Kind::NotPermitted}, {EBUSY, false, Kind::Busy},
                 {ENODEV, true, Kind::Unplugged},    {ENODEV, false, Kind::NotFound},
                 {ENOTTY, true, Kind::NotSupported}, {EIO, true, Kind::Failed}};
    for (const auto& c : cases) {
        const SourceError error = lirc_source_error(c.code, c.in_use);
        EXPECT_EQ(error.kind, c.kind) << c.code;
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, std::strerror(c.code));
    }
}

}  // namespace
}  // namespace lumivex
