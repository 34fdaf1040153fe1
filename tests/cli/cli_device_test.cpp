// lumivex-cli capture and send with the in-memory Linux IR device in place of
// the kernel's: never a real device.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/capture_command.h"
#include "cli/send_command.h"
#include "core/capture/virtual_lirc_device.h"
#include "core/protocols/generate.h"
#include "tests/cli/cli_run.h"
#include "tests/core/formats/recordings_support.h"
#include "tests/core/text/scratch_folder.h"

namespace lumivex {
namespace {

using lirc::sample;

// Wraps lirc::sample with the pulse kind, so the pushed lists below read as alternating P and S
// durations in microseconds, the same way as S for spaces.
std::uint32_t P(std::uint32_t us) {
    return sample(lirc::kPulse, us);
}
std::uint32_t S(std::uint32_t us) {
    return sample(lirc::kSpace, us);
}
// A timeout sample carrying 30000 in its value bits. In these streams it closes a burst, which is
// how the captures below split the pushed samples into separate lines.
constexpr std::uint32_t T = lirc::kTimeout | 30000;
// The overflow flag with every value bit set, pushed mid-burst so that the device reports an
// overrun.
constexpr std::uint32_t kOverflow = lirc::kOverflow | lirc::kValueMask;

// The exit status and both captured streams of one command run.
struct Ran {
    int status;
    std::string out, err;
};

class CliDeviceTest : public ScratchFolderTest {
  protected:
    // Points the command at /dev/lirc0 on the fixture's in-memory backend, whatever the caller
    // set. It collects the output into strings instead of the process streams.
    Ran capture(CaptureOptions options) {
        options.device = "/dev/lirc0";
        options.backend = &backend;
        std::ostringstream out, err;
        const int status = run_capture(options, out, err);
        return {status, out.str(), err.str()};
    }
    Ran send(SendOptions options) {
        options.device = "/dev/lirc0";
        options.backend = &backend;
        std::ostringstream out, err;
        const int status = run_send(options, out, err);
        return {status, out.str(), err.str()};
    }
    // Writes the text in binary mode, so it reaches the file byte for byte, and returns the full
    // path for the send options.
    std::string file(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    // Shared by every call within one test; devices added here stay and keep their writes, so
    // later sends also see earlier writes in device->writes().
    VirtualLircBackend backend;
};

// The frequency sample sits inside the first burst and is not written as a level. The T after
// 700/700/700 ends the second burst, so with a count of 2 the lone P(800) burst is never written.
TEST_F(CliDeviceTest, CaptureWritesALevelLinePerBurstWithTheMeasuredCarrier) {
    auto device = backend.add("/dev/lirc0");
    device->push({P(9000), S(4500), P(560), sample(lirc::kFrequency, 37950), T, P(700), S(700),
                  P(700), T, P(800), T});
    CaptureOptions options;
    options.count = 2;
    const Ran ran = capture(options);
    EXPECT_EQ(ran.status, 0) << ran.err;
    // The carrier line appears once, before the first burst, even though only the first burst
    // carried a frequency sample.
    EXPECT_EQ(ran.out, "# carrier 37950 Hz\n1H_9000 2L_4500 3H_560 \n1H_700 2L_700 3H_700 \n");
    EXPECT_EQ(ran.err, "");
    // No timeout_ms was set, yet the device's receive timeout is expected at 30000 µs.
    EXPECT_EQ(device->settings().at(LircControl::RecTimeout), 30000u);
}

TEST_F(CliDeviceTest, CaptureWritesAnExchangeFormatWithTheCarrierWhereMeasured) {
    auto device = backend.add("/dev/lirc0");
    device->push({P(9000), S(4500), P(560), sample(lirc::kFrequency, 36000), T});
    CaptureOptions options;
    options.to = "flipper";
    // 50 ms must reach the device as 50000 µs in RecTimeout, as checked below.
    options.timeout_ms = 50;
    Ran ran = capture(options);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("name: capture1\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("frequency: 36000\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("data: 9000 4500 560\n"), std::string::npos) << ran.out;
    EXPECT_EQ(device->settings().at(LircControl::RecTimeout), 50000u);

    // A device that measures no carrier: the format's default, said.
    VirtualLircBackend plain;
    // Only kCanRecMode2: a receiver without carrier measurement, unlike the all-features default
    // of add.
    plain.add("/dev/lirc0", lirc::kCanRecMode2)->push({P(560), S(560), P(560), T});
    // The options keep to="flipper" and timeout_ms from above; only the backend and the device are
    // switched to the new one.
    options.backend = &plain;
    options.device = "/dev/lirc0";
    std::ostringstream out, err;
    EXPECT_EQ(run_capture(options, out, err), 0);
    EXPECT_NE(out.str().find("frequency: 38000\n"), std::string::npos);
    EXPECT_EQ(err.str(), "lumivex-cli: carrier not measured by the device, 38 kHz written\n");
}

TEST_F(CliDeviceTest, CaptureSaysWhatWasDroppedAndWhenTheDeviceWentAway) {
    auto device = backend.add("/dev/lirc0");
    // The first burst holds the overflow and is dropped whole, and P(600) T becomes the only
    // written line. P(9000) S(4500) has no timeout, so the read after it meets the unplug.
    device->push({P(560), S(560), kOverflow, P(560), T, P(600), T, P(9000), S(4500)});
    device->unplug_when_read();
    CaptureOptions options;
    // Three bursts are asked for and one is written. The status is 1 because the device went away,
    // and err reports both the drop and the unplug.
    options.count = 3;
    const Ran ran = capture(options);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "1H_600 \n");
    EXPECT_EQ(ran.err,
              "lumivex-cli: /dev/lirc0: the device overran: a burst was dropped\n"
              "lumivex-cli: /dev/lirc0: the device was unplugged (No such device)\n");
}

TEST_F(CliDeviceTest, CaptureFromADeviceThatCannotBeUsed) {
    const struct {
        int open_error;
        std::uint32_t features;
        const char* to;
        int status;
        const char* message;
    } cases[] = {
        {EACCES, VirtualLircDevice::kAllFeatures, "", 1,
         "lumivex-cli: /dev/lirc0: not permitted (the udev rule of the package gives access; see "
         "docs/sources.md) (Permission denied)\n"},
        {EBUSY, VirtualLircDevice::kAllFeatures, "", 1,
         "lumivex-cli: /dev/lirc0: busy: another program holds the device (Device or resource "
         "busy)\n"},
        {0, lirc::kCanSendPulse, "", 1, "lumivex-cli: /dev/lirc0: the device does not receive\n"},
        {0, VirtualLircDevice::kAllFeatures, "nosuch", 2, "lumivex-cli: unknown format"},
        {0, VirtualLircDevice::kAllFeatures, "c", 0, ""},
    };
    // The fixture's backend is reused for every case, adding /dev/lirc0 again on each pass with
    // that case's features and open error.
    for (const auto& c : cases) {
        backend.add("/dev/lirc0", c.features)->fail_open(c.open_error);
        // A case expected to succeed adds another /dev/lirc0 with one queued burst, so the capture
        // has something to write.
        if (c.status == 0)
            backend.add("/dev/lirc0")->push({P(560), T});
        CaptureOptions options;
        options.to = c.to;
        const Ran ran = capture(options);
        EXPECT_EQ(ran.status, c.status) << c.message;
        // Only a prefix of err is compared. The last case, with an empty message, therefore
        // accepts any err.
        EXPECT_EQ(ran.err.substr(0, std::string(c.message).size()), c.message);
    }
}

TEST_F(CliDeviceTest, SendAFileInAnyFormatWithItsCarrierAndRepeats) {
    auto device = backend.add("/dev/lirc0");
    SendOptions options;
    // Two raw signals, with Power second, so --name picks by name. Other's 40000 Hz carrier and
    // 0.25 duty must not reach the send.
    options.file = file("key.ir",
                        "Filetype: IR signals file\nVersion: 1\n#\nname: Other\ntype: raw\n"
                        "frequency: 40000\nduty_cycle: 0.250000\ndata: 100 100 100\n#\n"
                        "name: Power\ntype: raw\nfrequency: 36000\nduty_cycle: 0.500000\n"
                        "data: 9000 4500 560 560 560\n");
    options.name = "Power";
    // One repeat gives a single write holding the frame twice, split by 40000 in a space position.
    // It is sent at Power's 36000 Hz, with its 0.5 duty as 50 %.
    options.repeats = 1;
    Ran ran = send(options);
    ASSERT_EQ(ran.status, 0) << ran.err;
    auto writes = device->writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].values, (std::vector<std::uint32_t>{9000, 4500, 560, 560, 560, 40000, 9000,
                                                            4500, 560, 560, 560}));
    EXPECT_EQ(writes[0].carrier_hz, 36000u);
    EXPECT_EQ(writes[0].duty_percent, 50u);

