/*
 * Reads each protocol row's layout text into a fixed list of operations and derives the row's
 * frame-ending gap, quick-refusal windows, fewest level count and timing group. compile() runs
 * once per process through compiled_rows() and caches every row in table order. read_fields()
 * walks a row's operations over a received bit word, where bit i is the i-th bit received; it
 * fills the fields and checks the inverse, copy and constant operations. write_fields() does the
 * reverse after checking that every field it needs is given and fits. Check-value helpers for
 * single protocols sit beside these.
 */
#include "core/protocols/layout.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

namespace lumivex::protocols {

namespace {

// Any letter not listed, 'Y' among them, maps to kCheckY.
Field field_of(char letter) {
    switch (letter) {
        case 'A':
            return kAddress;
        case 'C':
            return kCommand;
        case 'T':
            return kToggle;
        case 'S':
            return kSubdevice;
        case 'E':
            return kExtension;
        case 'V':
            return kVendor;
        case 'G':
            return kGenre1;
        case 'H':
            return kGenre2;
        case 'I':
            return kId;
        case 'M':
            return kMode;
        case 'X':
            return kCheckX;
        default:
            return kCheckY;
    }
}

// Reads decimal digits with no sign or check, so empty text gives 0; "16" gives 1*10+6 = 16.
int parse_int(std::string_view text) {
    int v = 0;
    for (char c : text)
        v = v * 10 + (c - '0');
    return v;
}

// Tokens are split on spaces, and extra blanks give empty tokens that are skipped. "|" adds no
// operation; it records the bits counted so far, so "A:16 | S:4" sets sync_after to 16. Every
// other token is "head:width", and the head's first character picks the kind.
Layout parse_layout(std::string_view text) {
    Layout layout;
    int bits = 0;
    while (!text.empty()) {
        const auto blank = text.find(' ');
        std::string_view token = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        if (token.empty())
            continue;
        if (token == "|") {
            layout.sync_after = bits;
            continue;
        }
        LayoutOp op;
        const auto colon = token.find(':');
        op.width = parse_int(token.substr(colon + 1));
        std::string_view head = token.substr(0, colon);
        switch (head[0]) {
            case '~':
                op.kind = OpKind::Inverse;
                op.field = field_of(head[1]);
                break;
            case '=':
                op.kind = OpKind::Copy;
                op.field = field_of(head[1]);
                break;
            case '#':
                op.kind = OpKind::Constant;
                // "#32779:16" gives a constant 32779 that is 16 bits wide.
                op.value = static_cast<std::uint32_t>(parse_int(head.substr(1)));
                break;
            case '-':
                op.kind = OpKind::Skip;
                break;
            default:
                op.kind = OpKind::Field;
                op.field = field_of(head[0]);
        }
        // Skips and constants count too, so a later "|" knows its real bit position.
        bits += op.width;
        layout.ops[static_cast<std::size_t>(layout.count++)] = op;
    }
    return layout;
}

// Pair rows take twice their longest mark or space over all 16 symbol slots; other rows take twice
// four units. The result is never below 2000. NEC: 2*1690 = 3380; RC5: 2*4*889 = 7112.
double default_gap(const ProtocolRow& row) {
    double longest = 0;
    if (row.coding == Coding::Pairs) {
        for (const Symbol& s : row.symbols)
            longest = std::max({longest, s.mark, s.space});
    } else {
        longest = 4 * row.unit;
    }
    return std::max(2.0 * longest, 2000.0);
}

bool same_symbol(const Symbol& a, const Symbol& b) {
    return a.mark == b.mark && a.space == b.space;
}

// Rows share a group only when they read the same bits from the same levels. Serial, Grundig16 and
// Bang Olufsen rows are never grouped. Bi-phase rows also need equal first operations, and all 16
// symbols must match.
bool same_timing(const CompiledRow& a, const CompiledRow& b) {
    const ProtocolRow& x = *a.row;
    const ProtocolRow& y = *b.row;
    if (x.coding != y.coding || !same_symbol(x.lead, y.lead) || x.symbol_bits != y.symbol_bits ||
        x.unit != y.unit || x.long_bit != y.long_bit || x.stop_mark != y.stop_mark ||
        !same_symbol(x.sync, y.sync) || x.bits != y.bits || a.min_gap != b.min_gap ||
        a.layout.sync_after != b.layout.sync_after || x.msb_first != y.msb_first)
        return false;
    // Bi-phase engines read the first bit's polarity from a constant there.
    const LayoutOp& p = a.layout.ops[0];
    const LayoutOp& q = b.layout.ops[0];
    if (x.coding != Coding::Pairs &&
        ((x.coding != Coding::BiPhase && x.coding != Coding::BiPhaseInverted) || p.kind != q.kind ||
         p.width != q.width || p.value != q.value))
        return false;
    for (int k = 0; k < 16; ++k)
        if (!same_symbol(x.symbols[k], y.symbols[k]))
            return false;
    return true;
}

// Windows a little wider than the engines' own (identify.cpp).
void set_windows(CompiledRow& c) {
    const ProtocolRow& r = *c.row;
    // The tolerance is 35% plus 260 us. For NEC's 9000 us lead mark it is 3410, which gives a
    // window of 5590 to 12410.
    auto widen = [](double n) { return 0.35 * n + 260; };
    if (r.lead.mark > 0) {
        // A lead mark cut short may still open a long pair frame (identify.cpp).
        const bool may_be_cut = r.coding == Coding::Pairs && r.bits >= 32;
        // For cut-short rows the minimum drops to 0, so pair_min below becomes just the lead space
        // minus its tolerance.
        c.first_min = may_be_cut ? 0 : r.lead.mark - widen(r.lead.mark);
        c.first_max = r.lead.mark + widen(r.lead.mark);
        // A pair row reads its lead space as it is (bi-phase rows may add
        // the first bit's halves to it).
        if (r.coding == Coding::Pairs) {
            c.pair_min = c.first_min + r.lead.space - widen(r.lead.space);
            // NEC: 12410 + 4500 + 1835 = 18745.
            c.pair_max = c.first_max + r.lead.space + widen(r.lead.space);
        }
    } else if (r.coding == Coding::Pairs) {
        // With no lead, the first level is some symbol's mark. The upper bound is also at least
        // 30% of the longest pair. Akai: widen(289) = 361.15, giving a window of -72.15 to 650.15
        // (0.3*2110 = 633 is smaller).
        double low = 1e300, high = 0, sum_high = 0;
        for (int k = 0; k < (1 << r.symbol_bits); ++k) {
            low = std::min(low, r.symbols[k].mark);
            high = std::max(high, r.symbols[k].mark);
            sum_high = std::max(sum_high, r.symbols[k].mark + r.symbols[k].space);
        }
        c.first_min = low - widen(low);
        c.first_max = std::max(high + widen(high), 0.3 * sum_high);
    } else if (r.coding == Coding::BiPhase || r.coding == Coding::BiPhaseInverted) {
        c.first_min = 0.3 * r.unit;
        c.first_max = 3 * r.unit;
        // A constant first bit that starts with its mark: the first level is
        // that one half.
        const LayoutOp& first = c.layout.ops[0];
        // This is the bit of the first operation that goes out first: the top bit when the row is
        // msb_first, otherwise bit 0. It only counts when that operation is a constant. A1TVBox
        // ("#1:1", inverted) gets first_max = 1.8*200 + 2*50 = 460.
        const bool one = ((first.value >> (r.msb_first ? first.width - 1 : 0)) & 1U) != 0;
        if (first.kind == OpKind::Constant && one == (r.coding == Coding::BiPhaseInverted))
            c.first_max = 1.8 * r.unit + 2 * r.mark_bias;
    }
    if (r.coding == Coding::Pairs) {
        // Two levels for the lead, two for the sync, two per symbol, and one for the stop mark.
        // Without a stop mark the last space merges into the gap, so one is taken off. NEC: 2 + 0
        // + 64 + 1 = 67.
        c.min_levels = (r.lead.mark > 0 ? 2 : 0) + (c.layout.sync_after >= 0 ? 2 : 0) +
                       2 * (r.bits / r.symbol_bits) + (r.stop_mark > 0 ? 1 : -1);
    } else if (r.coding == Coding::Serial) {
        c.min_levels = 4;  // lead, one level of bits, the stop
    } else if (r.coding != Coding::BangOlufsen) {
        // Bi-phase levels hold one or two halves (the RC6 trailer up to three).
        c.min_levels = (r.lead.mark > 0 ? 2 : 0) + (2 * r.bits) / (r.long_bit >= 0 ? 3 : 2) - 1;
    }
}

// Layout and min_gap must be set before set_windows() and same_timing() read them. A row takes the
// group of the first earlier row with the same timing, otherwise its own index; NEC and NECext end
// up together.
std::vector<CompiledRow> compile() {
    std::vector<CompiledRow> rows;
    for (const ProtocolRow& row : protocol_rows()) {
        CompiledRow c;
        c.row = &row;
        c.layout = parse_layout(row.layout);
        c.min_gap = row.min_gap > 0 ? row.min_gap : default_gap(row);
        set_windows(c);
        c.timing_group = static_cast<int>(rows.size());
        for (const CompiledRow& before : rows)
            if (same_timing(before, c)) {
                c.timing_group = before.timing_group;
                break;
            }
        rows.push_back(c);
    }
    return rows;
}

// Widths of 32 or more return all ones, because shifting a 32-bit 1U by 32 is undefined.
constexpr std::uint32_t mask(int width) {
    return width >= 32 ? 0xFFFFFFFFU : (1U << width) - 1;
}

// `width` bits starting at bit `at`, in the row's bit order.
std::uint32_t take(std::uint64_t bits, int at, int width, bool msb_first) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
        // With msb_first the first bit received ends up most significant. Received bits 1 then 0
        // read as 2 when msb_first, and as 1 otherwise.
        const auto bit = static_cast<std::uint32_t>((bits >> (at + i)) & 1U);
        if (msb_first)
            v = (v << 1) | bit;
        else
            v |= bit << i;
    }
    return v;
}

