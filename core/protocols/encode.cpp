#include "core/protocols/encode.h"

#include <array>
#include <optional>

namespace lumivex::protocols {

namespace {

constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "address", "command", "toggle",      "subdevice", "extension", "vendor",
    "genre1",  "genre2",  "kaseikyo_id", "mode",      "check_x",   "check_y"};

// The English words of the error codes, in the order of the enum.
constexpr std::array<std::string_view, 3> kErrorWords = {
    "no protocol is called \"%p\"",
    "%p needs the field %f",
    "the field %f does not fit %p",
};

const CompiledRow* row_named(std::string_view name) {
    for (const CompiledRow& c : compiled_rows()) {
        const ProtocolRow& r = *c.row;
        if (r.name == name && !r.follows_only && !r.preamble && r.special != Special::NecRepeat)
            return &c;
    }
    return nullptr;
}

void push(std::vector<double>& out, bool mark, double duration) {
    // Levels alternate: a level of the same kind as the last one lengthens it.
    if (!out.empty() && ((out.size() % 2 == 1) == mark))
        out.back() += duration;
    else
        out.push_back(duration);
}

// The lead pair, when the row has one.
std::vector<double> lead_of(const ProtocolRow& r) {
    if (r.lead.mark > 0)
        return {r.lead.mark, r.lead.space};
    return {};
}

std::vector<double> pairs_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    std::vector<double> out = lead_of(r);
    for (int b = 0; b < r.bits; b += r.symbol_bits) {
        if (c.layout.sync_after == b) {
            out.push_back(r.sync.mark);
            out.push_back(r.sync.space);
        }
        int symbol = 0;
        for (int k = 0; k < r.symbol_bits; ++k)
            symbol = (symbol << 1) | static_cast<int>((bits >> (b + k)) & 1U);
        out.push_back(r.symbols[symbol].mark);
        out.push_back(r.symbols[symbol].space);
    }
    if (r.stop_mark > 0)
        out.push_back(r.stop_mark);
    else if (!out.empty())
        out.pop_back();  // the last space is the gap
    return out;
}

std::vector<double> biphase_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    std::vector<double> out = lead_of(r);
    const bool one_is_mark_first = r.coding == Coding::BiPhaseInverted;
    for (int b = 0; b < r.bits; ++b) {
        const bool bit = ((bits >> b) & 1U) != 0;
        const double len = (b == r.long_bit ? 2 : 1) * r.unit;
        const bool first_mark = bit == one_is_mark_first;
        if (out.empty() && !first_mark) {
            push(out, true, len);  // a frame starts with its first mark
            continue;
        }
        push(out, first_mark, len);
        push(out, !first_mark, len);
    }
    if (out.size() % 2 == 0)
        out.pop_back();  // a trailing space belongs to the gap
    for (std::size_t k = lead_of(r).size(); k < out.size(); ++k)
        out[k] += k % 2 == 0 ? r.mark_bias : -r.mark_bias;
    return out;
}

std::vector<double> grundig16_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    const double u = r.unit;
    std::vector<double> out{r.lead.mark, r.lead.space, 1346};
    for (int b = 0; b < r.bits; b += 2) {
        const int symbol = static_cast<int>(((bits >> b) & 1U) << 1 | ((bits >> (b + 1)) & 1U));
        if (symbol == 0) {
            out.insert(out.end(), {4 * u, 2 * u});
        } else {
            const double first = 4 - symbol;
            out.insert(out.end(), {first * u, u, (4 - first) * u, u});
        }
    }
    return out;
}

std::vector<double> bang_olufsen_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    const double u = r.unit;
    const double mark = r.lead.mark;
    std::vector<double> out{mark, u, mark, u, mark, 5 * u};
    int previous = -1;
    for (int b = 0; b < r.bits; ++b) {
        const int bit = static_cast<int>((bits >> b) & 1U);
        out.push_back(mark);
        out.push_back((bit == previous ? 2 : bit == 1 ? 3 : 1) * u);
        previous = bit;
    }
    out.insert(out.end(), {mark, 4 * u, mark});
    return out;
}

std::vector<double> serial_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    std::vector<double> out = lead_of(r);
    for (int b = 0; b < r.bits; ++b)
        push(out, ((bits >> b) & 1U) != 0, r.unit);
    push(out, true, r.stop_mark);
    return out;
}

ProtocolError failure(ProtocolError::Code code, std::string_view protocol,
                      std::string_view field = {}) {
    return ProtocolError{code, std::string(protocol), std::string(field)};
}

}  // namespace

std::string_view field_name(Field field) {
    return kFieldNames[field];
}

std::string describe(const ProtocolError& error) {
    std::string text(kErrorWords[static_cast<std::size_t>(error.code)]);
    for (auto [key, value] : {std::pair{"%p", &error.protocol}, std::pair{"%f", &error.field}}) {
        const auto at = text.find(key);
        if (at != std::string::npos)
            text.replace(at, 2, *value);
    }
    return text;
}

