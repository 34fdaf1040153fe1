// Receiving and sending through the in-memory device, with the kernel's
// faults injected; the same receive and send against an rc-loopback device
// where the machine has one.
#include "adapters/lirc/lirc_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "adapters/lirc/kernel_lirc_backend.h"
#include "adapters/lirc/lirc_directory.h"
#include "core/capture/virtual_lirc_device.h"

namespace lumivex {
namespace {

using namespace std::chrono_literals;
using lirc::sample;
using Kind = SourceError::Kind;

// Wrap lirc::sample to encode a pulse or space lasting us microseconds.
std::uint32_t P(std::uint32_t us) {
    return sample(lirc::kPulse, us);
}
std::uint32_t S(std::uint32_t us) {
    return sample(lirc::kSpace, us);
}
// A timeout sample whose value, 30000, matches the receive timeout the first test expects to be
// set.
constexpr std::uint32_t T = lirc::kTimeout | 30000;

// Seven alternating durations in microseconds, starting with a pulse; the odd count means the
// burst ends on a pulse.
const std::vector<double> kNec = {9000, 4500, 560, 560, 560, 1690, 560};

// Even indices become pulses and odd ones spaces: {9000, 4500, 560} gives P(9000), S(4500),
// P(560). Durations are cut to whole microseconds.
std::vector<std::uint32_t> samples_of(const std::vector<double>& levels) {
    std::vector<std::uint32_t> samples;
    for (std::size_t i = 0; i < levels.size(); ++i)
        samples.push_back(i % 2 == 0 ? P(static_cast<std::uint32_t>(levels[i]))
                                     : S(static_cast<std::uint32_t>(levels[i])));
    return samples;
}

// What a capture delivered, waited for from the test's thread.
class Collected {
  public:
    // One callback takes each capture, the other the error a capture stopped with. Each takes the
    // mutex and wakes the waiters, so the test thread can wait on results from another thread.
    CaptureSink sink() {
        return {[this](SourceCapture capture) {
                    std::lock_guard lock(mutex_);
                    captures_.push_back(std::move(capture));
                    changed_.notify_all();
                },
                [this](SourceError error) {
                    std::lock_guard lock(mutex_);
                    stopped_ = std::move(error);
                    changed_.notify_all();
                }};
    }
    void on_dropped(const SourceError& error) {
        std::lock_guard lock(mutex_);
        dropped_.push_back(error);
    }
    // Waits up to 5 s for at least count captures and returns false on timeout.
    bool wait_for_captures(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return captures_.size() >= count; });
    }
    bool wait_for_stop() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return stopped_.has_value(); });
    }
    // Copies under the lock, so the test reads a stable snapshot.
    std::vector<SourceCapture> captures() {
        std::lock_guard lock(mutex_);
        return captures_;
    }
    std::optional<SourceError> stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    std::vector<SourceError> dropped() {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SourceCapture> captures_;
    std::optional<SourceError> stopped_;
    std::vector<SourceError> dropped_;
};

class LircCaptureTest : public ::testing::Test {
  protected:
    std::shared_ptr<VirtualLircDevice> add(
        std::uint32_t features = VirtualLircDevice::kAllFeatures) {
        return backend.add("/dev/lirc0", features);
    }
    // Routes dropped-burst errors to collected and expects start to return nullopt. The lambda
    // holds collected by reference, so collected must outlive the capture.
    std::unique_ptr<LircCapture> started(Collected& collected) {
        auto capture = std::make_unique<LircCapture>(backend, "/dev/lirc0");
        capture->on_dropped([&collected](const SourceError& e) { collected.on_dropped(e); });
        EXPECT_EQ(capture->start(collected.sink()), std::nullopt);
        return capture;
    }
    VirtualLircBackend backend;
};

TEST_F(LircCaptureTest, ABurstArrivesWithItsCarrierInMode2WithTheReceiveTimeoutSet) {
    auto device = add();
    Collected collected;
    auto capture = started(collected);
    auto samples = samples_of(kNec);
    // A frequency sample after the burst gives its carrier, and the timeout sample T ends the
    // burst.
    samples.push_back(sample(lirc::kFrequency, 38200));
    samples.push_back(T);
    device->push(samples);
    ASSERT_TRUE(collected.wait_for_captures(1));
    EXPECT_EQ(collected.captures()[0].durations_us, kNec);
    EXPECT_EQ(collected.captures()[0].carrier_hz, 38200);
    EXPECT_TRUE(capture->measures_carrier());
    const auto settings = device->settings();
    EXPECT_EQ(settings.at(LircControl::RecMode), lirc::kModeMode2);
    // The capture set mode2 receiving, a 30000 receive timeout and carrier measurement.
    EXPECT_EQ(settings.at(LircControl::RecTimeout), 30000u);
    EXPECT_EQ(settings.at(LircControl::MeasureCarrierMode), 1u);
    capture->stop();
    // A stop asked for by the test is no error, so the stop callback never runs.
    EXPECT_EQ(collected.stopped(), std::nullopt);
}