// Only ORs bits in, so the target range must already be zero; write_fields clears the word first.
void put(std::uint64_t& bits, int at, int width, std::uint32_t v, bool msb_first) {
    for (int i = 0; i < width; ++i) {
        const int source = msb_first ? width - 1 - i : i;
        bits |= static_cast<std::uint64_t>((v >> source) & 1U) << (at + i);
    }
}

}  // namespace

// The function-local static is built on the first call; later calls return the same rows.
std::span<const CompiledRow> compiled_rows() {
    static const std::vector<CompiledRow> rows = compile();
    return rows;
}

std::uint32_t kaseikyo_vendor_parity(std::uint32_t vendor) {
    // 0x2002: (0x2002 ^ 0x20) & 0xFF = 0x22, and 0x22 ^ 0x02 = 0x20, whose low nibble is 0.
    const std::uint32_t x = (vendor ^ (vendor >> 8)) & 0xFF;
    return (x ^ (x >> 4)) & 0xF;
}

std::uint32_t kaseikyo_data_parity(std::uint64_t bits) {
    return static_cast<std::uint32_t>(((bits >> 16) ^ (bits >> 24) ^ (bits >> 32)) & 0xFF);
}

std::uint32_t xmp_checksum(std::uint32_t subdevice, std::uint32_t extension,
                           std::uint32_t address) {
    std::uint32_t sum = subdevice & 0xF;
    // The loop adds the four extension nibbles and the two address nibbles, stopping once the rest
    // is zero, since zero nibbles add nothing.
    for (std::uint32_t word = (extension & 0xFFFF) | (address & 0xFF) << 16; word != 0; word >>= 4)
        sum += word & 0xF;
    // A sum of 16 gives 0, not 16. S=1, E=0, A=0x11: the sum is 3, so the result is 13.
    return (16 - sum % 16) % 16;
}

