#include "core/protocols/peer_fields.h"

#include <array>

namespace lumivex::protocols {

namespace {

// address (or device), subdevice (-1: none), command (or function)
struct Values {
    std::int64_t address = 0;
    std::int64_t subdevice = -1;
    std::int64_t command = 0;
};
using Map = Values (*)(const IdentifiedFrame&);

std::int64_t at(const IdentifiedFrame& f, Field field) {
    return f.fields.value[field];
}

Values device_function(const IdentifiedFrame& f) {
    return {at(f, kAddress), -1, at(f, kCommand)};
}

Values with_subdevice(const IdentifiedFrame& f) {
    return {at(f, kAddress), at(f, kSubdevice), at(f, kCommand)};
}

// RC6-6-20: D:8 S:4 F:8 after the mode; our command holds S and F.
Values rc6_6_20(const IdentifiedFrame& f) {
    return {at(f, kAddress), at(f, kCommand) >> 8, at(f, kCommand) & 0xFF};
}

// Samsung36: D:8 S:8 form our 16-bit address; the 4-bit id is not reported.
Values samsung36(const IdentifiedFrame& f) {
    return {at(f, kAddress) & 0xFF, at(f, kAddress) >> 8, at(f, kCommand)};
}

// XMP: the subdevice's high nibble comes in the device frame, its low nibble
// and the 8-bit function in the command frame's 16 bits.
Values xmp(const IdentifiedFrame& f) {
    const std::int64_t word = at(f, kExtension);
    return {at(f, kAddress), (at(f, kSubdevice) << 4) | ((word >> 8) & 0xF), word & 0xFF};
}

std::int64_t reversed(std::int64_t value, int bits) {
    std::int64_t out = 0;
    for (int k = 0; k < bits; ++k)
        out |= ((value >> k) & 1) << (bits - 1 - k);
    return out;
}

// IRMP reads Denon and Sharp most significant bit first: the address, then
// the command with the two bits after it (Sharp's expansion and check bits).
Values denon(const IdentifiedFrame& f) {
    return {reversed(at(f, kAddress), 5), -1,
            reversed(at(f, kCommand) | (at(f, kCheckX) & 3) << 8, 10)};
}

// IRMP reports 0 where a protocol has no address.
Values no_address(const IdentifiedFrame& f) {
    return {0, -1, at(f, kCommand)};
}

// FDC keyboards: IRMP's command is the key byte, 0x80 when the key is let
// go (bits 20 to 23 set), and the mouse bits 8 and 9 of the frame as bits 10
// and 11.
Values fdc(const IdentifiedFrame& f) {
    const std::uint64_t raw = f.raw;
    const bool released = ((raw >> 20) & 0xF) != 0;
    return {
        at(f, kAddress), -1,
        at(f, kCommand) | (released ? 0x80 : 0) | static_cast<std::int64_t>((raw >> 8) & 3) << 10};
}

// IRMP's Samsung48 command: the command byte, the extension byte above it.
Values samsung48(const IdentifiedFrame& f) {
    return {at(f, kAddress), -1, at(f, kCommand) | (at(f, kExtension) << 8)};
}

// IRMP reads Coolix's frame as its Samsung48: the first byte and its
// inverse least significant bit first as the address, the second and third
// bytes as command and extension.
Values coolix(const IdentifiedFrame& f) {
    const std::int64_t first = reversed_byte(at(f, kAddress));
    const std::int64_t command = at(f, kCommand);
    return {first | (first ^ 0xFF) << 8, -1,
            reversed_byte(static_cast<std::uint32_t>(command >> 8)) |
                static_cast<std::int64_t>(reversed_byte(command & 0xFF)) << 8};
}

struct PeerRow {
    PeerConvention convention;
    std::string_view ours;
    std::string_view theirs;
    std::uint32_t needs;  // fields the frame must carry (bit per Field)
    Map map;
};

constexpr std::uint32_t bit(Field f) {
    return 1U << f;
}
constexpr std::uint32_t kAc = bit(kAddress) | bit(kCommand);

constexpr PeerConvention D = PeerConvention::DecodeIr;
constexpr PeerConvention I = PeerConvention::Irmp;

constexpr std::array kPeerRows{
    // DecodeIR: device, subdevice, function.
    PeerRow{D, "Proton", "Proton", kAc, device_function},
    PeerRow{D, "Blaupunkt", "Blaupunkt", kAc, device_function},
    PeerRow{D, "NRC17", "NRC17", kAc, device_function},
    PeerRow{D, "NRC16", "NRC16", kAc, device_function},
    PeerRow{D, "Panasonic_Old", "Panasonic_Old", kAc, device_function},
    PeerRow{D, "DirecTV", "DirecTV", kAc, device_function},
    PeerRow{D, "Grundig16-30", "Grundig16-30", kAc, device_function},
    PeerRow{D, "Pace MSS", "Pace MSS", kAc, device_function},
    PeerRow{D, "GXB", "GXB", kAc, device_function},
    PeerRow{D, "RECS80", "RECS80", kAc, device_function},
    PeerRow{D, "F12", "F12", kAc | bit(kSubdevice), with_subdevice},
    PeerRow{D, "MCE", "MCE", kAc | bit(kSubdevice), with_subdevice},
    PeerRow{D, "Nokia32", "Nokia32", kAc | bit(kSubdevice), with_subdevice},
    PeerRow{D, "RC-MM", "Nokia", kAc | bit(kSubdevice), with_subdevice},  // the 24-bit frame
    PeerRow{D, "RC6-6-20", "RC6-6-20", kAc, rc6_6_20},
    PeerRow{D, "Samsung36", "Samsung36", kAc, samsung36},
    PeerRow{D, "PCTV", "PCTV", kAc, device_function},
    PeerRow{D, "Akai", "Akai", kAc, device_function},
    PeerRow{D, "Emerson", "Emerson", kAc, device_function},
    PeerRow{D, "XMP", "XMP-1", kAc | bit(kSubdevice) | bit(kExtension), xmp},
    // IrpTransmogrifier's names (DecodeIR's successor) for the rows taken from it.
    PeerRow{D, "GICable", "G.I.Cable", kAc, device_function},
    PeerRow{D, "GI4DTV", "G.I.4DTV", kAc, device_function},
    PeerRow{D, "Dish", "Dish_Network", kAc | bit(kSubdevice), with_subdevice},
    PeerRow{D, "Dishplayer", "Dishplayer", kAc | bit(kSubdevice), with_subdevice},
    PeerRow{D, "Metz", "Metz19", kAc, device_function},
    PeerRow{D, "RC6-6-24", "Replay", kAc | bit(kSubdevice), with_subdevice},
    PeerRow{D, "RC6-6-28", "RC6-M-28", kAc | bit(kSubdevice), with_subdevice},
    PeerRow{D, "Xiaomi", "Xiaomi", kAc, device_function},
    PeerRow{D, "Logitech", "Logitech", kAc, device_function},
    PeerRow{D, "Sunfire", "Sunfire", kAc, device_function},
    PeerRow{D, "Somfy", "Somfy", kAc, device_function},
    // IRMP: address and command.
    PeerRow{I, "FDC", "FDC", kAc, fdc},
    PeerRow{I, "Kathrein", "KATHREIN", kAc, device_function},
    PeerRow{I, "S100", "S100", kAc, device_function},
    PeerRow{I, "Siemens", "SIEMENS", kAc, device_function},
    PeerRow{I, "RCCAR", "RCCAR", kAc, device_function},
    PeerRow{I, "Vincent", "VINCENT", kAc, device_function},
    PeerRow{I, "Matsushita", "MATSUSH", kAc, device_function},
    PeerRow{I, "Denon", "DENON", kAc, denon},
    PeerRow{I, "Sharp", "DENON", kAc, denon},
    PeerRow{I, "Pentax", "PENTAX", bit(kCommand), no_address},
    PeerRow{I, "Nikon", "NIKON", bit(kCommand), no_address},
    PeerRow{I, "Thomson", "THOMSON", kAc, device_function},
    PeerRow{I, "IR60", "IR60", bit(kCommand), no_address},
    PeerRow{I, "Bang Olu", "BANG OLU", bit(kCommand), no_address},
    PeerRow{I, "Telefunken", "TELEFUNKEN", bit(kCommand), no_address},
    PeerRow{I, "Bose", "BOSE", bit(kCommand), no_address},
    PeerRow{I, "Samsung48", "SAMSG48", kAc | bit(kExtension), samsung48},
    PeerRow{I, "Coolix", "SAMSG48", kAc, coolix},
    PeerRow{I, "RCII", "RCII", bit(kCommand), no_address},
    PeerRow{I, "A1TVBox", "A1TVBOX", kAc, device_function},
    PeerRow{I, "Merlin", "MERLIN", kAc, device_function},
    PeerRow{I, "Ortek", "ORTEK", kAc, device_function},
};

}  // namespace

std::optional<PeerFields> peer_fields(const IdentifiedFrame& frame) {
    for (const PeerRow& row : kPeerRows) {
        if (row.ours != frame.protocol)
            continue;
        if ((frame.fields.present & row.needs) != row.needs)
            return std::nullopt;
        const Values v = row.map(frame);
        return PeerFields{row.convention, row.theirs, v.address, v.subdevice, v.command};
    }
    return std::nullopt;
}

std::string_view convention_name(PeerConvention convention) {
    return convention == PeerConvention::Irmp ? "irmp" : "decodeir";
}

}  // namespace lumivex::protocols