    // A level line (.txt is several formats: --from), sent at 38 kHz, 33 %.
    options = {};
    options.file = file("key.txt", "1H_9000 2L_4500 3H_560 \n");
    options.from = "levels";
    ran = send(options);
    ASSERT_EQ(ran.status, 0) << ran.err;
    // writes() returns every write since the device was added, so the level line is the second
    // entry.
    writes = device->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].values, (std::vector<std::uint32_t>{9000, 4500, 560}));
    EXPECT_EQ(writes[1].carrier_hz, 38000u);
    EXPECT_EQ(writes[1].duty_percent, 33u);
}

TEST_F(CliDeviceTest, SendAProtocolsSignalWithItsRepeatFrames) {
    auto device = backend.add("/dev/lirc0");
    SendOptions options;
    options.protocol = "NEC";
    options.address = 4;
    options.command = 8;
    options.repeats = 2;
    const Ran ran = send(options);
    ASSERT_EQ(ran.status, 0) << ran.err;
    protocols::FieldValues fields;
    fields.set(protocols::kAddress, 4);
    fields.set(protocols::kCommand, 8);
    // The same fields and repeat count through the generator give the expected durations. The
    // device may receive them in several writes, so those are joined before comparing.
    auto expected = protocols::generate_signal("NEC", fields, 2);
    ASSERT_TRUE(expected);
    std::vector<std::uint32_t> joined;
    for (const auto& write : device->writes()) {
        joined.insert(joined.end(), write.values.begin(), write.values.end());
        EXPECT_EQ(write.carrier_hz, 38000u);
    }
    std::vector<std::uint32_t> levels;
    for (const double us : expected->durations_us)
        levels.push_back(static_cast<std::uint32_t>(us));
    EXPECT_EQ(joined, levels);
}

