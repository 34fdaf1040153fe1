// Remotes of known protocols written as parametric lircd.conf files, and the
// check that a burst sent from such a file is the key it was written for.
// Shared by the writer's own tests and the comparison with LIRC's irsimsend.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/formats/lircd.h"
#include "core/protocols/encode.h"
#include "core/protocols/format_hooks.h"
#include "core/protocols/identify.h"

namespace lumivex::lircd_cases {

struct ProtocolCase {
    const char* label;
    std::vector<ProtocolFields> keys;
    const char* expect;  // a line the written remote has
};

inline void PrintTo(const ProtocolCase& c, std::ostream* os) {
    *os << c.label;
}

// Keys of one protocol and address.
inline std::vector<ProtocolFields> keys(const char* protocol, std::uint64_t address,
                                        std::initializer_list<std::uint64_t> commands,
                                        std::optional<std::uint64_t> extra = std::nullopt) {
    std::vector<ProtocolFields> out;
    for (const std::uint64_t c : commands)
        out.push_back({protocol, address, c, extra});
    return out;
}

inline std::vector<ProtocolFields> join(std::vector<ProtocolFields> a,
                                        const std::vector<ProtocolFields>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One case per protocol with a few keys, and remotes that mix protocols
// written with the same parameters or keys of different addresses.
inline std::vector<ProtocolCase> protocol_cases() {
    return {
        {"NEC", keys("NEC", 0x04, {0x08, 0x09, 0x40}), "pre_data     0x20DF"},
        {"NECext", keys("NECext", 0xF104, {0xF708, 0x0102}), "pre_data     0x208F"},
        {"NEC_and_NECext", join(keys("NEC", 0x04, {0x08}), keys("NECext", 0xF104, {0x1234})),
         "bits         32"},
        {"NEC42", keys("NEC42", 0x1ABC, {0x12, 0xFE}), "pre_data_bits 26"},
        {"NEC42ext", keys("NEC42ext", 0x2ABCDEF, {0x1234, 0x00FF}), "pre_data_bits 26"},
        {"Samsung32", keys("Samsung32", 0x07, {0x02, 0xE6}), "header       4500 4500"},
        {"Samsung36", keys("Samsung36", 0x0400, {0x0C, 0x80}, 0x3), "pre          500 4500"},
        {"JVC", keys("JVC", 0x03, {0x17, 0x1E, 0xFF}), "flags        SPACE_ENC|NO_HEAD_REP"},
        {"Proton", keys("Proton", 0x05, {0x01, 0xC4}), "pre          500 4000"},
        {"Kaseikyo", keys("Kaseikyo", 0x200280, {0x3D, 0x3FF}), "pre_data_bits 24"},
        {"Kaseikyo_id", keys("Kaseikyo", 0x3012345, {0x001, 0x2A5}), "frequency    36700"},
        {"RCA", keys("RCA", 0xF, {0x54, 0x01}), "frequency    56000"},
        {"Panasonic_Old", keys("Panasonic_Old", 0x1A, {0x05, 0x3F}), "bits         22"},
        {"Thomson", keys("Thomson", 0x9, {0x01, 0x7E}), "toggle_bit_mask 0x80"},
        {"RECS80", keys("RECS80", 0x5, {0x00, 0x2A}), "pre_data     0x15"},
        {"Denon", keys("Denon", 0x08, {0x1C, 0xE0}), "pre_data_bits 5"},
        {"Sharp", keys("Sharp", 0x01, {0x16, 0xC3}), "gap          43560"},
        {"Denon_and_Sharp", join(keys("Denon", 0x02, {0x10}), keys("Sharp", 0x1F, {0x16})),
         "bits         15"},
        {"SIRC", keys("SIRC", 0x01, {21, 18, 19}), "post_data    0x10"},
        {"SIRC_two_addresses", join(keys("SIRC", 0x01, {21}), keys("SIRC", 0x11, {21})),
         "bits         12"},
        {"SIRC15", keys("SIRC15", 0x97, {0x01, 0x7F}), "post_data_bits 8"},
        {"SIRC20", keys("SIRC20", 0x1A3A, {0x2A, 0x00}), "post_data_bits 13"},
        {"RC5", keys("RC5", 0x00, {12, 16, 63}), "toggle_bit_mask 0x800"},
        {"RC5X", keys("RC5X", 0x05, {64, 100, 127}), "plead        889"},
        {"RC5_and_RC5X", join(keys("RC5", 0x1F, {0, 63}), keys("RC5X", 0x1F, {64})),
         "bits         13"},
        {"RC6", keys("RC6", 0x00, {0x0C, 0x10, 0xFF}), "rc6_mask     0x10000"},
        {"MCE", keys("MCE", 0x04, {0x0C, 0x0D, 0x24}, 0x800F), "pre_data     0x037FF0"},
        {"RC6-6-32", keys("RC6-6-32", 0x10, {0x01, 0xAA}, 0x1234), "rc6_mask     0x100000000"},
    };
}

inline SignalList signals_of(const std::vector<ProtocolFields>& fields) {
    SignalList signals;
    for (const ProtocolFields& f : fields) {
        Signal s;
        s.name = "KEY_" + std::to_string(signals.size());
        s.protocol = f;
        signals.push_back(std::move(s));
    }
    return signals;
}

// The parametric remote for the keys; the identifier checks each key as written.
inline FormatResult<std::string> write_remote(const std::vector<ProtocolFields>& fields) {
    LircdWriteOptions options;
    options.remote_name = "written";
    options.identify = protocols::format_hooks().identify;
    return write_lircd(signals_of(fields), options);
}

// The burst names the key's protocol, address, command and the extra field
// (Samsung36's sub-device, the OEM code of RC6 mode 6), and its levels are
// those of the protocol's own encoder within a few microseconds.
inline testing::AssertionResult sends_key(std::span<const double> burst,
                                          const ProtocolFields& key) {
    using namespace protocols;
    const Identification found = identify(burst);
    const IdentifiedFrame* frame = found.key_frame();
    if (frame == nullptr)
        return testing::AssertionFailure() << "no frame";
    const FieldValues& v = frame->fields;
    std::optional<std::uint64_t> extra;
    if (key.protocol == "Samsung36")
        extra = v.value[kSubdevice];
    else if (key.protocol == "MCE" || key.protocol == "RC6-6-32")
        extra = v.value[kVendor] << 8 | v.value[kSubdevice];
    const ProtocolFields got{std::string(frame->protocol), frame->address().value_or(~0U),
                             frame->command().value_or(~0U), extra};
    if (got != key) {
        return testing::AssertionFailure()
               << "identified as " << got.protocol << " address " << got.address << " command "
               << got.command << " extra " << got.extra.value_or(0);
    }
    // The same fields (toggle included) through the encoder: the same levels.
    auto encoded = encode_protocol(got.protocol, v);
    if (!encoded)
        return testing::AssertionFailure() << "the encoder refuses " << got.protocol;
    const std::vector<double>& want = encoded.value();
    if (burst.size() != want.size() + 1)
        return testing::AssertionFailure()
               << burst.size() << " levels, the encoder's frame and gap are " << want.size() + 1;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::abs(burst[i] - want[i]) > 4)
            return testing::AssertionFailure()
                   << "level " << i << ": " << burst[i] << ", encoder " << want[i];
    }
    return testing::AssertionSuccess();
}

}  // namespace lumivex::lircd_cases
