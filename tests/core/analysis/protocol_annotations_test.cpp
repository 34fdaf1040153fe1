// Identified frames as annotation rows: the fields lie over the levels that
// carry them.
#include "core/analysis/protocol_annotations.h"

#include <gtest/gtest.h>

#include "core/protocols/encode.h"

namespace lumivex {
namespace {

// Encodes an NEC frame for the given address and command, then appends a 40000 µs gap as a space
// after the stop mark.
std::vector<double> nec(std::uint32_t address, std::uint32_t command) {
    protocols::FieldValues fields;
    fields.set(protocols::kAddress, address);
    fields.set(protocols::kCommand, command);
    auto levels = protocols::encode_protocol("NEC", fields);
    EXPECT_TRUE(levels);
    std::vector<double> out = levels.value();
    out.push_back(40000);
    return out;
}

TEST(ProtocolAnnotations, NecFieldsCoverLeadAddressCommandChecksAndStop) {
    const std::vector<AnnotationFrame> frames = protocol_annotations(nec(0x04, 0x08));
    ASSERT_EQ(frames.size(), 1u);
    const AnnotationFrame& frame = frames[0];
    EXPECT_EQ(frame.protocol, "NEC");
    EXPECT_EQ(frame.first_level, 0);
    // The trailing gap is not counted: 2 lead levels, 64 bit levels and the stop mark make 67.
    EXPECT_EQ(frame.level_count, 67);
    struct Expected {
        FieldRole role;
        int first;
        int count;
        std::uint64_t value;
    };
    // Each byte spans 16 levels, a mark and a space per bit. Each check field holds the byte
    // before it inverted: 0xFB = ~0x04 and 0xF7 = ~0x08 in 8 bits.
    const Expected expected[] = {
        {FieldRole::Lead, 0, 2, 0},       {FieldRole::Address, 2, 16, 0x04},
        {FieldRole::Check, 18, 16, 0xFB}, {FieldRole::Command, 34, 16, 0x08},
        {FieldRole::Check, 50, 16, 0xF7}, {FieldRole::Stop, 66, 1, 0},
    };
    ASSERT_EQ(frame.fields.size(), std::size(expected));
    // Fields come in level order, so index i lines up with row i of the table.
    for (std::size_t i = 0; i < frame.fields.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.fields[i].role, expected[i].role);
        EXPECT_EQ(frame.fields[i].first_level, expected[i].first);
        EXPECT_EQ(frame.fields[i].level_count, expected[i].count);
        EXPECT_EQ(frame.fields[i].value, expected[i].value);
    }
}

TEST(ProtocolAnnotations, NoiseHasNoFrames) {
    // Four irregular levels match no protocol, so no frame is returned.
    EXPECT_TRUE(protocol_annotations(std::vector<double>{300, 700, 300, 5000}).empty());
}

}  // namespace
}  // namespace lumivex