TEST_F(CliDeviceTest, SendFailures) {
    // A receive-only device. Every case would fail on it, so each earlier case must be stopped by
    // its own check before the device is reached.
    backend.add("/dev/lirc0", lirc::kCanRecMode2);
    const std::string levels = file("key.txt", "1H_560 \n");
    const std::string mode2 = file("a.mode2", "pulse 560\n");
    const std::string broken = file("broken.ir", "Filetype: IR signals file\nVersion: 9\n");
    const struct {
        const char* what;
        std::string file, protocol, from;
        std::optional<std::uint32_t> address;
        int status;
        std::string message;
    } cases[] = {
        {"neither", "", "", "", {}, 2, "lumivex-cli: send takes a FILE or --protocol"},
        {"both", levels, "NEC", "", {}, 2, "lumivex-cli: send takes a FILE or --protocol"},
        {"--from with a protocol",
         "",
         "NEC",
         "levels",
         {},
         2,
         "lumivex-cli: --from and --name choose a signal of FILE"},
        {"--address with a file", levels, "", "levels", 4, 2,
         "lumivex-cli: --address and --command go with --protocol"},
        {".txt by its name", levels, "", "", {}, 2, "lumivex-cli: the format of "},
        {"an unknown suffix", mode2, "", "", {}, 2, "lumivex-cli: the format of "},
        {"a written-only format",
         levels,
         "",
         "arduino",
         {},
         2,
         "lumivex-cli: \"arduino\" is written only"},
        {"an unknown protocol", "", "NoSuchProtocol", "", {}, 1, "lumivex-cli: "},
        {"a broken file", broken, "", "", {}, 1, "lumivex-cli: " + broken},
        {"a receiver only",
         levels,
         "",
         "levels",
         {},
         1,
         "lumivex-cli: /dev/lirc0: the device does not send\n"},
    };
    // Status 2 marks misused options or an undetermined format. Status 1 marks a failure once the
    // command runs: an unknown protocol, an unreadable file, or a device that cannot send.
    for (const auto& c : cases) {
        SendOptions options;
        options.file = c.file;
        options.protocol = c.protocol;
        options.from = c.from;
        options.address = c.address;
        const Ran ran = send(options);
        EXPECT_EQ(ran.status, c.status) << c.what << ": " << ran.err;
        // A prefix comparison; for "a broken file" the message must start with that file's full
        // path.
        EXPECT_EQ(ran.err.substr(0, c.message.size()), c.message) << c.what;
    }
}

