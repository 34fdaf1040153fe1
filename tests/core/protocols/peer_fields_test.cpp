// A frame's key in the convention of the decoder its protocol comes from:
// generated frames of each kind of mapping (the real captures' labels are
// compared in corpus_identify_test.cpp).
#include "core/protocols/peer_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/protocols/encode.h"

namespace lumivex::protocols {
namespace {

constexpr PeerConvention D = PeerConvention::DecodeIr;
constexpr PeerConvention I = PeerConvention::Irmp;

}  // namespace

void PrintTo(const PeerFields& p, std::ostream* os) {
    *os << convention_name(p.convention) << " " << p.protocol << " " << p.address << "/"
        << p.subdevice << "/" << p.command;
}

namespace {

struct Case {
    std::string_view protocol;
    std::vector<std::pair<Field, std::uint32_t>> fields;
    std::optional<PeerFields> expected;
};

const Case kCases[] = {
    {"Proton", {{kAddress, 0x15}, {kCommand, 0x16}}, PeerFields{D, "Proton", 0x15, -1, 0x16}},
    // Dish's function arrives most significant bit first; the names are
    // IrpTransmogrifier's.
    {"Dish",
     {{kAddress, 0x11}, {kSubdevice, 0x03}, {kCommand, 0x2C}},
     PeerFields{D, "Dish_Network", 0x11, 0x03, 0x2C}},
    {"Metz",
     {{kAddress, 0x5}, {kToggle, 1}, {kCommand, 0x2C}},
     PeerFields{D, "Metz19", 0x5, -1, 0x2C}},
    // The subdevice and function share our 12-bit command.
    {"RC6-6-20",
     {{kAddress, 0x00}, {kToggle, 0}, {kCommand, 0x123}},
     PeerFields{D, "RC6-6-20", 0x00, 0x1, 0x23}},
    {"MCE",
     {{kAddress, 0x04}, {kSubdevice, 0x0F}, {kToggle, 1}, {kCommand, 0x0D}},
     PeerFields{D, "MCE", 0x04, 0x0F, 0x0D}},
    // Our 16-bit address is DecodeIR's device and subdevice; the id is dropped.
    {"Samsung36",
     {{kAddress, 0x0420}, {kSubdevice, 0x0E}, {kCommand, 0x9C}},
     PeerFields{D, "Samsung36", 0x20, 0x04, 0x9C}},
    {"RC-MM",
     {{kAddress, 0x0E}, {kSubdevice, 0x03}, {kCommand, 0x0C}},
     PeerFields{D, "Nokia", 0x0E, 0x03, 0x0C}},
    // IRMP reads Denon and Sharp most significant bit first, with the two bits
    // after the command (Sharp: 1, 0) in its 10-bit command.
    {"Sharp", {{kAddress, 0x01}, {kCommand, 0x2D}}, PeerFields{I, "DENON", 0x10, -1, 0x2D2}},
    {"Denon", {{kAddress, 0x02}, {kCommand, 0xC5}}, PeerFields{I, "DENON", 0x08, -1, 0x28C}},
    // IRMP: no address is address 0; Samsung48's extension sits above the command.
    {"Bose", {{kCommand, 0x5B}}, PeerFields{I, "BOSE", 0, -1, 0x5B}},
    {"Samsung48",
     {{kAddress, 0x0707}, {kCommand, 0x1F}, {kExtension, 0xE0}},
     PeerFields{I, "SAMSG48", 0x0707, -1, 0xE01F}},
    // IRMP reads Coolix's frame as its Samsung48, least significant bit first.
    {"Coolix",
     {{kAddress, 0xB2}, {kCommand, 0x1FC8}},
     PeerFields{I, "SAMSG48", 0xB24D, -1, 0x13F8}},
    {"Thomson",
     {{kAddress, 0x05}, {kToggle, 1}, {kCommand, 0x33}},
     PeerFields{I, "THOMSON", 0x05, -1, 0x33}},
    {"RCII", {{kCommand, 0x1C4}}, PeerFields{I, "RCII", 0, -1, 0x1C4}},
    {"A1TVBox", {{kAddress, 0xE5}, {kCommand, 0x11}}, PeerFields{I, "A1TVBOX", 0xE5, -1, 0x11}},
    {"Ortek", {{kAddress, 0xA}, {kCommand, 0x34}}, PeerFields{I, "ORTEK", 0xA, -1, 0x34}},
    // Protocols whose own fields are the common convention have no entry.
    {"NEC", {{kAddress, 0x04}, {kCommand, 0x08}}, std::nullopt},
    {"SIRC", {{kAddress, 0x01}, {kCommand, 0x15}}, std::nullopt},
    {"RC6", {{kAddress, 0x04}, {kToggle, 1}, {kCommand, 0x0C}}, std::nullopt},
};

TEST(PeerFields, GeneratedFramesInTheirPeersConvention) {
    for (const Case& c : kCases) {
        FieldValues fields;
        for (const auto& [f, v] : c.fields)
            fields.set(f, v);
        const auto levels = encode_protocol(c.protocol, fields);
        ASSERT_TRUE(levels.ok()) << c.protocol;
        const Identification found = identify(*levels);
        const IdentifiedFrame* key = found.key_frame();
        ASSERT_NE(key, nullptr) << c.protocol;
        ASSERT_EQ(key->protocol, c.protocol);
        EXPECT_EQ(peer_fields(*key), c.expected) << c.protocol;
    }
}

TEST(PeerFields, AFrameWithoutTheFieldsItsPeerNeedsHasNone) {
    // The 12-bit RC-MM frame has no subdevice, which DecodeIR's Nokia needs.
    IdentifiedFrame frame;
    frame.protocol = "RC-MM";
    frame.fields.set(kAddress, 0x0E);
    frame.fields.set(kCommand, 0x0C);
    EXPECT_EQ(peer_fields(frame), std::nullopt);
    frame.fields.set(kSubdevice, 0x03);
    EXPECT_EQ(peer_fields(frame), (PeerFields{D, "Nokia", 0x0E, 0x03, 0x0C}));
}

// FDC keyboards: the key byte, 0x80 when bits 20 to 23 tell the key is let
// go, and the frame's bits 8 and 9 (mouse buttons) as bits 10 and 11.
TEST(PeerFields, FdcKeyboardsReleaseAndMouseBits) {
    IdentifiedFrame frame;
    frame.protocol = "FDC";
    frame.fields.set(kAddress, 0x3F);
    frame.fields.set(kCommand, 0x55);
    const std::uint64_t key = 0x3F;
    for (const auto& [raw, command] :
         {std::pair{key, 0x55}, std::pair{key | std::uint64_t{0xF} << 20, 0xD5},
          std::pair{key | std::uint64_t{1} << 16, 0x55},
          std::pair{key | std::uint64_t{0b1001} << 8, 0x455},
          std::pair{key | std::uint64_t{0b1010} << 8, 0x855}}) {
        frame.raw = raw;
        EXPECT_EQ(peer_fields(frame), (PeerFields{I, "FDC", 0x3F, -1, command})) << raw;
    }
}

}  // namespace
}  // namespace lumivex::protocols