TEST_F(LircCaptureTest, EagainAndReadsCutInsideASampleLoseNothing) {
    auto device = add();
    Collected collected;
    auto capture = started(collected);
    // The first read fails with EAGAIN and must be retried, not treated as a failure.
    device->fail_next_read(EAGAIN);
    // Waits for that read before pushing, so the EAGAIN falls on a read that has no data.
    ASSERT_TRUE(device->wait_until_read(1000));
    // Each burst's read is cut after 1, 2, 3, 5 or 7 bytes, which splits a four-byte sample. Its
    // rest must be joined with the next read.
    for (const std::size_t cut : {1u, 2u, 3u, 5u, 7u}) {
        device->cut_next_read(cut);
        auto samples = samples_of(kNec);
        samples.push_back(T);
        device->push(samples);
        ASSERT_TRUE(device->wait_until_read(2000));
    }
    ASSERT_TRUE(collected.wait_for_captures(5));
    for (const SourceCapture& burst : collected.captures())
        EXPECT_EQ(burst.durations_us, kNec);
    EXPECT_EQ(collected.captures().size(), 5u);
    EXPECT_EQ(collected.stopped(), std::nullopt);
}

TEST_F(LircCaptureTest, AnOverrunDropsThatBurstSaysSoAndReceivingGoesOn) {
    auto device = add();
    Collected collected;
    auto capture = started(collected);
    // The overflow sample spoils the first burst up to its timeout; the burst of 700s after it
    // comes through whole.
    device->push({P(9000), S(4500), lirc::kOverflow | lirc::kValueMask, P(560), S(560), P(560), T,
                  P(700), S(700), P(700), T});
    ASSERT_TRUE(collected.wait_for_captures(1));
    // Stopped right after the first capture, so the count below shows the spoiled burst never
    // appeared.
    capture->stop();
    ASSERT_EQ(collected.captures().size(), 1u);
    EXPECT_EQ(collected.captures()[0].durations_us, (std::vector<double>{700, 700, 700}));
    ASSERT_EQ(collected.dropped().size(), 1u);
    // The dropped burst is reported through on_dropped with EOVERFLOW, while receiving goes on.
    EXPECT_EQ(collected.dropped()[0].code, EOVERFLOW);
    EXPECT_EQ(collected.stopped(), std::nullopt);
}

TEST_F(LircCaptureTest, UnpluggedMidBurstStopsWithUnpluggedAndNothingHalf) {
    auto device = add();
    Collected collected;
    auto capture = started(collected);
    // A half burst with no timeout, followed by an unplug on the next read.
    device->push({P(9000), S(4500), P(560), S(560)});
    device->unplug_when_read();
    ASSERT_TRUE(collected.wait_for_stop());
    EXPECT_EQ(collected.stopped()->kind, Kind::Unplugged);
    EXPECT_EQ(collected.stopped()->code, ENODEV);
    EXPECT_TRUE(collected.captures().empty());
    // Stopping after the device has gone must still return promptly, here within 2 s.
    const auto before = std::chrono::steady_clock::now();
    capture->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

TEST_F(LircCaptureTest, ReadErrorsStopWithTheirKind) {
    // Each case uses its own backend and device, so one case's failed read cannot affect the next.
    const struct {
        int code;
        Kind kind;
    } cases[] = {{ENODEV, Kind::Unplugged}, {EIO, Kind::Failed}};
    for (const auto& c : cases) {
        VirtualLircBackend own;
        auto device = own.add("/dev/lirc0");
        Collected collected;
        LircCapture capture(own, "/dev/lirc0");
        ASSERT_EQ(capture.start(collected.sink()), std::nullopt);
        device->fail_next_read(c.code);
        ASSERT_TRUE(collected.wait_for_stop()) << c.code;
        EXPECT_EQ(collected.stopped()->kind, c.kind);
        EXPECT_EQ(collected.stopped()->code, c.code);
    }
}

TEST_F(LircCaptureTest, ADeviceThatCannotBeUsedSaysWhyAtStart) {
    // Open errors EBUSY and EACCES map to Busy and NotPermitted; an open_error of 0 leaves the
    // open working. A path with no device gives NotFound, and a transmit-only device gives
    // NotSupported.
    const struct {
        const char* what;
        int open_error;
        std::uint32_t features;
        const char* path;
        Kind kind;
    } cases[] = {
        {"busy", EBUSY, VirtualLircDevice::kAllFeatures, "/dev/lirc0", Kind::Busy},
        {"not permitted", EACCES, VirtualLircDevice::kAllFeatures, "/dev/lirc0",
         Kind::NotPermitted},
        {"not there", 0, VirtualLircDevice::kAllFeatures, "/dev/lirc7", Kind::NotFound},
        {"a transmitter only", 0, lirc::kCanSendPulse, "/dev/lirc0", Kind::NotSupported},
    };
    for (const auto& c : cases) {
        VirtualLircBackend own;
        own.add("/dev/lirc0", c.features)->fail_open(c.open_error);
        LircCapture capture(own, c.path);
        Collected collected;
        const auto error = capture.start(collected.sink());
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->kind, c.kind) << c.what;
        EXPECT_FALSE(error->message.empty()) << c.what;
    }
}