#ifdef LUMIVEX_HAVE_SIGROK
// A logic analyzer's channel through sigrok-cli: a stand-in program in the
// scratch folder scans two devices and streams two frames at 38 kHz on D2.
TEST_F(CliDeviceTest, CaptureFromALogicAnalyzerChannelThroughSigrokCli) {
    // An NEC frame modulated at 38 kHz with a 0.33 duty, as the level source of the sample bytes.
    const recordings::Line line = recordings::modulated_line(recordings::nec_frame(), 38000, 0.33);
    std::string samples;
    for (int copy = 0; copy < 2; ++copy) {
        // One sample per microsecond, so the frame's length in µs is its sample count at 1 MHz.
        const auto count = static_cast<std::size_t>(line.end_us);  // 1 MHz
        for (std::size_t i = 0; i < count; ++i)
            samples += static_cast<char>(line.on(static_cast<double>(i)) ? 0x04 : 0x00);
        // 30 ms of all-low samples after each copy, so each frame ends as its own burst.
        samples += std::string(30000, '\0');
    }
    file("samples", samples);
    const std::string program =
        file("sigrok-cli",
             "#!/bin/sh\nif [ \"$1\" = --scan ]; then\n"
             "  echo 'The following devices were found:'\n"
             "  echo 'fx2lafw:conn=1.5 - Saleae Logic with 8 channels: D0 D1 D2 D3 D4 D5 D6 D7'\n"
             "  exit 0\nfi\ncat '" +
                 (dir / "samples").string() + "'\nread key\nexit 1\n");
    // owner_all gives the script the execute bit that running it as sigrok_program requires.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const auto run = [&](CaptureOptions options) {
        // No /dev/lirc0 is added to this backend, so only the sigrok path can supply the device.
        options.backend = &backend;  // no Linux IR device here
        options.sigrok_program = program;
        std::ostringstream out, err;
        const int status = run_capture(options, out, err);
        return Ran{status, out.str(), err.str()};
    };

    CaptureOptions list;
    list.list = true;
    const Ran listed = run(list);
    EXPECT_EQ(listed.status, 0);
    // The listing must give the full device id, then a tab and a readable label naming the driver,
    // connection and channel.
    EXPECT_NE(listed.out.find("sigrok:fx2lafw:conn=1.5#D2#2#1#D0,D1,D2,D3,D4,D5,D6,D7\t"
                              "Saleae Logic (fx2lafw:conn=1.5) D2\n"),
              std::string::npos)
        << listed.out;

    CaptureOptions two;
    two.device = "sigrok:fx2lafw:conn=1.5#D2";
    two.count = 2;
    const Ran ran = run(two);
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::istringstream lines(ran.out);
    int bursts = 0;
    for (std::string text; std::getline(lines, text);) {
        if (text.starts_with("# carrier ")) {
            // The carrier must come out within 1 %, that is 380 Hz either way, of 38 kHz.
            EXPECT_NEAR(std::stod(text.substr(10)), 38000, 380) << text;
            continue;
        }
        // Every other line is a burst, starting with its first high level.
        EXPECT_TRUE(text.starts_with("1H_")) << text;
        ++bursts;
    }
    EXPECT_EQ(bursts, 2) << ran.out;

    CaptureOptions none;
    // D9 is not among the scanned device's channels D0 to D7.
    none.device = "sigrok:fx2lafw:conn=1.5#D9";
    const Ran missing = run(none);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no such device"), std::string::npos) << missing.err;
}
#endif

TEST(CliDevice, CaptureAndSendAreListedAndCheckTheirOptions) {
    // test::run drives the whole program; status 2 is usage.
    const auto help = test::run({"--help"});
    EXPECT_NE(help.out.find("  capture "), std::string::npos);
    EXPECT_NE(help.out.find("  send "), std::string::npos);
    EXPECT_EQ(test::run({"capture"}).status, 2);  // --device is required
    // A count of zero and a negative repeat are both rejected as usage before any device is
    // opened.
    EXPECT_EQ(test::run({"capture", "--device", "/dev/lirc0", "--count", "0"}).status, 2);
    EXPECT_EQ(test::run({"send", "--device", "/dev/lirc0", "--repeat", "-1", "x.ir"}).status, 2);
}

}  // namespace
}  // namespace lumivex