Result<std::vector<double>, ProtocolError> encode_protocol(std::string_view protocol,
                                                           const FieldValues& given) {
    std::string_view row_name = protocol;
    if (protocol == "Sharp")
        row_name = "Denon";
    else if (protocol == "MCE")
        row_name = "RC6-6-32";
    else if (protocol == "Pioneer")
        row_name = "NEC";
    const CompiledRow* c = row_named(row_name);
    if (c == nullptr)
        return failure(ProtocolError::Code::UnknownProtocol, protocol);
    FieldValues f = given;
    auto& v = f.value;
    // Fields a frame always carries default to 0.
    for (Field extra : {kToggle, kSubdevice, kExtension, kGenre1, kGenre2, kId})
        if (!f.has(extra))
            f.set(extra, 0);
    const auto need = [&](Field field) -> std::optional<ProtocolError> {
        if (f.has(field))
            return std::nullopt;
        return failure(ProtocolError::Code::MissingField, protocol, field_name(field));
    };
    // The fields into the frame's bits; the missing or too wide field otherwise.
    const auto write = [&](std::uint64_t& bits) -> std::optional<ProtocolError> {
        Field failed = kCommand;
        if (write_fields(*c, f, bits, &failed))
            return std::nullopt;
        if (auto missing = need(failed))
            return missing;
        return failure(ProtocolError::Code::FieldTooWide, protocol, field_name(failed));
    };
    switch (c->row->special) {
        case Special::Kaseikyo: {
            if (auto missing = need(kAddress))
                return *missing;
            const std::uint32_t a = v[kAddress];
            if (a >> 26 != 0)
                return failure(ProtocolError::Code::FieldTooWide, protocol, "address");
            f.set(kVendor, (a >> 8) & 0xFFFF);
            f.set(kGenre1, (a >> 4) & 0xF);
            f.set(kGenre2, a & 0xF);
            f.set(kId, a >> 24);
            f.set(kCheckX, kaseikyo_vendor_parity(v[kVendor]));
            f.set(kCheckY, 0);
            std::uint64_t bits = 0;
            if (auto error = write(bits))
                return *error;
            f.set(kCheckY, kaseikyo_data_parity(bits));
            break;
        }
        case Special::DenonSharp:
            f.set(kCheckX, protocol == "Sharp" ? 1 : 0);
            break;
        case Special::DirecTv:
            if (auto missing = need(kCommand))
                return *missing;
            f.set(kCheckX, directv_checksum(v[kCommand]));
            break;
        case Special::Rc6:
            break;
        case Special::Rc6Mode6:
            if (!f.has(kVendor))
                f.set(kVendor, protocol == "MCE" ? 0x80 : 0);
            break;
        case Special::Rc5x:
            if (auto missing = need(kCommand))
                return *missing;
            if (v[kCommand] < 64 || v[kCommand] > 127)
                return failure(ProtocolError::Code::FieldTooWide, protocol, "command");
            f.set(kCommand, v[kCommand] - 64);
            break;
        case Special::Xmp:
            if (!given.has(kExtension))
                f.set(kExtension, 0x0F00);  // a device frame: fourth nibble 15
            f.set(kCheckX, xmp_checksum(v[kSubdevice], v[kExtension], v[kAddress]));
            break;
        case Special::Kathrein:
            for (auto [field, count] : {std::pair{kAddress, 4}, std::pair{kCommand, 7}}) {
                if (auto missing = need(field))
                    return *missing;
                if (v[field] >> count != 0)
                    return failure(ProtocolError::Code::FieldTooWide, protocol, field_name(field));
                f.set(field, kathrein_symbols(v[field], count));
            }
            break;
        case Special::RcCar:
            if (auto missing = need(kCommand))
                return *missing;
            if (v[kCommand] >> 11 != 0)
                return failure(ProtocolError::Code::FieldTooWide, protocol, "command");
            f.set(kCheckX, (v[kCommand] >> 8) & 3);
            f.set(kCheckY, v[kCommand] >> 10);
            f.set(kCommand, v[kCommand] & 0xFF);
            break;
        case Special::Ortek:
            if (!given.has(kToggle))
                f.set(kToggle, kOrtekFirstFrame);
            f.set(kCheckX, ortek_parity(v[kAddress], v[kToggle], v[kCommand]));
            break;
        case Special::Coolix: {
            for (Field field : {kAddress, kCommand})
                if (auto missing = need(field))
                    return *missing;
            if (v[kAddress] > 0xFF || v[kAddress] >> 4 != kCoolixPrefix)
                return failure(ProtocolError::Code::FieldTooWide, protocol, "address");
            if (v[kCommand] > 0xFFFF)
                return failure(ProtocolError::Code::FieldTooWide, protocol, "command");
            const std::uint32_t command = v[kCommand];
            f.set(kAddress, reversed_byte(v[kAddress]));
            f.set(kCommand, reversed_byte(command >> 8));
            f.set(kExtension, reversed_byte(command & 0xFF));
            break;
        }
        case Special::None:
        case Special::Ir60Start:
        case Special::Sirc20:
        case Special::NecRepeat:
        case Special::NrcStart:
            break;
    }
    std::uint64_t bits = 0;
    if (auto error = write(bits))
        return *error;
    switch (c->row->coding) {
        case Coding::Pairs:
            return pairs_durations(*c, bits);
        case Coding::BiPhase:
        case Coding::BiPhaseInverted:
            return biphase_durations(*c, bits);
        case Coding::Grundig16:
            return grundig16_durations(*c, bits);
        case Coding::BangOlufsen:
            return bang_olufsen_durations(*c, bits);
        case Coding::Serial:
            return serial_durations(*c, bits);
    }
    return std::vector<double>{};
}

}  // namespace lumivex::protocols
