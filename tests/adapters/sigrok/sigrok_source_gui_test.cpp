// The sigrok-cli source against a stand-in program in a scratch folder: a
// shell script that answers --scan, notes the arguments it was started with
// and streams samples of a known modulated frame, or complains and ends.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "adapters/sigrok/sigrok_source.h"
#include "tests/core/formats/recordings_support.h"

namespace lumivex {
namespace {

using namespace recordings;

// What the source handed over, from its thread.
struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SourceCapture> captures;
    std::optional<SourceError> error;

    CaptureSink sink() {
        return {[this](SourceCapture c) {
                    std::lock_guard lock(mutex);
                    captures.push_back(std::move(c));
                    changed.notify_all();
                },
                [this](SourceError e) {
                    std::lock_guard lock(mutex);
                    error = std::move(e);
                    changed.notify_all();
                }};
    }
    bool wait(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), done);
    }
};

class SigrokSource : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }
    std::string path(const char* name) const {
        return scratch.filePath(QString::fromLatin1(name)).toStdString();
    }
    // The stand-in sigrok-cli: `then` runs after the arguments are noted.
    std::string program(const std::string& then) {
        const std::string file = path("sigrok-cli");
        std::ofstream(file)
            << "#!/bin/sh\n"
            << "if [ \"$1\" = --scan ]; then\n"
            << "  echo 'The following devices were found:'\n"
            << "  echo 'demo - Demo device with 13 channels: D0 D1 D2 D3 D4 D5 D6 "
               "D7 A0 A1 A2 A3 A4'\n"
            << "  echo 'fx2lafw:conn=1.5 - Saleae Logic with 8 channels: D0 D1 D2 "
               "D3 D4 D5 D6 D7'\n"
            << "  echo 'dreamsourcelab-dslogic - DreamSourceLab DSLogic Plus with 16 "
               "channels: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15'\n"
            << "  exit 0\nfi\n"
            << "for a in \"$@\"; do echo \"$a\"; done > '" << path("args") << "'\n"
            << then << "\n";
        QFile::setPermissions(QString::fromStdString(file),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }
    std::vector<std::string> noted_arguments() {
        std::ifstream in(path("args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    QTemporaryDir scratch;
};

TEST_F(SigrokSource, TheScanListsEachLogicChannelOfEachDevice) {
    SigrokDirectory directory({program("exit 0"), 1e6, kBurstGapUs});
    const std::vector<SourceDevice> devices = directory.devices();
    // The demo device is left out; analog channels are no IR line.
    ASSERT_EQ(devices.size(), 24u);
    EXPECT_EQ(devices[0].label, "Saleae Logic (fx2lafw:conn=1.5) D0");
    // The id holds the driver, the channel name, its bit, the bytes per sample and the device's
    // channel list, split by '#'. For the Saleae D0 that is bit 0 and 1 byte; for the DSLogic,
    // whose 16 channels need 2 bytes, channel 10 is bit 10.
    EXPECT_EQ(devices[0].id, "sigrok:fx2lafw:conn=1.5#D0#0#1#D0,D1,D2,D3,D4,D5,D6,D7");
    EXPECT_TRUE(devices[0].can_receive);
    EXPECT_FALSE(devices[0].can_send);
    EXPECT_TRUE(devices[0].measures_carrier);
    // Index 8 + 10 is past the Saleae's eight channels, so it is the DSLogic's channel 10.
    EXPECT_EQ(devices[8 + 10].id,
              "sigrok:dreamsourcelab-dslogic#10#10#2#0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
    const auto channel = parse_sigrok_device_id(devices[8 + 10].id);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->driver, "dreamsourcelab-dslogic");
    EXPECT_EQ(channel->channel, "10");
    EXPECT_EQ(channel->bit, 10u);
    EXPECT_EQ(channel->unit_bytes, 2u);
    EXPECT_EQ(channel->logic_channels, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
    // The directory gives no sender for a capture-only device, and an id it cannot parse opens
    // nothing.
    EXPECT_EQ(directory.open_sender(devices[0].id), nullptr);
    EXPECT_EQ(directory.open_capture("sigrok:nonsense"), nullptr);

    // No program, no devices.
    SigrokDirectory missing({path("no-such-program"), 1e6, kBurstGapUs});
    // A program that cannot be started gives an empty list, not an error.
    EXPECT_TRUE(missing.devices().empty());
}

TEST_F(SigrokSource, ALiveCaptureGivesTheBurstsOfTheChosenChannel) {
    // Two frames at 38 kHz on D2 (bit 2), 30 ms apart; then, as sigrok-cli
    // does, the program runs until a key comes or its input ends.
    const std::vector<double> frame = nec_frame();
    // The burst edges follow a 38 kHz carrier that is on for 0.33 of each period.
    const Line line = modulated_line(frame, 38000, 0.33);
    const double rate = 1e6;
    std::string samples;
    for (int copy = 0; copy < 2; ++copy) {
        // At 1e6 samples a second, one sample is one microsecond, so the index i doubles as the
        // time in µs passed to line.on.
        const auto count = static_cast<std::size_t>(line.end_us * rate / 1e6);
        for (std::size_t i = 0; i < count; ++i)
            samples += static_cast<char>(line.on(static_cast<double>(i)) ? 0x04 | 0x80 : 0x80);
        // 30000 off samples are 30 ms at this rate. The test expects this gap to end each burst,
        // giving two captures.
        samples += std::string(30000, static_cast<char>(0x80));
    }
    std::ofstream(path("samples"), std::ios::binary) << samples;
    // After the samples the script blocks on `read key`, so it only ends when stop() closes its
    // input or ends it.
    const std::string exe =
        program("cat '" + path("samples") + "'\nread key\necho 'input ended' >&2\nexit 1");
    SigrokDirectory directory({exe, rate, kBurstGapUs});
    const std::vector<SourceDevice> devices = directory.devices();
    ASSERT_GE(devices.size(), 3u);
    // devices[2] is the Saleae's D2, the channel that bit 2 carries.
    std::unique_ptr<CaptureSource> source = directory.open_capture(devices[2].id);
    ASSERT_NE(source, nullptr);
    Received got;
    // nullopt means the program started; its captures and errors come later through the sink.
    ASSERT_EQ(source->start(got.sink()), std::nullopt);
    ASSERT_TRUE(got.wait([&] { return got.captures.size() >= 2; }));
    const auto started = std::chrono::steady_clock::now();
    source->stop();  // ends the program that waits for its input
    // stop() must end the waiting program within 5 s rather than wait out the script.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(
        noted_arguments(),
        (std::vector<std::string>{"--driver", "fx2lafw:conn=1.5", "--config", "samplerate=1000000",
                                  "--channels", "D2", "--continuous", "-O", "binary"}));
    // The lock keeps this read apart from any callback that is still running on the source's
    // thread.
    std::lock_guard lock(got.mutex);
    ASSERT_EQ(got.captures.size(), 2u);
    EXPECT_FALSE(got.error.has_value());
    for (const SourceCapture& c : got.captures) {
        ASSERT_TRUE(c.carrier_hz);
        // The measured carrier must be within 1% of 38 kHz, and the duty cycle within 0.05 of
        // 0.33.
        EXPECT_NEAR(*c.carrier_hz, 38000, 380);
        ASSERT_TRUE(c.duty_cycle);
        EXPECT_NEAR(*c.duty_cycle, 0.33, 0.05);
        ASSERT_EQ(c.durations_us.size(), frame.size());
        for (std::size_t i = 0; i < frame.size(); ++i)
            EXPECT_NEAR(c.durations_us[i], frame[i], 1e6 / 38000) << i;
    }
}

TEST_F(SigrokSource, TheProgramsComplaintSaysWhyTheCaptureEnded) {
    struct Case {
        const char* complaint;
        SourceError::Kind kind;
    };
    // Each stderr line is mapped to a Kind; text that matches no known error gives Failed.
    const Case cases[] = {
        {"sr: fx2lafw: Failed to open device: LIBUSB_ERROR_ACCESS.",
         SourceError::Kind::NotPermitted},
        {"sr: fx2lafw: Unable to claim interface: LIBUSB_ERROR_BUSY.", SourceError::Kind::Busy},
        {"sr: fx2lafw: LIBUSB_ERROR_NO_DEVICE", SourceError::Kind::Unplugged},
        {"Something else went wrong", SourceError::Kind::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.complaint);
        // The script notes its arguments, then writes the complaint to stderr and exits with 1.
        const std::string exe = program(std::string("echo '") + c.complaint + "' >&2\nexit 1");
        // The channel spec is given in the order parse_sigrok_device_id yields it: driver,
        // channel, bit, unit bytes, channel list.
        SigrokCapture capture({exe, 1e6, kBurstGapUs}, {"fx2lafw", "D0", 0, 1, "D0"});
        Received got;
        // The start succeeds even though the program soon fails; the failure comes only through
        // the sink's error callback.
        ASSERT_EQ(capture.start(got.sink()), std::nullopt);
        ASSERT_TRUE(got.wait([&] { return got.error.has_value(); }));
        capture.stop();
        EXPECT_EQ(got.error->kind, c.kind);
        // The message is the program's stderr line as it was written, and the code is its exit
        // status.
        EXPECT_EQ(got.error->message, c.complaint);
        EXPECT_EQ(got.error->code, 1);
    }
    // A missing program cannot start.
    SigrokCapture missing({path("no-such-program"), 1e6, kBurstGapUs},
                          {"fx2lafw", "D0", 0, 1, "D0"});
    Received got;
    // A program that is not there fails start() itself with NotFound, so no callback is needed.
    const std::optional<SourceError> error = missing.start(got.sink());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, SourceError::Kind::NotFound);
}

}  // namespace
}  // namespace lumivex
