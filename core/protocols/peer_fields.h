// A frame's key as other decoders report it.
//
// Engineers compare what Lumivex reads with databases made by other tools:
// DecodeIR and IrScrutinizer speak of device, subdevice and function (the
// parameters of a protocol's IRP notation), IRMP of its own address and
// command layouts. peer_fields() turns an identified frame into the fields of
// the decoder a protocol row was written after: DecodeIR's for most, IRMP's
// for those only IRMP knows and for the ones read most significant bit first
// as IRMP reads them (Denon, Sharp, Thomson). Protocols whose own fields
// already follow the common convention (NEC, SIRC, RC5, RC6 mode 0,
// Kaseikyo ...) have no entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/protocols/identify.h"

namespace lumivex::protocols {

enum class PeerConvention : std::uint8_t { DecodeIr, Irmp };

struct PeerFields {
    PeerConvention convention = PeerConvention::DecodeIr;
    std::string_view protocol;    // the peer's name for it
    std::int64_t address = 0;     // DecodeIR: device; IRMP: address
    std::int64_t subdevice = -1;  // DecodeIR only; -1: the protocol has none
    std::int64_t command = 0;     // DecodeIR: function; IRMP: command

    bool operator==(const PeerFields&) const = default;
};

std::optional<PeerFields> peer_fields(const IdentifiedFrame& frame);

std::string_view convention_name(PeerConvention convention);  // "decodeir", "irmp"

}  // namespace lumivex::protocols
