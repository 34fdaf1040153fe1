/*
 * Connects the encoder and the identifier to the hooks the exchange formats call. The encoder hook
 * turns address, command and an optional extra value into FieldValues, encodes one frame and pairs
 * it with the protocol's carrier. The identify hook reads a signal's key frame back into the same
 * three values. The extra value is packed and unpacked the same way in both hooks, so it survives
 * a round trip.
 */
#include "core/protocols/format_hooks.h"

#include <utility>

#include "core/protocols/encode.h"
#include "core/protocols/identify.h"

namespace lumivex::protocols {

namespace {

// The one field beside address and command that an exchange format keeps:
// Samsung36's subdevice, the OEM code (vendor << 8 | subdevice) of RC6 mode 6.
bool has_oem_code(std::string_view protocol) {
    return protocol == "MCE" || protocol == "RC6-6-32";
}

// With vendor 0x80 and subdevice 0x0F the OEM code is 0x800F.
std::optional<std::uint64_t> extra_of(const IdentifiedFrame& frame) {
    const auto& v = frame.fields.value;
    if (frame.protocol == "Samsung36")
        return v[kSubdevice];
    if (has_oem_code(frame.protocol))
        return std::uint64_t{v[kVendor]} << 8 | v[kSubdevice];
    return std::nullopt;
}

// Samsung36 keeps the low 4 bits. The OEM code splits back into vendor (bits 8 to 15) and
// subdevice (low 8), so 0x800F gives 0x80 and 0x0F. Other protocols ignore the extra value.
void set_extra(std::string_view protocol, std::uint64_t extra, FieldValues& values) {
    if (protocol == "Samsung36") {
        values.set(kSubdevice, static_cast<std::uint32_t>(extra & 0xF));
    } else if (has_oem_code(protocol)) {
        values.set(kVendor, static_cast<std::uint32_t>((extra >> 8) & 0xFF));
        values.set(kSubdevice, static_cast<std::uint32_t>(extra & 0xFF));
    }
}

}  // namespace

double protocol_carrier_hz(std::string_view protocol) {
    const ProtocolRow* row = sending_row(protocol);
    // A name that no row sends falls back to kDefaultCarrierHz.
    return row != nullptr ? row->carrier_hz : kDefaultCarrierHz;
}

FormatHooks format_hooks() {
    FormatHooks hooks;
    hooks.encoder = [](const ProtocolFields& fields) -> std::optional<EncodedSignal> {
        FieldValues values;
        values.set(kAddress, static_cast<std::uint32_t>(fields.address));
        values.set(kCommand, static_cast<std::uint32_t>(fields.command));
        if (fields.extra)
            set_extra(fields.protocol, *fields.extra, values);
        auto encoded = encode_protocol(fields.protocol, values);
        // The ProtocolError is dropped here, so the caller only learns that nothing was encoded.
        if (!encoded)
            return std::nullopt;
        return EncodedSignal{std::move(encoded.value()), protocol_carrier_hz(fields.protocol)};
    };
    hooks.identify = [](const Signal& signal) -> std::optional<ProtocolFields> {
        const Identification found = identify(signal.durations_us);
        const IdentifiedFrame* frame = found.key_frame();
        // A frame without both an address and a command, such as an air conditioner's state frame,
        // gives nothing.
        if (frame == nullptr || !frame->address() || !frame->command())
            return std::nullopt;
        return ProtocolFields{std::string(frame->protocol), *frame->address(), *frame->command(),
                              extra_of(*frame)};
    };
    return hooks;
}

}  // namespace lumivex::protocols
