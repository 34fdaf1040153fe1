// Parametric lircd.conf remotes written from protocol fields: each protocol's
// remote reads back to the keys it was written for, and what LIRC cannot
// describe that way stays raw_codes.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/formats/lircd.h"
#include "lircd_protocol_cases.h"

namespace lumivex {
namespace {

using lircd_cases::join;
using lircd_cases::keys;
using lircd_cases::ProtocolCase;

// Each instance receives one ProtocolCase from protocol_cases(), and the label printer in the
// cases header names it in failure output.
class ParametricLircd : public testing::TestWithParam<ProtocolCase> {};

// The remote is written with the built-in identifier and must not fall back to RAW_CODES. It must
// contain the case's expected line, and it must read back to as many signals as there were keys,
// in the same order and named KEY_0, KEY_1 and so on. Each read-back burst must then identify as
// its key and match the encoder's levels.
TEST_P(ParametricLircd, ReadsBackAsTheKeysItWasWrittenFor) {
    const ProtocolCase& c = GetParam();
    auto text = lircd_cases::write_remote(c.keys);
    ASSERT_TRUE(text.ok()) << describe(text.failure());
    EXPECT_EQ(text->find("RAW_CODES"), std::string::npos) << *text;
    // The appended newline makes the expected text match only where a line ends, so "bits
    // 13" cannot be satisfied by a longer value that begins with the same digits.
    EXPECT_NE(text->find(std::string(c.expect) + "\n"), std::string::npos) << *text;
    for (const ProtocolFields& key : c.keys)
        EXPECT_TRUE(lircd_writes_parametric(key.protocol)) << key.protocol;
    auto back = read_lircd(*text);
    ASSERT_TRUE(back.ok()) << describe(back.failure()) << *text;
    ASSERT_EQ(back->size(), c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        EXPECT_EQ((*back)[i].name, "KEY_" + std::to_string(i));
        EXPECT_TRUE(lircd_cases::sends_key((*back)[i].durations_us, c.keys[i]))
            << "key " << i << "\n"
            << *text;
    }
}

// gtest allows only letters, digits and underscores in test names, so the label "RC6-6-32" becomes
// "RC6_6_32".
INSTANTIATE_TEST_SUITE_P(Protocols, ParametricLircd,
                         testing::ValuesIn(lircd_cases::protocol_cases()), [](const auto& info) {
                             std::string name = info.param.label;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Keys LIRC's parameters cannot describe as one remote: written as raw codes
// of their captured levels.
struct RawCase {
    const char* why;
    std::vector<ProtocolFields> keys;
};

// Every case must be written with a RAW_CODES section and still read back to the levels it was
// given. Each signal gets the same six levels, so the expected raw content is known; only the
// first signal is compared after reading back.
TEST(ParametricLircd, StaysRawWhereOneRemoteCannotDescribeTheKeys) {
    const RawCase cases[] = {
        {"protocols of different timing", join(keys("NEC", 4, {8}), keys("RC5", 0, {12}))},
        {"SIRC of 12 and 15 bits", join(keys("SIRC", 1, {21}), keys("SIRC15", 1, {21}))},
        {"an address wider than NEC's", keys("NEC", 0x1FF, {8})},
        {"a Kaseikyo id above 3", keys("Kaseikyo", 0x4002002, {1})},
        {"an RC5 command of RC5X", keys("RC5", 0, {64})},
        {"an RC5X command of RC5", keys("RC5X", 0, {63})},
        {"Samsung36 without its sub-device", keys("Samsung36", 0x400, {1})},
        {"MCE of another vendor", keys("MCE", 4, {12}, 0x1234)},
        {"RC6-6-32 of MCE's vendor", keys("RC6-6-32", 4, {12}, 0x800F)},
        {"Proton's sync needs one address", join(keys("Proton", 5, {1}), keys("Proton", 6, {1}))},
        {"Pioneer's two frames", keys("Pioneer", 0xAA, {0x1C})},
    };
    // SCOPED_TRACE attaches the case's reason to any failure inside this iteration, so the loop
    // reports which case broke.
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.why);
        SignalList signals = lircd_cases::signals_of(c.keys);
        for (Signal& s : signals)
            s.durations_us = {9000, 4500, 560, 560, 560, 40000};
        LircdWriteOptions options;
        options.identify = protocols::format_hooks().identify;
        auto text = write_lircd(signals, options);
        ASSERT_TRUE(text.ok()) << describe(text.failure());
        EXPECT_NE(text->find("RAW_CODES"), std::string::npos) << *text;
        auto back = read_lircd(*text);
        ASSERT_TRUE(back.ok()) << describe(back.failure());
        EXPECT_EQ(back->front().durations_us, signals.front().durations_us);
    }
}

// Both keys get the same levels, and the identifier below returns command 12 for every burst, so
// key 13 does not read back as itself. The writer must then give up on parametric output for the
// whole remote.
TEST(ParametricLircd, AKeyThatReadsBackOtherwiseKeepsTheRemoteRaw) {
    SignalList signals = lircd_cases::signals_of(keys("RC5", 3, {12, 13}));
    for (Signal& s : signals)
        s.durations_us = {889, 889, 1778, 40000};
    LircdWriteOptions options;
    // An identifier that names every burst RC5 address 3 command 12.
    options.identify = [](const Signal&) -> std::optional<ProtocolFields> {
        // The lambda ignores its input. It matches the first key's fields and disagrees with the
        // second key's, which is what forces the raw fallback.
        return ProtocolFields{"RC5", 3, 12, {}};
    };
    auto text = write_lircd(signals, options);
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find("RAW_CODES"), std::string::npos) << *text;
    // Without an identifier, keys that carry their fields are written as they are.
    options.identify = nullptr;
    text = write_lircd(signals, options);
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find("RC5|CONST_LENGTH"), std::string::npos) << *text;
}

}  // namespace
}  // namespace lumivex