TEST_F(LircCaptureTest, ADeviceWithoutCarrierOrTimeoutSettingStillGivesBursts) {
    // No carrier measurement, no receive timeout setting, no timeout sample:
    // the quiet after the burst ends it.
    auto device = add(lirc::kCanRecMode2);
    Collected collected;
    auto capture = started(collected);
    EXPECT_FALSE(capture->measures_carrier());
    device->push(samples_of(kNec));
    ASSERT_TRUE(collected.wait_for_captures(1));
    EXPECT_EQ(collected.captures()[0].durations_us, kNec);
    EXPECT_EQ(collected.captures()[0].carrier_hz, std::nullopt);
    // The controls the device lacks were never set, so the settings hold no entry for them.
    EXPECT_EQ(device->settings().count(LircControl::MeasureCarrierMode), 0u);
    EXPECT_EQ(device->settings().count(LircControl::RecTimeout), 0u);
}

TEST_F(LircCaptureTest, StopEndsAWaitingReadAndNoCallFollows) {
    auto device = add();
    Collected collected;
    auto capture = started(collected);
    const auto before = std::chrono::steady_clock::now();
    // stop must end a read that is waiting for data, within 1 s.
    capture->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    // Data pushed while stopped reaches no callback, and stopping never calls the stop callback.
    device->push({P(560), T});
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(collected.captures().empty());
    EXPECT_EQ(collected.stopped(), std::nullopt);
    // Started again it reads again.
    ASSERT_EQ(capture->start(collected.sink()), std::nullopt);
    ASSERT_TRUE(collected.wait_for_captures(1));
}

TEST_F(LircCaptureTest, StopFromTheSinkItselfDoesNotHang) {
    auto device = add();
    LircCapture capture(backend, "/dev/lirc0");
    std::atomic<int> calls{0};
    // The sink stops its own capture. The second burst is then never delivered, so calls stays 1.
    // The error callback is nullptr.
    ASSERT_EQ(capture.start({[&](SourceCapture) {
                                 ++calls;
                                 capture.stop();
                             },
                             nullptr}),
              std::nullopt);
    device->push({P(560), T, P(560), T});
    ASSERT_TRUE(device->wait_until_read(2000));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls, 1);
    capture.stop();
}

// --- sending

TEST_F(LircCaptureTest, SendSetsCarrierAndDutyAndSendsTheRepeats) {
    auto device = add();
    LircSender sender(backend, "/dev/lirc0");
    SendRequest request;
    // repeat_from 4 marks the repeated part. Each repeat adds the space just before it (40000) and
    // then durations 4 to 6, so one repeat turns 7 values into 11.
    request.durations_us = {9000, 4500, 560, 40000, 9000, 2250, 560};
    request.carrier_hz = 36000;
    request.duty_cycle = 0.5;
    request.repeat_from = 4;
    request.repeats = 1;
    ASSERT_EQ(sender.send(request), std::nullopt);
    const auto writes = device->writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].values, (std::vector<std::uint32_t>{9000, 4500, 560, 40000, 9000, 2250, 560,
                                                            40000, 9000, 2250, 560}));
    EXPECT_EQ(writes[0].carrier_hz, 36000u);
    // A duty cycle of 0.5 is written as 50 percent.
    EXPECT_EQ(writes[0].duty_percent, 50u);
}

TEST_F(LircCaptureTest, ALongSendIsSeveralWritesWithThePausesBetween) {
    auto device = add();
    LircSender sender(backend, "/dev/lirc0");
    SendRequest request;
    request.durations_us = {9000, 4500, 560, 96000, 9000, 2250, 560};
    request.repeat_from = 4;
    // Each repeat adds four values, so the whole sequence is 7 + 6 * 4 = 31 values long.
    request.repeats = 6;  // 7 frames, about 700 ms
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(sender.send(request), std::nullopt);
    // The 96000 µs space is waited out between writes, so the send lasts at least 96 ms and takes
    // two writes.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 96ms);
    const auto writes = device->writes();
    ASSERT_EQ(writes.size(), 2u);
    std::size_t values = 0;
    for (const auto& write : writes)
        values += write.values.size();
    EXPECT_EQ(values + 1, 7u + 6 * 4);  // one space became the pause
}

