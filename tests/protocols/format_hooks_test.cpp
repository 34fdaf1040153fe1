// Parsed signals of real Flipper files go through the encoders into
// durations, and the identifier names them again with the same fields.
#include "protocols/format_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "formats/flipper.h"
#include "protocols/identify.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

TEST(ProtocolFormatHooks, ParsedFlipperSignalsEncodeAndIdentifyAsTheirFields) {
    const fs::path folder = fs::path(LUMIVEX_SHARED_DIR) / "formats" / "flipper-irdb";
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
            const std::optional<ProtocolFields> named = hooks.identify(signal);
            ASSERT_TRUE(named.has_value());
            EXPECT_EQ(named->protocol, signal.protocol->protocol);
            EXPECT_EQ(named->address, signal.protocol->address);
            EXPECT_EQ(named->command, signal.protocol->command);
            EXPECT_GT(*signal.carrier_hz, 30000);
        }
    }
    std::string missing;
    for (const auto& [protocol, count] : not_encoded)
        missing += protocol + " " + std::to_string(count) + "; ";
    EXPECT_GT(parsed, 500);
    EXPECT_EQ(encoded, parsed) << "not encoded: " << missing;
}

TEST(ProtocolFormatHooks, AnUnknownProtocolEncodesToNothing) {
    const FormatHooks hooks = protocols::format_hooks();
    EXPECT_FALSE(hooks.encoder(ProtocolFields{"NoSuchProtocol", 1, 2, {}}));
    Signal noise;
    noise.durations_us = {300, 300, 300};
    EXPECT_FALSE(hooks.identify(noise));
}

}  // namespace
}  // namespace lumivex
