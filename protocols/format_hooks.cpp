#include "protocols/format_hooks.h"

#include <array>
#include <utility>

#include "protocols/encode.h"
#include "protocols/identify.h"

namespace lumivex::protocols {

namespace {

constexpr double kDefaultCarrierHz = 38000;

constexpr std::array<std::pair<std::string_view, double>, 9> kCarriers{{
    {"RC5", 36000},
    {"RC5X", 36000},
    {"RC6", 36000},
    {"MCE", 36000},
    {"SIRC", 40000},
    {"SIRC15", 40000},
    {"SIRC20", 40000},
    {"Kaseikyo", 36700},
    {"RCA", 56000},
}};

}  // namespace

double protocol_carrier_hz(std::string_view protocol) {
    for (const auto& [name, hz] : kCarriers) {
        if (name == protocol)
            return hz;
    }
    return kDefaultCarrierHz;
}

FormatHooks format_hooks() {
    FormatHooks hooks;
    hooks.encoder = [](const ProtocolFields& fields) -> std::optional<EncodedSignal> {
        FieldValues values;
        values.set(kAddress, static_cast<std::uint32_t>(fields.address));
        values.set(kCommand, static_cast<std::uint32_t>(fields.command));
        auto encoded = encode_protocol(fields.protocol, values);
        if (!encoded)
            return std::nullopt;
        return EncodedSignal{std::move(encoded.value()), protocol_carrier_hz(fields.protocol)};
    };
    hooks.identify = [](const Signal& signal) -> std::optional<ProtocolFields> {
        const Identification found = identify(signal.durations_us);
        const IdentifiedFrame* frame = found.key_frame();
        if (frame == nullptr || !frame->address() || !frame->command())
            return std::nullopt;
        return ProtocolFields{
            std::string(frame->protocol), *frame->address(), *frame->command(), {}};
    };
    return hooks;
}

}  // namespace lumivex::protocols