std::uint32_t reversed_byte(std::uint32_t value) {
    std::uint32_t out = 0;
    for (int k = 0; k < 8; ++k)
        out |= ((value >> k) & 1U) << (7 - k);
    return out;
}

std::uint32_t directv_checksum(std::uint32_t command) {
    // The four 2-bit pairs are weighted 7, 5, 3 and 1 from the top. 0xFF gives 21+15+9+3 = 48, and
    // 48 & 0xF = 0.
    return (7 * ((command >> 6) & 3) + 5 * ((command >> 4) & 3) + 3 * ((command >> 2) & 3) +
            (command & 3)) &
           0xF;
}

std::uint32_t ortek_parity(std::uint32_t address, std::uint32_t type, std::uint32_t command) {
    const std::uint32_t bits = (address & 0xF) << 8 | (type & 3) << 6 | (command & 0x3F);
    // The 12 bits are made of 4 address bits, 2 type bits and 6 command bits.
    return std::popcount(bits) % 2 == 0 ? 1 : 0;
}

namespace {
constexpr int kKathreinCommandBits = 7;
// Where the long space may stand in the command, and the bit it stands for.
constexpr int kKathreinLongOne = 1;
constexpr int kKathreinLongZero = 3;
}  // namespace

std::optional<std::uint32_t> kathrein_bits(std::uint32_t symbols, int count) {
    std::uint32_t value = 0;
    for (int k = 0; k < count; ++k) {
        // The first pair sits in the highest two bits. Symbol 3 is always refused, and symbol 2 is
        // refused outside the two 7-bit positions.
        const std::uint32_t s = (symbols >> (2 * (count - 1 - k))) & 3U;
        std::uint32_t bit = s;
        if (s == 2 && count == kKathreinCommandBits && k == kKathreinLongOne)
            bit = 1;
        else if (s == 2 && count == kKathreinCommandBits && k == kKathreinLongZero)
            bit = 0;
        else if (s > 1)
            return std::nullopt;
        value = value << 1 | bit;
    }
    return value;
}

