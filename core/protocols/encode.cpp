/*
 * Turns a protocol name and field values into the level durations of one frame. encode_protocol
 * finds the row that sends the name and gives the extra fields 0 where they were not given. It
 * then lets the row's special step prepare, packs the bits with write_step_bits, and hands them to
 * one of five builders chosen by the row's coding. Each builder starts with the lead pair, if
 * there is one, and ends on a mark, so the trailing space is left to the gap. describe and
 * field_name read their arrays by enum value, so those arrays must keep the enum's order.
 */
#include "core/protocols/encode.h"

#include <array>
#include <optional>

#include "core/protocols/specials.h"

namespace lumivex::protocols {

namespace {

// Indexed by the Field value in field_name, so the order must follow the Field constants.
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "address", "command", "toggle",      "subdevice", "extension", "vendor",
    "genre1",  "genre2",  "kaseikyo_id", "mode",      "check_x",   "check_y"};

// The English words of the error codes, in the order of the enum.
constexpr std::array<std::string_view, 8> kErrorWords = {
    "no protocol is called \"%p\"", "%p needs the field %f",
    "the field %f does not fit %p", "%p carries no state",
    "%p has no state key \"%f\"",   "\"%v\" is no value of %f",
    "%f=%v does not fit %p",        "%p carries a state (--state), not %f",
};

// The row that sends frames of this name: the row of that name, or the row
// whose special step gives frames the name; Pioneer's frames are NEC's.
const CompiledRow* compiled_row_of(std::string_view protocol) {
    // A name that a special step gives, such as "Sharp" or "MCE", is matched by that step; any
    // other name is matched as it stands.
    const Special special = special_named(protocol);
    const std::string_view name = protocol == "Pioneer" ? "NEC" : protocol;
    for (const CompiledRow& c : compiled_rows()) {
        const ProtocolRow& r = *c.row;
        // Rows that only follow another frame, preamble rows and NEC's repeat code are never the
        // frame of a key.
        if (r.follows_only || r.preamble || r.special == Special::NecRepeat)
            continue;
        if (special == Special::None ? r.name == name : r.special == special)
            return &c;
    }
    // Null when no row matches; the first match in table order wins.
    return nullptr;
}

// An even size means the next level is a mark. With out = {560}, pushing a mark of 560 gives
// {1120}. On an empty vector the first push becomes level 0, which is read as a mark.
void push(std::vector<double>& out, bool mark, double duration) {
    // Levels alternate: a level of the same kind as the last one lengthens it.
    if (!out.empty() && ((out.size() % 2 == 1) == mark))
        out.back() += duration;
    else
        out.push_back(duration);
}

// The lead pair, when the row has one.
std::vector<double> lead_of(const ProtocolRow& r) {
    // A lead mark of 0 means the row has no lead.
    if (r.lead.mark > 0)
        return {r.lead.mark, r.lead.space};
    return {};
}

// Bits are taken from bit 0 upward, and within a symbol the first bit read is its high bit. With
// 2-bit symbols, bit b = 1 and bit b+1 = 0 give symbol 2.
std::vector<double> pairs_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    std::vector<double> out = lead_of(r);
    for (int b = 0; b < r.bits; b += r.symbol_bits) {
        // The sync pair goes in before the symbol that starts at bit sync_after.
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
    // Without a stop mark, the space of the last symbol is dropped so the frame ends on a mark.
    if (r.stop_mark > 0)
        out.push_back(r.stop_mark);
    else if (!out.empty())
        out.pop_back();  // the last space is the gap
    return out;
}

// A BiPhase 1 is space then mark, a BiPhaseInverted 1 is mark then space. Equal halves of
// neighbouring bits merge through push.
std::vector<double> biphase_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    std::vector<double> out = lead_of(r);
    const bool one_is_mark_first = r.coding == Coding::BiPhaseInverted;
    for (int b = 0; b < r.bits; ++b) {
        const bool bit = ((bits >> b) & 1U) != 0;
        // The row's long_bit takes two units per half.
        const double len = (b == r.long_bit ? 2 : 1) * r.unit;
        const bool first_mark = bit == one_is_mark_first;
        // With no lead, a frame whose first half is a space sends only the mark half; the space is
        // part of the silence before it.
        if (out.empty() && !first_mark) {
            push(out, true, len);  // a frame starts with its first mark
            continue;
        }
        push(out, first_mark, len);
        push(out, !first_mark, len);
    }
    if (out.size() % 2 == 0)
        out.pop_back();  // a trailing space belongs to the gap
    // The bias lengthens marks and shortens spaces after the lead. Even indices are marks, and the
    // lead's two levels keep that parity.
    for (std::size_t k = lead_of(r).size(); k < out.size(); ++k)
        out[k] += k % 2 == 0 ? r.mark_bias : -r.mark_bias;
    return out;
}

