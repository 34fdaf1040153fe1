// Parsed signals of real Flipper files go through the encoders into
// durations, and the identifier names them again with the same fields.
#include "core/protocols/format_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/formats/flipper.h"
#include "core/protocols/identify.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

// Each .ir file in the folder is read; signals without protocol fields are skipped, and each
// parsed one must either have come back with durations or be tallied per protocol in not_encoded.
TEST(ProtocolFormatHooks, ParsedFlipperSignalsEncodeAndIdentifyAsTheirFields) {
    const fs::path folder = fs::path(LUMIVEX_SHARED_DIR) / "formats" / "flipper-irdb";
    // Skips rather than fails when the shared data folder is absent.
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no " << folder;
    const FormatHooks hooks = protocols::format_hooks();
    int parsed = 0;
    int encoded = 0;
    std::map<std::string, int> not_encoded;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".ir")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        // The encoder is handed to the reader so parsed signals can carry durations; a parsed
        // signal whose durations_us stays empty counts as not encoded below.
        auto signals = read_flipper(text.str(), hooks.encoder);
        ASSERT_TRUE(signals) << entry.path();
        for (const Signal& signal : *signals) {
            if (!signal.protocol)
                continue;
            ++parsed;
            if (signal.durations_us.empty()) {
                ++not_encoded[signal.protocol->protocol];
                continue;
            }
            ++encoded;
            SCOPED_TRACE(entry.path().filename().string() + ": " + signal.name);
            // identify works from the durations the encoder produced, so a match shows the encode
            // and identify paths agree on protocol, address and command.
            const std::optional<ProtocolFields> named = hooks.identify(signal);
            ASSERT_TRUE(named.has_value());
            EXPECT_EQ(named->protocol, signal.protocol->protocol);
            EXPECT_EQ(named->address, signal.protocol->address);
            EXPECT_EQ(named->command, signal.protocol->command);
            // Dereferences carrier_hz without a check, so every encoded signal must have a carrier
            // set.
            EXPECT_GT(*signal.carrier_hz, 30000);
        }
    }
    // std::map keeps the names sorted, so the failure message lists e.g. "RC6 3; " per protocol in
    // name order.
    std::string missing;
    for (const auto& [protocol, count] : not_encoded)
        missing += protocol + " " + std::to_string(count) + "; ";
    // A lower bound keeps a nearly empty folder from passing trivially.
    EXPECT_GT(parsed, 500);
    // Every parsed signal must be encoded; the message names the protocols that were not.
    EXPECT_EQ(encoded, parsed) << "not encoded: " << missing;
}

// The field beside address and command (Samsung36's subdevice, RC6 mode 6's
// OEM code) survives identify -> fields -> encode.
TEST(ProtocolFormatHooks, TheExtraFieldRoundTrips) {
    const FormatHooks hooks = protocols::format_hooks();
    // extra holds the field beside address and command, which identify must return unchanged.
    struct Case {
        const char* protocol;
        std::uint64_t address, command, extra;
    };
    for (const Case& c : {Case{"Samsung36", 0x0420, 0x9C, 0xE}, Case{"MCE", 0x04, 0x0D, 0x800F},
                          Case{"RC6-6-32", 0x11, 0x22, 0x3344}}) {
        SCOPED_TRACE(c.protocol);
        const auto encoded =
            hooks.encoder(ProtocolFields{c.protocol, c.address, c.command, c.extra});
        ASSERT_TRUE(encoded.has_value());
        // Only durations are filled in, so identify must find protocol and all three fields from
        // timing alone.
        Signal signal;
        signal.durations_us = encoded->durations_us;
        const auto named = hooks.identify(signal);
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->protocol, c.protocol);
        EXPECT_EQ(named->address, c.address);
        EXPECT_EQ(named->command, c.command);
        EXPECT_EQ(named->extra, c.extra);
    }
}

TEST(ProtocolFormatHooks, AnUnknownProtocolEncodesToNothing) {
    const FormatHooks hooks = protocols::format_hooks();
    // An unknown name yields no encoding; extra is left empty.
    EXPECT_FALSE(hooks.encoder(ProtocolFields{"NoSuchProtocol", 1, 2, {}}));
    Signal noise;
    // Three equal 300 us levels match no protocol's frame.
    noise.durations_us = {300, 300, 300};
    EXPECT_FALSE(hooks.identify(noise));
}

// A frame is sent on its row's carrier under every name it is given: MCE
// and RC6-6-32 are one RC6 mode 6 frame, Sharp is Denon's, Pioneer NEC's.
TEST(ProtocolFormatHooks, EveryNameOfAFrameHasTheRowsCarrier) {
    const FormatHooks hooks = protocols::format_hooks();
    struct Case {
        const char* protocol;
        std::uint64_t extra;
        double carrier_hz;
    };
    // Names sharing one frame are paired with the same carrier: RC6, MCE and RC6-6-32 at 36 kHz,
    // Denon and Sharp, NEC and Pioneer at 38 kHz.
    for (const Case& c :
         {Case{"RC6", 0, 36000}, Case{"MCE", 0x800F, 36000}, Case{"RC6-6-32", 0x1234, 36000},
          Case{"Denon", 0, 38000}, Case{"Sharp", 0, 38000}, Case{"NEC", 0, 38000},
          Case{"Pioneer", 0, 38000}, Case{"SIRC20", 0, 40000}, Case{"Kaseikyo", 0, 36700},
          Case{"RCA", 0, 56000}}) {
        SCOPED_TRACE(c.protocol);
        const auto encoded = hooks.encoder(ProtocolFields{c.protocol, 1, 2, c.extra});
        ASSERT_TRUE(encoded.has_value());
        // Doubles compared with EXPECT_EQ, so the encoder must give exactly these values.
        EXPECT_EQ(encoded->carrier_hz, c.carrier_hz);
    }
}

}  // namespace
}  // namespace lumivex