std::uint32_t kathrein_symbols(std::uint32_t value, int count) {
    auto bit = [&](int k) { return (value >> (count - 1 - k)) & 1U; };
    std::uint32_t symbols = 0;
    for (int k = 0; k < count; ++k) {
        std::uint32_t s = bit(k);
        // Value 0b0100000 gives the symbols 0,2,0,2,0,0,0.
        if (count == kKathreinCommandBits &&
            ((k == kKathreinLongOne && s == 1) ||
             (k == kKathreinLongZero && s == 0 && bit(k + 1) == 0)))
            s = 2;
        symbols = symbols << 2 | s;
    }
    return symbols;
}

bool read_fields(const CompiledRow& row, std::uint64_t bits, FieldValues& fields) {
    // Counts the bits already read for each field. A field's first piece replaces any earlier
    // value, and later pieces are ORed in above it, so A:4 ... A:4 puts the second nibble in bits
    // 4 to 7.
    std::array<int, kFieldCount> filled{};
    int at = 0;
    const bool msb = row.row->msb_first;
    for (int k = 0; k < row.layout.count; ++k) {
        const LayoutOp& op = row.layout.ops[static_cast<std::size_t>(k)];
        const std::uint32_t v = take(bits, at, op.width, msb);
        at += op.width;
        switch (op.kind) {
            case OpKind::Field: {
                int& f = filled[op.field];
                const std::uint32_t old = fields.has(op.field) ? fields.value[op.field] : 0;
                fields.set(op.field, f > 0 ? old | (v << f) : v);
                f += op.width;
                break;
            }
            case OpKind::Inverse:
                // This compares with the field's value at the moment the operation comes, so the
                // field must come earlier in the layout. NEC's "~A:8" after address 0x04 needs
                // 0xFB.
                if (v != (~fields.value[op.field] & mask(op.width)))
                    return false;
                break;
            case OpKind::Copy:
                if (v != (fields.value[op.field] & mask(op.width)))
                    return false;
                break;
            case OpKind::Constant:
                if (v != op.value)
                    return false;
                break;
            case OpKind::Skip:
            case OpKind::Sync:
                break;
        }
    }
    return true;
}

bool write_fields(const CompiledRow& row, const FieldValues& fields, std::uint64_t& bits,
                  Field* failed) {
    bits = 0;
    std::array<int, kFieldCount> used{};
    int at = 0;
    const bool msb = row.row->msb_first;
    // Every field the layout reads must be given and fit in the bits it has.
    std::array<int, kFieldCount> width{};
    // Adds up the widths of each field's pieces, so a split field is checked against its total
    // width.
    for (int k = 0; k < row.layout.count; ++k) {
        const LayoutOp& op = row.layout.ops[static_cast<std::size_t>(k)];
        if (op.kind == OpKind::Field)
            width[op.field] += op.width;
    }
    for (int f = 0; f < kFieldCount; ++f) {
        if (width[f] == 0)
            continue;
        const auto field = static_cast<Field>(f);
        // With "A:8", an address of 0x1FF fails and reports kAddress.
        if (!fields.has(field) || (fields.value[field] & ~mask(width[f])) != 0) {
            if (failed != nullptr)
                *failed = field;
            return false;
        }
    }
    for (int k = 0; k < row.layout.count; ++k) {
        const LayoutOp& op = row.layout.ops[static_cast<std::size_t>(k)];
        std::uint32_t v = 0;
        switch (op.kind) {
            case OpKind::Field:
                // Pieces are taken from the lowest bits up, mirroring read_fields.
                v = (fields.value[op.field] >> used[op.field]) & mask(op.width);
                used[op.field] += op.width;
                break;
            case OpKind::Inverse:
                v = ~fields.value[op.field] & mask(op.width);
                break;
            case OpKind::Copy:
                v = fields.value[op.field] & mask(op.width);
                break;
            case OpKind::Constant:
                v = op.value;
                break;
            case OpKind::Skip:
            case OpKind::Sync:
                break;
        }
        // Skip and Sync write zeros of their width.
        put(bits, at, op.width, v, msb);
        at += op.width;
    }
    return true;
}

}  // namespace lumivex::protocols