std::vector<double> grundig16_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    const double u = r.unit;
    // Lead mark, lead space, then a 1346 us mark, as the decoder expects. The data then starts
    // with a space.
    std::vector<double> out{r.lead.mark, r.lead.space, 1346};
    for (int b = 0; b < r.bits; b += 2) {
        // Bit b is the high bit of the symbol and bit b+1 the low one.
        const int symbol = static_cast<int>(((bits >> b) & 1U) << 1 | ((bits >> (b + 1)) & 1U));
        if (symbol == 0) {
            out.insert(out.end(), {4 * u, 2 * u});
        } else {
            // Symbol 1 gives 3u,u,u,u and symbol 3 gives u,u,3u,u; each symbol spans six units and
            // ends on a mark.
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
    // Three marks separated by spaces of u, u and 5u.
    std::vector<double> out{mark, u, mark, u, mark, 5 * u};
    int previous = -1;
    for (int b = 0; b < r.bits; ++b) {
        const int bit = static_cast<int>((bits >> b) & 1U);
        out.push_back(mark);
        // The first bit has no previous bit, so it always gets 1u or 3u. Bits 1,1,0 give spaces of
        // 3u, 2u and 1u.
        out.push_back((bit == previous ? 2 : bit == 1 ? 3 : 1) * u);
        previous = bit;
    }
    // A 4u space before the last mark ends the frame.
    out.insert(out.end(), {mark, 4 * u, mark});
    return out;
}

std::vector<double> serial_durations(const CompiledRow& c, std::uint64_t bits) {
    const ProtocolRow& r = *c.row;
    std::vector<double> out = lead_of(r);
    // A 1 is a mark of one unit and a 0 a space; runs of equal bits merge into one level.
    for (int b = 0; b < r.bits; ++b)
        push(out, ((bits >> b) & 1U) != 0, r.unit);
    // The stop mark merges with the marks of trailing 1-bits.
    push(out, true, r.stop_mark);
    return out;
}

// The value at fault is left empty.
ProtocolError failure(ProtocolError::Code code, std::string_view protocol,
                      std::string_view field = {}) {
    return ProtocolError{code, std::string(protocol), std::string(field)};
}

}  // namespace

std::string_view field_name(Field field) {
    return kFieldNames[field];
}

std::string describe(const ProtocolError& error) {
    // Words are chosen by the code's enum value. Each %p, %f and %v is filled in once, at its
    // first place: MissingField for "NEC" and "address" gives "NEC needs the field address".
    std::string text(kErrorWords[static_cast<std::size_t>(error.code)]);
    for (auto [key, value] : {std::pair{"%p", &error.protocol}, std::pair{"%f", &error.field},
                              std::pair{"%v", &error.value}}) {
        const auto at = text.find(key);
        if (at != std::string::npos)
            text.replace(at, 2, *value);
    }
    return text;
}

const ProtocolRow* sending_row(std::string_view protocol) {
    const CompiledRow* c = compiled_row_of(protocol);
    return c == nullptr ? nullptr : c->row;
}

Result<std::vector<double>, ProtocolError> encode_protocol(std::string_view protocol,
                                                           const FieldValues& given) {
    const CompiledRow* c = compiled_row_of(protocol);
    if (c == nullptr)
        return failure(ProtocolError::Code::UnknownProtocol, protocol);
    // The copy gets the defaults, while `given` is kept as the caller typed it.
    FieldValues f = given;
    // Fields a frame always carries default to 0.
    for (Field extra : {kToggle, kSubdevice, kExtension, kGenre1, kGenre2, kId})
        if (!f.has(extra))
            f.set(extra, 0);
    EncodeStep step{protocol, *c, given, f};
    // A special step can refuse the fields before any bit is written.
    if (auto error = special_steps(c->row->special).prepare(step))
        return *error;
    std::uint64_t bits = 0;
    if (auto error = write_step_bits(step, bits))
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
    // Reached only for a coding value that the switch does not list.
    return std::vector<double>{};
}

}  // namespace lumivex::protocols
