/*
 * Builds whole signals as a remote sends them, and reads air-conditioner state text.
 * generate_signal encodes the key's frame and adds up to kMostRepeats repeats. For NEC's family
 * these are repeat codes on a 108 ms period; for other protocols they are copies of the frame
 * after kRepeatGapUs. generate_state_signal does the same with copies for an air conditioner's
 * bytes. parse_state checks each key=value item against encode_state, first alone and then with
 * the items before it. repeat_from marks where the repeats begin.
 */
#include "core/protocols/generate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string>

#include "core/protocols/format_hooks.h"
#include "core/protocols/protocol_table.h"

namespace lumivex::protocols {

namespace {

bool sends_nec_repeat_code(std::string_view protocol) {
    return protocol == "NEC" || protocol == "NECext" || protocol == "Pioneer";
}

// repeat_from stays at the frame's size when no copy is added. Otherwise it points past the first
// gap: a 67-level frame with 2 copies gives repeat_from 68 and 203 levels.
void append_copies(GeneratedSignal& out, int repeats) {
    const std::vector<double> key = out.durations_us;
    out.repeat_from = out.durations_us.size();
    // Negative counts send no copy and counts above kMostRepeats are capped.
    for (int k = 0; k < std::clamp(repeats, 0, kMostRepeats); ++k) {
        out.durations_us.push_back(kRepeatGapUs);
        if (k == 0)
            out.repeat_from = out.durations_us.size();
        out.durations_us.insert(out.durations_us.end(), key.begin(), key.end());
    }
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The field a state key names: the first of that key that holds a value of its own.
const AcField* state_field(const AcRow& row, std::string_view key) {
    // HalfDegree entries are passed over, so their key resolves to another field of the same key.
    for (const AcField& f : row.fields)
        if (f.key == key && f.kind != AcKind::HalfDegree)
            return &f;
    return nullptr;
}

std::optional<AcValue> parse_value(const AcField& f, std::string_view text) {
    switch (f.kind) {
        case AcKind::Flag:
        case AcKind::FlagClear:
        case AcKind::OnUnlessAll:
        case AcKind::FlagValues:
            // Matching is exact and case-sensitive, and every flag kind parses to a Flag value of
            // 1 or 0.
            for (std::string_view on : {"on", "true", "1"})
                if (text == on)
                    return AcValue{f.key, AcKind::Flag, 1, {}};
            for (std::string_view off : {"off", "false", "0"})
                if (text == off)
                    return AcValue{f.key, AcKind::Flag, 0, {}};
            return std::nullopt;
        case AcKind::Number:
        case AcKind::Bcd: {
            double number = 0;
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, number);
            // The whole text must be one finite number: "21.5" parses, while "21c", "" and "inf"
            // do not.
            if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(number))
                return std::nullopt;
            return AcValue{f.key, AcKind::Number, number, {}};
        }
        case AcKind::Choice:
            for (std::size_t k = 0; k < f.choices.size(); ++k)
                if (!f.choices[k].empty() && f.choices[k] == text)
                    return AcValue{f.key, AcKind::Choice, static_cast<double>(k), f.choices[k]};
            return std::nullopt;
        case AcKind::HalfDegree:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string_view> generatable_protocols() {
    std::vector<std::string_view> names;
    // Names without a sending row are left out, and a name is listed once even if several rows
    // share it.
    for (const ProtocolRow& row : protocol_rows())
        if (sending_row(row.name) != nullptr && std::ranges::find(names, row.name) == names.end())
            names.push_back(row.name);
    for (const AcRow& row : aircon_rows())
        names.push_back(row.name);
    return names;
}

Result<AcState, ProtocolError> parse_state(const AcRow& row, std::string_view text) {
    const std::string protocol(row.name);
    auto error = [&](ProtocolError::Code code, std::string_view key, std::string_view value) {
        return ProtocolError{code, protocol, std::string(key), std::string(value)};
    };
    AcState state;
    // Items are split at commas. An item without '=' gets an empty value, which no kind of value
    // parses.
    while (!trimmed(text).empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const std::size_t equals = item.find('=');
        const std::string_view typed = trimmed(item.substr(0, equals));
        std::string_view key = typed;
        const std::string_view value = equals == std::string_view::npos
                                           ? std::string_view{}
                                           : trimmed(item.substr(equals + 1));
        // Errors name the key as typed ("temperature"), not the key it was mapped to.
        if (key == "temperature" && state_field(row, key) == nullptr)
            key = "temperature_c";
        const AcField* field = state_field(row, key);
        if (field == nullptr)
            return error(ProtocolError::Code::UnknownStateKey, typed, value);
        auto parsed = parse_value(*field, value);
        if (!parsed)
            return error(ProtocolError::Code::BadStateValue, typed, value);
        // Each value on its own over the row's usual frame: a value that does
        // not fit is named here rather than failing the whole state.
        if (!encode_state(row, AcState{*parsed}))
            return error(ProtocolError::Code::StateOutOfRange, typed, value);
        // A repeated key keeps only its last value: "power=on,power=off" leaves off.
        std::erase_if(state, [&](const AcValue& v) { return v.key == parsed->key; });
        state.push_back(*parsed);
        // Values that fit on their own may still not fit together (a field
        // that is read only under another's value).
        if (!encode_state(row, state))
            return error(ProtocolError::Code::StateOutOfRange, typed, value);
    }
    return state;
}

Result<GeneratedSignal, ProtocolError> generate_state_signal(const AcRow& row, const AcState& state,
                                                             int repeats) {
    const auto bytes = encode_state(row, state);
    if (!bytes)
        return ProtocolError{
            // The whole state is named as the field at fault, with no value.
            ProtocolError::Code::StateOutOfRange, std::string(row.name), "state", {}};
    GeneratedSignal out;
    out.carrier_hz = protocol_carrier_hz(row.name);
    out.durations_us = aircon_levels(row, *bytes);
    append_copies(out, repeats);
    return out;
}

Result<GeneratedSignal, ProtocolError> generate_signal(std::string_view protocol,
                                                       const FieldValues& fields, int repeats) {
    auto frame = encode_protocol(protocol, fields);
    if (!frame)
        return frame.failure();
    GeneratedSignal out;
    out.carrier_hz = protocol_carrier_hz(protocol);
    out.durations_us = std::move(frame).value();
    // Stays at the frame's size when no repeat follows.
    out.repeat_from = out.durations_us.size();
    const std::vector<double> key = out.durations_us;
    const int count = std::clamp(repeats, 0, kMostRepeats);
    if (sends_nec_repeat_code(protocol)) {
        const std::vector<double> code{9000, 2250, 560};
        const double frame_length = std::accumulate(key.begin(), key.end(), 0.0);
        const double code_length = std::accumulate(code.begin(), code.end(), 0.0);
        for (int k = 0; k < count; ++k) {
            const double before = k == 0 ? frame_length : code_length;
            // Each repeat starts 108 ms after the previous start. A 67 500 us frame is followed by
            // a 40 500 us gap, and later gaps are 108 000 - 11 810 = 96 190 us. The gap is never
            // shorter than kRepeatGapUs, so a frame longer than 68 ms stretches the period.
            out.durations_us.push_back(std::max(kNecFramePeriodUs - before, kRepeatGapUs));
            if (k == 0)
                out.repeat_from = out.durations_us.size();
            out.durations_us.insert(out.durations_us.end(), code.begin(), code.end());
        }
    } else {
        append_copies(out, count);
    }
    return out;
}

}  // namespace lumivex::protocols
