#include "core/protocols/identify.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/protocols/aircon.h"
#include "core/protocols/specials.h"
#include "core/protocols/tolerance.h"

namespace lumivex::protocols {

namespace {

constexpr double kStartGap = 2000;  // frames are looked for after spaces this long
// A frame without a lead starts after a space longer than the data spaces
// of common frames (Thomson's and Kathrein's reach 4.6 ms).
constexpr double kLeadlessStartGap = 6000;
constexpr double kGlitchMark = 400;    // a mark this short after a frame is noise
constexpr int kOrphanRepeatAfter = 8;  // unread levels before a repeat code that make it no key

// A mark and space taken together: a stretched mark shortens its space.
bool pair_near(double sum, double nominal) {
    return std::abs(sum - nominal) <= 0.2 * nominal + 200;
}

struct Parse {
    int end = 0;  // index of the level after the frame's last mark
    double dev = 0;
    std::uint64_t bits = 0;
    int bit_count = 0;
};

// The frame ends at `end`: the capture ends there (its last level may be a
// cut-off gap), or a space at least min_gap long follows.
//
// A glitch does not cut a frame off from its gap: a short mark a few ms after
// the frame (a space no data space of a frame reaches), then the gap.
bool gap_after(std::span<const double> levels, int end, double min_gap) {
    const int n = static_cast<int>(levels.size());
    auto at = [&](int i) { return levels[static_cast<std::size_t>(i)]; };
    if (end >= n - 1 || at(end) >= min_gap)
        return true;
    return at(end) >= std::max(kStartGap, 0.5 * min_gap) && at(end + 1) <= kGlitchMark &&
           (end + 2 >= n - 1 || at(end + 2) >= min_gap);
}

bool parse_pairs(const CompiledRow& c, std::span<const double> levels, int p, Parse& out) {
    // A frame of pairs has a fixed number of levels: the gap that must follow
    // it is checked first, before any bit is read.
    if (!gap_after(levels, p + c.min_levels, c.min_gap))
        return false;
    const ProtocolRow& r = *c.row;
    const int n = static_cast<int>(levels.size());
    auto at = [&](int i) { return levels[static_cast<std::size_t>(i)]; };
    int i = p;
    double dev = 0;
    if (r.lead.mark > 0) {
        if (i + 1 >= n)
            return false;
        if (!lead_near(at(i + 1), r.lead.space, dev))
            return false;
        // A receiver may cut the lead's mark short while it settles: a frame
        // of 32 bits or more whose lead space is right is still read, where
        // a frame can start (at the capture's start or after a gap).
        double mark_dev = 0;
        if (!lead_near(at(i), r.lead.mark, mark_dev)) {
            if (r.bits < 32 || at(i) > r.lead.mark ||
                (i > 0 && levels[static_cast<std::size_t>(i - 1)] < c.min_gap))
                return false;
            mark_dev = (r.lead.mark - at(i)) / r.lead.mark;
        }
        dev = std::max(dev, mark_dev);
        i += 2;
    }
    const int symbols = r.bits / r.symbol_bits;
    const int classes = 1 << r.symbol_bits;
    bool same_mark = true;
    for (int j = 1; j < classes; ++j)
        same_mark = same_mark && r.symbols[j].mark == r.symbols[0].mark;
    const bool same_space = classes == 2 && r.symbols[0].space == r.symbols[1].space;
    std::uint64_t bits = 0;
    int bit_count = 0;
    double first_mark = r.stop_mark;
    for (int k = 0; k < symbols; ++k) {
        if (c.layout.sync_after == bit_count) {
            if (i + 1 >= n || !level_near(at(i), r.sync.mark, dev) ||
                !lead_near(at(i + 1), r.sync.space, dev))
                return false;
            i += 2;
        }
        const bool open_end = k == symbols - 1 && r.stop_mark == 0;
        if (i >= n || (!open_end && i + 1 >= n))
            return false;
        const double m = at(i);
        const double s = open_end ? 0 : at(i + 1);
        int best = 0;
        double best_err = 1e300;
        for (int j = 0; j < classes; ++j) {
            const Symbol& y = r.symbols[j];
            double err;
            if (open_end)
                err = std::abs(m - y.mark);
            else if (same_mark || same_space)
                err = std::abs(m + s - y.mark - y.space);
            else
                err = std::abs(m - y.mark) / y.mark + std::abs(s - y.space) / y.space;
            if (err < best_err) {
                best_err = err;
                best = j;
            }
        }
        const Symbol& y = r.symbols[best];
        // Pulse distance is read from whole pairs: some senders use wider
        // marks with shorter spaces (RECS80 at 500 us instead of 158 us).
        const bool by_pair = same_mark && !open_end;
        if (!level_near(m, y.mark, dev) && !(by_pair && m < 0.25 * (y.mark + y.space)))
            return false;
        if (k == 0)
            first_mark = m;
        if (!open_end) {
            if (!level_near(s, y.space, dev) && !by_pair)
                return false;
            if ((same_mark || same_space) && !pair_near(m + s, y.mark + y.space))
                return false;
        }
        for (int b = 0; b < r.symbol_bits; ++b)  // most significant bit of the symbol first
            bits |= static_cast<std::uint64_t>((best >> (r.symbol_bits - 1 - b)) & 1)
                    << (bit_count + b);
        bit_count += r.symbol_bits;
        i += 2;
    }
    int end;
    if (r.stop_mark > 0) {
        if (i >= n || (!level_near(at(i), r.stop_mark, dev) &&
                       std::abs(at(i) - first_mark) > 0.35 * first_mark))
            return false;
        end = i + 1;
    } else {
        end = i - 1;
    }
    if (!gap_after(levels, end, c.min_gap))
        return false;
    out = Parse{end, dev, bits, bit_count};
    return true;
}

// Whether a frame's first bit begins with a space: a 1 of RC5's polarity or a
// 0 of the other (a constant first bit tells which; else RC5's start bit).
bool first_half_is_space(const CompiledRow& c) {
    const ProtocolRow& r = *c.row;
    const LayoutOp& first = c.layout.ops[0];
    const bool one = first.kind != OpKind::Constant ||
                     ((first.value >> (r.msb_first ? first.width - 1 : 0)) & 1U) != 0;
    return one == (r.coding == Coding::BiPhase);
}

// `absorbed`: 1 when the lead's space holds the first bit's first half (two
// halves when the first bit is the long one).
bool parse_biphase_from(const CompiledRow& c, std::span<const double> levels, int p, int absorbed,
                        Parse& out) {
    const ProtocolRow& r = *c.row;
    const int n = static_cast<int>(levels.size());
    auto at = [&](int i) { return levels[static_cast<std::size_t>(i)]; };
    const double u = r.unit;
    const int max_units = r.long_bit >= 0 ? 3 : 2;
    const int need = 2 * r.bits + (r.long_bit >= 0 ? 2 : 0);
    std::array<std::uint8_t, 160> halves;  // written before read, up to `count`
    int count = 0;
    double dev = 0;
    int i = p;
    if (r.lead.mark > 0) {
        const int lead_halves = absorbed * (r.long_bit == 0 ? 2 : 1);
        if (i + 1 >= n || !lead_near(at(i), r.lead.mark, dev) ||
            !lead_near(at(i + 1), r.lead.space + lead_halves * u, dev))
            return false;
        for (int k = 0; k < lead_halves; ++k)
            halves[static_cast<std::size_t>(count++)] = 0;
        i += 2;
    } else if (first_half_is_space(c)) {
        // The first half is a space before the capture.
        halves[static_cast<std::size_t>(count++)] = 0;
    }
    // Marks stretched by the receiver: in a bi-phase frame marks and spaces
    // take the same time (but for the row's own bias), so their difference
    // per level is the stretch.
    double mark_sum = 0, space_sum = 0;
    int levels_seen = 0;
    for (int j = i; j < n && j < i + need; ++j) {
        const double x = at(j);
        const bool mark = (j - p) % 2 == 0;
        if (x > (max_units + 0.5) * u + (mark ? 2 * r.mark_bias : 0))
            break;
        (mark ? mark_sum : space_sum) += x;
        ++levels_seen;
    }
    double stretch = levels_seen > 3 ? (mark_sum - space_sum) / levels_seen : 0;
    stretch = std::clamp(stretch, r.mark_bias - 0.35 * u, r.mark_bias + 0.35 * u);

    int j = i;
    bool ended_in_gap = false;
    while (count < need) {
        if (j >= n)
            break;
        const bool mark = (j - p) % 2 == 0;
        const double x = at(j);
        const double adjusted = mark ? x - stretch : x + stretch;
        if (!mark && adjusted > (max_units + 0.5) * u) {
            if (x < c.min_gap)
                return false;
            ended_in_gap = true;
            break;
        }
        const int k = static_cast<int>(adjusted / u + 0.5);
        if (adjusted < 0.5 * u || k > max_units || std::abs(adjusted - k * u) > 0.42 * u)
            return false;
        const double nominal = k * u + (mark ? r.mark_bias : -r.mark_bias);
        dev = std::max(dev, std::abs(x - nominal) / nominal);
        if (count + k > need)
            return false;
        for (int q = 0; q < k; ++q)
            halves[static_cast<std::size_t>(count++)] = mark ? 1 : 0;
        ++j;
    }
    int end;
    if (count == need) {
        if (halves[static_cast<std::size_t>(need - 1)] == 1) {
            end = j;
            if (!gap_after(levels, end, c.min_gap))
                return false;
        } else {
            end = j - 1;  // the last space level, which must end the signal
            if (j < n)
                return false;
        }
    } else if (count == need - 1 && (ended_in_gap || j >= n)) {
        halves[static_cast<std::size_t>(count++)] = 0;  // the last half: space, in the gap
        end = j;
    } else {
        return false;
    }
    // Halves to bits.
    const bool one_is_mark_first = r.coding == Coding::BiPhaseInverted;
    std::uint64_t bits = 0;
    int h = 0;
    for (int b = 0; b < r.bits; ++b) {
        const int len = b == r.long_bit ? 2 : 1;
        const std::uint8_t first = halves[static_cast<std::size_t>(h)];
        const std::uint8_t second = halves[static_cast<std::size_t>(h + len)];
        if (first == second)
            return false;
        if (len == 2 && (halves[static_cast<std::size_t>(h + 1)] != first ||
                         halves[static_cast<std::size_t>(h + 3)] != second))
            return false;
        const int bit = one_is_mark_first ? first : second;
        bits |= static_cast<std::uint64_t>(bit) << b;
        h += 2 * len;
    }
    out = Parse{end, dev, bits, r.bits};
    return true;
}

bool parse_biphase(const CompiledRow& c, std::span<const double> levels, int p, Parse& out) {
    const ProtocolRow& r = *c.row;
    if (r.lead.mark == 0)
        return parse_biphase_from(c, levels, p, 0, out);
    // A constant first bit tells whether its first half (a space) lengthens
    // the lead's space; otherwise the nearer reading is tried first.
    const LayoutOp& first = c.layout.ops[0];
    if (first.kind == OpKind::Constant) {
        const bool one = ((first.value >> (r.msb_first ? first.width - 1 : 0)) & 1U) != 0;
        return parse_biphase_from(c, levels, p,
                                  one == (r.coding == Coding::BiPhaseInverted) ? 0 : 1, out);
    }
    if (static_cast<std::size_t>(p + 1) >= levels.size())
        return false;
    const int nearer =
        levels[static_cast<std::size_t>(p + 1)] > r.lead.space + 0.5 * r.unit ? 1 : 0;
    return parse_biphase_from(c, levels, p, nearer, out) ||
           parse_biphase_from(c, levels, p, 1 - nearer, out);
}

// Grundig16-30: after the lead (mark, space, mark) each two bits take six
// units, space first: -4,2 | -3,1,-1,1 | -2,1,-2,1 | -1,1,-3,1.
bool parse_grundig16(const CompiledRow& c, std::span<const double> levels, int p, Parse& out) {
    const ProtocolRow& r = *c.row;
    const int n = static_cast<int>(levels.size());
    auto at = [&](int i) { return levels[static_cast<std::size_t>(i)]; };
    const double u = r.unit;
    double dev = 0;
    if (p + 2 >= n || !lead_near(at(p), r.lead.mark, dev) ||
        !lead_near(at(p + 1), r.lead.space, dev) || !lead_near(at(p + 2), 1346, dev))
        return false;
    auto units = [&](int i, int& k) {
        if (i >= n)
            return false;
        const double x = at(i);
        k = static_cast<int>(std::lround(x / u));
        if (k < 1 || k > 4 || std::abs(x - k * u) > 0.3 * u + 150)
            return false;
        dev = std::max(dev, std::abs(x - k * u) / (k * u));
        return true;
    };
    int i = p + 3;
    std::uint64_t bits = 0;
    for (int b = 0; b < r.bits; b += 2) {
        int s1 = 0, m1 = 0;
        if (!units(i, s1) || !units(i + 1, m1))
            return false;
        int symbol;
        if (m1 == 2 && s1 == 4) {
            symbol = 0;
            i += 2;
        } else {
            int s2 = 0, m2 = 0;
            if (m1 != 1 || s1 > 3 || !units(i + 2, s2) || !units(i + 3, m2) || m2 != 1 ||
                s1 + s2 != 4)
                return false;
            symbol = 4 - s1;
            i += 4;
        }
        bits |= static_cast<std::uint64_t>((symbol >> 1) & 1) << b;
        bits |= static_cast<std::uint64_t>(symbol & 1) << (b + 1);
    }
    if (!gap_after(levels, i, c.min_gap))
        return false;
    out = Parse{i, dev, bits, r.bits};
    return true;
}

// Bang & Olufsen: two lead pairs and a start space of five units, then one
// mark per bit whose space says 0 (1 unit), the bit before again (2) or 1
// (3); a space of 4 units before the last mark ends the frame.
bool parse_bang_olufsen(const CompiledRow& c, std::span<const double> levels, int p, Parse& out) {
    const ProtocolRow& r = *c.row;
    const int n = static_cast<int>(levels.size());
    auto at = [&](int i) { return levels[static_cast<std::size_t>(i)]; };
    double dev = 0;
    auto mark_ok = [&](int i) { return i < n && at(i) < 600; };
    // The unit as this sender's clock makes it: the first lead space.
    const double u = p + 1 < n ? at(p + 1) : 0;
    if (std::abs(u - r.unit) > 0.12 * r.unit)
        return false;
    auto space_units = [&](int i) {
        if (i >= n)
            return -1;
        const double x = at(i);
        const int k = static_cast<int>(std::lround(x / u));
        if (k < 1 || std::abs(x - k * u) > 0.15 * k * u)
            return -1;
        dev = std::max(dev, std::abs(x - k * u) / (k * u));
        return k;
    };
    if (!mark_ok(p) || space_units(p + 1) != 1 || !mark_ok(p + 2) || space_units(p + 3) != 1 ||
        !mark_ok(p + 4) || space_units(p + 5) != 5)
        return false;
    int i = p + 6;
    std::uint64_t bits = 0;
    int count = 0;
    int previous = 0;  // a frame may start with "the bit before again": a 0
    while (true) {
        if (!mark_ok(i))
            return false;
        const int k = space_units(i + 1);
        if (k == 4)
            break;
        if (k < 1 || k > 3 || count >= r.bits)
            return false;
        const int bit = k == 1 ? 0 : k == 3 ? 1 : previous;
        bits |= static_cast<std::uint64_t>(bit) << count;
        previous = bit;
        ++count;
        i += 2;
    }
    i += 2;
    if (count != r.bits || !mark_ok(i) || !gap_after(levels, i + 1, c.min_gap))
        return false;
    out = Parse{i + 1, dev, bits, count};
    return true;
}

// Serial: the lead, then one unit per bit (a mark for 1, a space for 0,
// levels of equal bits run together) and a stop mark, which takes in the
// marks of trailing 1-bits.
bool parse_serial(const CompiledRow& c, std::span<const double> levels, int p, Parse& out) {
    const ProtocolRow& r = *c.row;
    const int n = static_cast<int>(levels.size());
    auto at = [&](int i) { return levels[static_cast<std::size_t>(i)]; };
    double dev = 0;
    if (p + 1 >= n || !lead_near(at(p), r.lead.mark, dev) ||
        !lead_near(at(p + 1), r.lead.space, dev))
        return false;
    // The unit as this sender's clock makes it: the lead's length in units.
    const double u = std::clamp((at(p) + at(p + 1)) * r.unit / (r.lead.mark + r.lead.space),
                                0.85 * r.unit, 1.15 * r.unit);
    const int stop_units = static_cast<int>(std::lround(r.stop_mark / u));
    std::uint64_t bits = 0;
    int count = 0;
    for (int i = p + 2; i < n; ++i) {
        const double x = at(i);
        const int k = static_cast<int>(std::lround(x / u));
        if (k < 1 || std::abs(x - k * u) > 0.3 * u + 100)
            return false;
        dev = std::max(dev, std::abs(x - k * u) / (k * u));
        const bool mark = (i - p) % 2 == 0;
        if (mark && count + k == r.bits + stop_units) {  // the last 1-bits and the stop
            for (; count < r.bits; ++count)
                bits |= std::uint64_t{1} << count;
            if (!gap_after(levels, i + 1, c.min_gap))
                return false;
            out = Parse{i + 1, dev, bits, count};
            return true;
        }
        if (count + k > r.bits)
            return false;
        for (int q = 0; q < k; ++q, ++count)
            bits |= static_cast<std::uint64_t>(mark ? 1 : 0) << count;
    }
    return false;
}

bool parse_row(const CompiledRow& c, std::span<const double> levels, int p, Parse& out) {
    switch (c.row->coding) {
        case Coding::Pairs:
            return parse_pairs(c, levels, p, out);
        case Coding::BiPhase:
        case Coding::BiPhaseInverted:
            return parse_biphase(c, levels, p, out);
        case Coding::Grundig16:
            return parse_grundig16(c, levels, p, out);
        case Coding::BangOlufsen:
            return parse_bang_olufsen(c, levels, p, out);
        case Coding::Serial:
            return parse_serial(c, levels, p, out);
    }
    return false;
}

std::string_view family_of(const ProtocolRow& row) {
    return row.family.empty() ? row.name : row.family;
}

// Air conditioners send long pulse-distance frames of their own: a lead,
// then marks of one length and spaces of two, one bit a pair, least
// significant bit of each byte first. Such a frame that no row names is
// answered by its bits and bytes.
constexpr std::string_view kPulseDistance = "PulseDistance";
constexpr int kPulseDistanceMinBits = 56;  // above Kaseikyo and Samsung48 with a broken check
constexpr double kPulseDistanceMaxBitSpace = 2800;  // a longer space ends the frame

bool read_pulse_distance(std::span<const double> levels, int p, IdentifiedFrame& frame) {
    const int n = static_cast<int>(levels.size());
    auto at = [&](int i) { return levels[static_cast<std::size_t>(i)]; };
    if (p + 2 * kPulseDistanceMinBits + 2 >= n || at(p) < 2500 || at(p + 1) < 1200)
        return false;
    const double mark = at(p + 2);
    if (mark < 150 || mark > 1200 || 2 * mark > at(p + 1))
        return false;
    auto mark_ok = [&](double m) { return std::abs(m - mark) <= 0.4 * mark + 100; };
    double low = 1e300, high = 0, mark_dev = 0;
    int i = p + 2;
    for (; i + 1 < n && at(i + 1) < kPulseDistanceMaxBitSpace; i += 2) {
        if (!mark_ok(at(i)))
            return false;
        low = std::min(low, at(i + 1));
        high = std::max(high, at(i + 1));
        mark_dev = std::max(mark_dev, std::abs(at(i) - mark) / mark);
    }
    const int count = (i - p - 2) / 2;
    if (count < kPulseDistanceMinBits || i >= n || !mark_ok(at(i)) || high < 1.6 * low)
        return false;
    // Two kinds of space and nothing between them.
    const double threshold = (low + high) / 2;
    frame = IdentifiedFrame{};
    frame.bytes.assign(static_cast<std::size_t>((count + 7) / 8), 0);
    for (int b = 0; b < count; ++b) {
        const double space = at(p + 3 + 2 * b);
        if (space > 1.3 * low && space < 0.77 * high)
            return false;
        if (space > threshold) {
            frame.bytes[static_cast<std::size_t>(b / 8)] |=
                static_cast<std::uint8_t>(1U << (b % 8));
            if (b < 64)
                frame.raw |= std::uint64_t{1} << b;
        }
    }
    frame.protocol = kPulseDistance;
    frame.first_level = p;
    frame.level_count = i + 1 - p;
    frame.bits = count;
    frame.deviation_percent = mark_dev * 100;
    return true;
}

// An air conditioner's frame as found: its bytes, its state when its checks
// pass, a repeat when the frame before sent the same bytes.
void add_aircon_frame(const AcFrame& ac, std::vector<IdentifiedFrame>& frames) {
    IdentifiedFrame frame;
    frame.protocol = ac.row->name;
    frame.first_level = ac.first_level;
    frame.level_count = ac.level_count;
    frame.deviation_percent = ac.deviation * 100;
    frame.bytes = ac.bytes;
    frame.bits = static_cast<int>(ac.bytes.size()) * 8;
    for (int b = 0; b < frame.bits && b < 64; ++b) {
        const int k = b % 8;
        const unsigned bit =
            ac.bytes[static_cast<std::size_t>(b / 8)] >> (ac.row->msb_first ? 7 - k : k);
        frame.raw |= static_cast<std::uint64_t>(bit & 1U) << b;
    }
    frame.checksum_wrong = !ac.checksum_ok;
    frame.also = ac.also;
    if (ac.checksum_ok)
        frame.state = decode_state(*ac.row, ac.bytes);
    // A frame that is another protocol's as well gives only the values both
    // read alike (and those of keys the other has none of): any other would
    // be a guess of which one sent it.
    for (const std::string_view name : ac.also) {
        const AcRow* other = aircon_row(name);
        if (other == nullptr)
            continue;
        std::vector<std::uint8_t> theirs_bytes = ac.bytes;
        if (other->msb_first != ac.row->msb_first)
            for (std::uint8_t& b : theirs_bytes)
                b = static_cast<std::uint8_t>(reversed_byte(b));
        const AcState theirs = decode_state(*other, theirs_bytes);
        std::erase_if(frame.state, [&theirs, other](const AcValue& v) {
            const bool they_have_it =
                std::any_of(other->fields.begin(), other->fields.end(),
                            [&v](const AcField& f) { return f.key == v.key; });
            return they_have_it &&
                   std::none_of(theirs.begin(), theirs.end(), [&v](const AcValue& w) {
                       return w.key == v.key && (v.kind == AcKind::Choice ? w.choice == v.choice
                                                                          : w.number == v.number);
                   });
        });
    }
    frame.repeat = !frames.empty() && frames.back().protocol == frame.protocol &&
                   frames.back().bytes == frame.bytes;
    frames.push_back(std::move(frame));
}

// Pioneer sends NEC frames with an 8.5 ms lead, 25 ms apart, and many keys
// as two frames (a prefix, then the key). NEC frames that follow each other
// that closely are Pioneer's; frames before the first different one are the prefix.
void name_pioneer(std::span<const double> levels, std::vector<IdentifiedFrame>& frames) {
    constexpr double kPioneerLeadBelow = 8800;
    constexpr double kPioneerGapBelow = 36000;
    if (frames.size() < 2 || frames[0].protocol != "NEC" ||
        (frames[1].protocol != "NEC" && frames[1].protocol != "NECext"))
        return;
    const auto gap_index = static_cast<std::size_t>(frames[0].first_level + frames[0].level_count);
    if (levels[static_cast<std::size_t>(frames[0].first_level)] >= kPioneerLeadBelow ||
        gap_index >= levels.size() || levels[gap_index] >= kPioneerGapBelow)
        return;
    for (IdentifiedFrame& f : frames)
        if (f.protocol == "NEC")
            f.protocol = "Pioneer";
    // The prefix may be sent more than once before the key.
    std::size_t key = 1;
    while (key < frames.size() && frames[key].bits > 0 &&
           frames[key].fields.value == frames[0].fields.value)
        ++key;
    if (key < frames.size() && frames[key].bits > 0)
        for (std::size_t k = 0; k < key; ++k)
            frames[k].preamble = true;
}

}  // namespace

std::string bytes_text(const IdentifiedFrame& frame) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : frame.bytes) {
        if (!text.empty())
            text.push_back(' ');
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

const IdentifiedFrame* Identification::key_frame() const {
    for (const IdentifiedFrame& f : frames)
        if (!f.preamble)
            return &f;
    return nullptr;
}

bool is_protocol_name(std::string_view name) {
    for (const ProtocolRow& row : protocol_rows())
        if (row.name == name)
            return true;
    return special_named(name) != Special::None || name == "Pioneer" || name == kPulseDistance ||
           aircon_row(name) != nullptr;
}

namespace {

// The quick refusals of every row, packed together: the loop over the rows
// at each place a frame may start reads these first.
constexpr std::size_t kWords = (kMaxProtocolRows + 63) / 64;

struct Gate {
    double first_min, first_max, pair_min, pair_max;
    double start_gap;  // the space that must come before the frame (0: none)
    int min_levels;
};

std::vector<Gate> make_gates(std::span<const CompiledRow> rows) {
    std::vector<Gate> gates;
    for (const CompiledRow& c : rows) {
        // A frame without a lead of its own (none, or a mark no longer than
        // a data level) starts only where one can: at the start of the
        // capture or after a gap its own frames leave, never after a data
        // space of a longer frame.
        const double start_gap =
            c.row->lead.mark < kStartGap ? std::max(c.min_gap, kLeadlessStartGap) : 0;
        gates.push_back(
            Gate{c.first_min, c.first_max, c.pair_min, c.pair_max, start_gap, c.min_levels});
    }
    return gates;
}

// The rows whose first-level window holds a duration, by steps of the
// duration: at each place only those rows are looked at (in table order).
class RowsByFirstLevel {
  public:
    explicit RowsByFirstLevel(const std::vector<Gate>& gates) {
        for (std::size_t b = 0; b < kSteps; ++b) {
            const double low = static_cast<double>(b) * kStep;
            const double high = b + 1 == kSteps ? 1e300 : low + kStep;
            for (std::size_t k = 0; k < gates.size(); ++k)
                if (gates[k].first_min < high && gates[k].first_max >= low)
                    masks_[b][k / 64] |= std::uint64_t{1} << (k % 64);
        }
    }
    const std::array<std::uint64_t, kWords>& rows_for(double first) const {
        const double step = first / kStep;
        return masks_[step >= kSteps - 1 ? kSteps - 1
                                         : static_cast<std::size_t>(std::max(step, 0.0))];
    }

  private:
    static constexpr double kStep = 50;
    static constexpr std::size_t kSteps = 400;  // up to 20 ms, then one step for the rest
    std::array<std::array<std::uint64_t, kWords>, kSteps> masks_{};
};

// Rows of one timing read the same bits: each timing's reading at the
// current place, kept across calls and told apart by the call and the
// place, so nothing needs clearing per capture.
struct GroupResult {
    std::uint64_t call = 0;  // 0: none yet
    int position = -1;
    bool ok = false;
    Parse parse;
};

}  // namespace

Identification identify(std::span<const double> levels) {
    Identification result;
    const int n = static_cast<int>(levels.size());
    const auto rows = compiled_rows();
    static const std::vector<Gate> gates = make_gates(rows);
    static const RowsByFirstLevel rows_by_first(gates);
    thread_local std::array<GroupResult, kMaxProtocolRows> groups{};
    thread_local std::uint64_t calls = 0;
    const std::uint64_t call = ++calls;
    std::string_view last_family;
    bool any_weak = false;  // a frame of a weak row or PulseDistance was found
    bool any_strong = false;
    int p = 0;
    while (p < n) {
        if (p > 0 && levels[static_cast<std::size_t>(p - 1)] < kStartGap) {
            p += 2;
            continue;
        }
        // An air conditioner's frame whose checks pass is taken at once; one
        // whose checks fail only where no row names the levels.
        const std::optional<AcFrame> aircon = read_aircon_frame(levels, p);
        if (aircon && aircon->checksum_ok) {
            add_aircon_frame(*aircon, result.frames);
            any_strong = true;
            last_family = aircon->row->name;
            p = aircon->first_level + aircon->level_count + 1;
            continue;
        }
        IdentifiedFrame best;
        const ProtocolRow* best_row = nullptr;
        int best_end = -1;
        double best_dev = 0;
        const double first = levels[static_cast<std::size_t>(p)];
        const double pair = p + 1 < n ? first + levels[static_cast<std::size_t>(p + 1)] : first;
        const double before = p > 0 ? levels[static_cast<std::size_t>(p - 1)] : 1e300;
        const auto& candidates = rows_by_first.rows_for(first);
        for (std::size_t k = 0; k < gates.size(); ++k) {
            if (((candidates[k / 64] >> (k % 64)) & 1U) == 0) {
                // Skip to the next row of the window.
                const std::uint64_t rest = candidates[k / 64] >> (k % 64);
                k = rest == 0 ? (k / 64 + 1) * 64 - 1 : k + std::countr_zero(rest) - 1;
                continue;
            }
            const Gate& g = gates[k];
            if (n - p < g.min_levels || first < g.first_min || first > g.first_max ||
                pair < g.pair_min || pair > g.pair_max || before < g.start_gap)
                continue;
            const CompiledRow& c = rows[k];
            const ProtocolRow& row = *c.row;
            if (row.follows_only && family_of(row) != last_family)
                continue;
            // Rows of one timing read the same bits: read them once here.
            GroupResult& group = groups[static_cast<std::size_t>(c.timing_group)];
            if (group.call != call || group.position != p) {
                group.call = call;
                group.position = p;
                group.ok = parse_row(c, levels, p, group.parse);
            }
            const Parse& parse = group.parse;
            const bool ok = group.ok;
            if (!ok || parse.end < best_end || (parse.end == best_end && parse.dev >= best_dev))
                continue;
            IdentifiedFrame frame;
            frame.protocol = row.name;
            frame.first_level = p;
            frame.level_count = parse.end - p;
            frame.deviation_percent = parse.dev * 100;
            frame.bits = parse.bit_count;
            frame.raw = parse.bits;
            frame.preamble = row.preamble;
            if (!read_fields(c, parse.bits, frame.fields) ||
                !special_steps(row.special).finish(row, frame, result.frames))
                continue;
            if (row.follows_only)
                frame.repeat = true;
            best = frame;
            best_row = &row;
            best_end = parse.end;
            best_dev = parse.dev;
        }
        if (best_row == nullptr) {
            if (aircon) {
                add_aircon_frame(*aircon, result.frames);
                any_strong = true;
                last_family = aircon->row->name;
                p = aircon->first_level + aircon->level_count + 1;
            } else if (read_pulse_distance(levels, p, best)) {
                any_weak = true;
                result.frames.push_back(best);
                last_family = kPulseDistance;
                p += best.level_count + 1;
            } else {
                p += 2;
            }
            continue;
        }
        if (!best.repeat && !best.preamble && !result.frames.empty()) {
            const IdentifiedFrame& prev = result.frames.back();
            best.repeat = prev.protocol == best.protocol &&
                          prev.fields.value == best.fields.value &&
                          prev.fields.present == best.fields.present;
        }
        if (const auto join = special_steps(best_row->special).join)
            join(best, result.frames);
        last_family = family_of(*best_row);
        (best_row->weak ? any_weak : any_strong) = true;
        result.frames.push_back(best);
        p = best_end + 1;
    }
    // Frames of weak rows and unnamed frames are the answer only alone.
    if (any_weak && any_strong)
        std::erase_if(result.frames, [](const IdentifiedFrame& f) {
            if (f.protocol == kPulseDistance)
                return true;
            for (const ProtocolRow& row : protocol_rows())
                if (row.name == f.protocol)
                    return row.weak;
            return false;
        });
    // A repeat code after levels no row reads names nothing: the key's own
    // frame was those levels, of another protocol.
    const auto orphan_repeat = [](const IdentifiedFrame& f) {
        return f.repeat && f.bits == 0 && f.fields.present == 0;
    };
    if (!result.frames.empty() && orphan_repeat(result.frames.front()) &&
        result.frames.front().first_level >= kOrphanRepeatAfter)
        std::erase_if(result.frames, orphan_repeat);
    name_pioneer(levels, result.frames);
    return result;
}

}  // namespace lumivex::protocols