TEST_F(LircCaptureTest, SendFaults) {
    const struct {
        const char* what;
        std::uint32_t features;
        int open_error, write_error;
        Kind kind;
    } cases[] = {
        {"a receiver only", lirc::kCanRecMode2, 0, 0, Kind::NotSupported},
        {"busy", VirtualLircDevice::kAllFeatures, EBUSY, 0, Kind::Busy},
        {"not permitted", VirtualLircDevice::kAllFeatures, EACCES, 0, Kind::NotPermitted},
        {"unplugged while sending", VirtualLircDevice::kAllFeatures, 0, ENODEV, Kind::Unplugged},
        {"an input/output error", VirtualLircDevice::kAllFeatures, 0, EIO, Kind::Failed},
    };
    SendRequest request;
    request.durations_us = kNec;
    // Every fault gives its kind, and nothing is recorded as written, including when the write
    // itself failed.
    for (const auto& c : cases) {
        VirtualLircBackend own;
        auto device = own.add("/dev/lirc0", c.features);
        device->fail_open(c.open_error);
        if (c.write_error != 0)
            device->fail_next_write(c.write_error);
        const auto error = LircSender(own, "/dev/lirc0").send(request);
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->kind, c.kind) << c.what;
        EXPECT_TRUE(device->writes().empty()) << c.what;
    }
}

TEST_F(LircCaptureTest, AWriteAnsweredEagainIsTriedAgain) {
    auto device = add();
    // The write answered EAGAIN is retried, and exactly one write is recorded.
    device->fail_next_write(EAGAIN);
    SendRequest request;
    request.durations_us = kNec;
    EXPECT_EQ(LircSender(backend, "/dev/lirc0").send(request), std::nullopt);
    ASSERT_EQ(device->writes().size(), 1u);
}

TEST_F(LircCaptureTest, ATransmitterWithAFixedCarrierSendsWithIt) {
    // A transmitter offering only kCanSendPulse takes no carrier or duty settings, so the write
    // carries neither.
    auto device = add(lirc::kCanSendPulse);
    SendRequest request;
    request.durations_us = kNec;
    EXPECT_EQ(LircSender(backend, "/dev/lirc0").send(request), std::nullopt);
    ASSERT_EQ(device->writes().size(), 1u);
    EXPECT_EQ(device->writes()[0].carrier_hz, std::nullopt);
    EXPECT_EQ(device->writes()[0].duty_percent, std::nullopt);
}

TEST_F(LircCaptureTest, ARequestADeviceCannotSendIsRefusedBeforeOpening) {
    auto device = add();
    SendRequest request;
    // A zero duration is refused with EINVAL, and open_count shows the device was never opened.
    request.durations_us = {560, 0, 560};
    const auto error = LircSender(backend, "/dev/lirc0").send(request);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EINVAL);
    EXPECT_EQ(device->open_count(), 0);
}

// --- an rc-loopback device of this machine

TEST(LircLoopback, WhatIsSentIsReceived) {
    // Lists the real devices through the kernel backend and takes the first rc-loopback entry
    // without a problem.
    LircDirectory directory(kernel_lirc_backend());
    std::optional<LircDeviceEntry> loopback;
    for (LircDeviceEntry& entry : directory.entries()) {
        // Never any other driver: that would be a real transmitter.
        if (entry.driver == "rc-loopback" && !entry.problem) {
            loopback = std::move(entry);
            break;
        }
    }
    if (!loopback) {
        GTEST_SKIP() << "no usable /dev/lirc* of the rc-loopback driver on this machine "
                        "(modprobe rc-loopback as root to run this test)";
    }
    LircCapture capture(kernel_lirc_backend(), loopback->device.id);
    Collected collected;
    ASSERT_EQ(capture.start(collected.sink()), std::nullopt);
    // A short pause gives the capture's read time to start before anything is sent.
    std::this_thread::sleep_for(50ms);
    SendRequest request;
    request.durations_us = kNec;
    request.carrier_hz = 38000;
    ASSERT_EQ(LircSender(kernel_lirc_backend(), loopback->device.id).send(request), std::nullopt);
    ASSERT_TRUE(collected.wait_for_captures(1));
    capture.stop();
    const SourceCapture burst = collected.captures()[0];
    // The burst has the same number of durations, each within 100 µs. The carrier is checked only
    // when the device measures it and reported one.
    ASSERT_EQ(burst.durations_us.size(), kNec.size());
    for (std::size_t i = 0; i < kNec.size(); ++i)
        EXPECT_NEAR(burst.durations_us[i], kNec[i], 100) << i;
    if (capture.measures_carrier() && burst.carrier_hz) {
        EXPECT_NEAR(*burst.carrier_hz, 38000, 1000);
    }
}

}  // namespace
}  // namespace lumivex
