/*
 * Builds the main window's decoded text per ready channel and proposes a decoding coefficient K.
 * channel_code_lines runs decode_code on a channel's stored levels and frames the result with the
 * bit and hex headers; decoded_memo_lines repeats this for each ready channel.
 * propose_channel_coefficient identifies each ready channel's frames and lets each pulse-distance
 * channel record, through take_named or take_unnamed, the K values it accepts and its low/high
 * ratios. It then intersects the accepted sets and, through best_of, picks the shared K whose
 * threshold is farthest from all pooled ratios.
 */
#include "core/decoding/channel_decoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "core/capture/level_line.h"
#include "core/protocols/coefficient.h"
#include "core/protocols/identify.h"
#include "core/protocols/protocol_table.h"
#include "core/words/signal_texts.h"

namespace lumivex {

// Only spaces and tabs are trimmed; whatever remains goes to parse_whole_number unchanged.
std::optional<int> parse_coefficient(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::int32_t value = 0;
    if (!parse_whole_number(text, value))
        return std::nullopt;
    return value;
}

CodeLines channel_code_lines(const ChannelStore& store, int ch, int coefficient,
                             Language language) {
    const Channel& channel = store.channel(ch);
    // A pair count of 0 or 1 decodes no pairs, which leaves only the two headers in the lines.
    const int pairs = channel.pair_count >= 2 ? channel.pair_count - 1 : 0;
    const CodeDecoding code =
        decode_code(std::span<const double>(channel.wave_levels), pairs, coefficient);
    return code_lines(code, bit_line_header(ch, language), hex_line_header(language));
}

std::vector<std::string> decoded_memo_lines(const ChannelStore& store, int coefficient,
                                            Language language) {
    std::vector<std::string> lines;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        // Channels whose channel_ready is anything but 1 add no lines at all, not even the empty
        // separator.
        if (store.channel(ch).channel_ready != 1)
            continue;
        CodeLines code = channel_code_lines(store, ch, coefficient, language);
        lines.emplace_back();
        lines.push_back(std::move(code.bit_line));
        lines.push_back(std::move(code.hex_line));
    }
    return lines;
}

namespace {

using protocols::ProtocolRow;

// One slot for each K from 0 to the highest, so a K indexes the array directly.
constexpr int kCoefficientCount = kCoefficientHighest + 1;
using Accepted = std::array<bool, kCoefficientCount>;  // by K, 0 unused

// Marks of one length, two lengths of space: the one bit a pair.
bool is_pulse_distance(const ProtocolRow& row) {
    return row.coding == protocols::Coding::Pairs && row.symbol_bits == 1 &&
           row.symbols[0].mark == row.symbols[1].mark &&
           row.symbols[0].space != row.symbols[1].space && row.sync.mark == 0;
}

// The row a frame of this name was read with, when it is a pulse-distance row.
const ProtocolRow* pulse_distance_row(std::string_view name) {
    for (const ProtocolRow& row : protocols::protocol_rows()) {
        // The first row with this name and a bit count decides; a later row of the same name is
        // never looked at, even when this one is not pulse distance.
        if (row.name == name && row.bits > 0)
            return is_pulse_distance(row) ? &row : nullptr;
    }
    return nullptr;
}

double threshold_of(int k) {
    // The decoder reads a pair as 1 when trunc(10 q) > K, that is 10 q >= K + 1, so (K + 1) / 10
    // is the smallest ratio read as 1; K 14 gives 1.5.
    return (k + 1) / 10.0;
}

// The distance (log scale) from K's threshold to the nearest ratio.
double margin(int k, const std::vector<double>& ratios) {
    // With no ratios the margin stays infinite, so every accepted K ties.
    double nearest = std::numeric_limits<double>::infinity();
    for (const double q : ratios)
        nearest = std::min(nearest, std::abs(std::log(q / threshold_of(k))));
    return nearest;
}

// The accepted K farthest from every ratio.
std::optional<int> best_of(const Accepted& accepted, const std::vector<double>& ratios) {
    std::optional<int> best;
    double best_margin = -1;
    for (int k = kCoefficientLowest; k <= kCoefficientHighest; ++k) {
        if (!accepted[static_cast<std::size_t>(k)])
            continue;
        const double m = margin(k, ratios);
        // Strictly greater keeps the lowest K among equal margins; when nothing is accepted the
        // result stays empty.
        if (m > best_margin) {
            best_margin = m;
            best = k;
        }
    }
    return best;
}

// What one channel contributes: the K values it accepts, indexed by K, and the low/high ratios of
// the pairs it checked.
struct Taking {
    int channel = 0;
    Accepted accepted{};
    std::vector<double> ratios;
};

// A channel with named pulse-distance frames: the K that decode each of
// their bits as the protocol reads it. The decoder's pair j is the pair at
// level 2j; pair 0 is the lead code and never decoded.
bool take_named(std::span<const double> levels, int pairs,
                const std::vector<const protocols::IdentifiedFrame*>& frames, Taking& taking) {
    struct Check {
        std::size_t pair;
        int bit;
    };
    std::vector<Check> checks;
    for (const protocols::IdentifiedFrame* frame : frames) {
        const ProtocolRow* row = pulse_distance_row(frame->protocol);
        // A frame no row describes (the generic PulseDistance decoding) is taken as having a lead
        // and the long space as 1, and its bits come from its bytes, least significant bit first.
        // A described frame gives its bits from raw, only the first 64.
        const bool has_lead = row == nullptr || row->lead.mark > 0;
        // A protocol whose 1 has the shorter space is checked with each bit inverted, since the
        // decoder's 1 always means the larger low/high ratio.
        const bool one_is_long = row == nullptr || row->symbols[1].space > row->symbols[0].space;
        for (int b = 0; b < frame->bits; ++b) {
            int bit = 0;
            if (row == nullptr)
                bit = (frame->bytes[static_cast<std::size_t>(b / 8)] >> (b % 8)) & 1;
            else if (b < 64)
                bit = static_cast<int>((frame->raw >> b) & 1U);
            else
                break;
            // Example: a frame starting at level 68 with a lead code has its lead at pair 34, so
            // its bit 0 is checked at pair 35, which is decoded bit 34; pair 0 and pairs past the
            // count are skipped.
            const int pair = frame->first_level / 2 + (has_lead ? 1 : 0) + b;
            if (pair >= 1 && pair < pairs)
                checks.push_back({static_cast<std::size_t>(pair), one_is_long ? bit : 1 - bit});
        }
    }
    // Where the decoder stops (a ratio beyond 6) does not depend on K: bits
    // of frames after that point are never shown.
    const std::size_t decoded = decode_code(levels, pairs, kCoefficientLowest).bits.size();
    // Pair p is decoded bit p - 1; pairs at or beyond the decoded count have no bit to compare.
    std::erase_if(checks, [decoded](const Check& check) { return check.pair - 1 >= decoded; });
    // A channel whose frames leave no bit to check does not take part.
    if (checks.empty())
        return false;
    for (const Check& check : checks) {
        const double high = levels[2 * check.pair];
        const double low = levels[2 * check.pair + 1];
        // Only pairs with both levels positive give a ratio, so the logarithm in margin stays
        // defined.
        if (high > 0 && low > 0)
            taking.ratios.push_back(low / high);
    }
    // Every K in range is decoded in full; a single checked bit that decodes differently from the
    // frame's bit rejects that K.
    for (int k = kCoefficientLowest; k <= kCoefficientHighest; ++k) {
        const CodeDecoding code = decode_code(levels, pairs, k);
        bool right = true;
        for (const Check& check : checks) {
            if (code.bits[check.pair - 1] != check.bit) {
                right = false;
                break;
            }
        }
        taking.accepted[static_cast<std::size_t>(k)] = right;
    }
    return true;
}

// A channel no protocol names: pulse distance when its bit marks are of one
// length (within a factor of 1.6) and its ratios fall in two kinds; the K
// whose threshold lies in the widest gap between them.
bool take_unnamed(std::span<const double> levels, int pairs, Taking& taking) {
    constexpr double kMarkSpread = 1.6;
    constexpr std::size_t kFewestBits = 8;
    double shortest = std::numeric_limits<double>::infinity();
    double longest = 0;
    // Collects ratios from pair 1 on until a level is not positive, the ratio code ends the code,
    // or the pairs or levels run out.
    for (std::size_t j = 1; static_cast<int>(j) < pairs && 2 * j + 1 < levels.size(); ++j) {
        const double high = levels[2 * j];
        const double low = levels[2 * j + 1];
        if (!(high > 0) || !(low > 0) || ratio_code(high, low) > kEndAbove)
            break;
        shortest = std::min(shortest, high);
        longest = std::max(longest, high);
        taking.ratios.push_back(low / high);
    }
    // Fewer than 8 bits, or a longest mark more than 1.6 times the shortest, leaves the channel
    // out.
    if (taking.ratios.size() < kFewestBits || longest > kMarkSpread * shortest)
        return false;
    // The levels passed on cover the lead pair, every collected pair and one more level, given to
    // propose_coefficient as a single channel.
    const std::span<const double> one[] = {levels.first(
        std::min(levels.size(), static_cast<std::size_t>(2 * (taking.ratios.size() + 1) + 1)))};
    const std::optional<int> best = propose_coefficient(one);
    if (!best)
        return false;
    // The K whose thresholds fall between the same two ratios as the best one.
    std::vector<double> sorted = taking.ratios;
    std::sort(sorted.begin(), sorted.end());
    // gap_of counts the ratios below K's threshold, so two K share a gap only when no ratio lies
    // between their thresholds. Example: with ratios 1, 1, 3, 3, K 14 (1.5) and K 19 (2.0) both
    // give 2, while K 9 (1.0) gives 0.
    const auto gap_of = [&sorted](int k) {
        return std::lower_bound(sorted.begin(), sorted.end(), threshold_of(k)) - sorted.begin();
    };
    for (int k = kCoefficientLowest; k <= kCoefficientHighest; ++k)
        taking.accepted[static_cast<std::size_t>(k)] = gap_of(k) == gap_of(*best);
    return true;
}

}  // namespace

CoefficientProposal propose_channel_coefficient(const ChannelStore& store) {
    std::vector<Taking> takings;
    for (const ReadyChannel& ready : ready_channels(store)) {
        // The levels are cut to the same pair count the main window decodes, while identify still
        // sees the channel's full levels.
        const int pairs = std::max(0, store.channel(ready.number).pair_count - 1);
        const std::span<const double> levels =
            ready.levels.first(std::min(ready.levels.size(), static_cast<std::size_t>(2 * pairs)));
        Taking taking;
        taking.channel = ready.number;
        const protocols::Identification found = protocols::identify(ready.levels);
        const protocols::IdentifiedFrame* key = found.key_frame();
        bool takes = false;
        if (key != nullptr) {
            std::vector<const protocols::IdentifiedFrame*> named;
            for (const protocols::IdentifiedFrame& frame : found.frames) {
                // Frames of the generic PulseDistance decoding and frames of pulse-distance rows
                // are checked; the channel takes part only when its key frame is one of them.
                if (frame.protocol == "PulseDistance" || pulse_distance_row(frame.protocol))
                    named.push_back(&frame);
            }
            const bool key_named = std::find(named.begin(), named.end(), key) != named.end();
            takes = key_named && take_named(levels, pairs, named, taking);
        } else {
            // A channel with no key frame is judged from its ratios alone.
            takes = take_unnamed(levels, pairs, taking);
        }
        if (takes)
            takings.push_back(std::move(taking));
    }

    CoefficientProposal proposal;
    Accepted shared{};
    shared.fill(true);
    std::vector<double> all_ratios;
    for (const Taking& taking : takings) {
        // Each channel's own best is listed even when the channels share no K.
        if (const std::optional<int> own = best_of(taking.accepted, taking.ratios))
            proposal.channels.push_back({taking.channel, *own});
        // A K survives only if every taking channel accepts it; slot 0 stays true, but best_of
        // never reads it.
        for (std::size_t k = 0; k < shared.size(); ++k)
            shared[k] = shared[k] && taking.accepted[k];
        all_ratios.insert(all_ratios.end(), taking.ratios.begin(), taking.ratios.end());
    }
    // With no channel taking part the proposal has no coefficient; with channels but no shared K,
    // best_of also leaves it empty.
    if (!takings.empty())
        proposal.coefficient = best_of(shared, all_ratios);
    return proposal;
}

std::string coefficient_per_channel_text(const CoefficientProposal& proposal, Language language) {
    std::string list;
    // Each channel's entry comes from one template; the entries are joined with ", " and placed in
    // the outer template.
    for (const ChannelCoefficient& own : proposal.channels) {
        if (!list.empty())
            list += ", ";
        list += fill_in(kCoefficientOfChannel.in(language),
                        {std::to_string(own.channel), std::to_string(own.coefficient)});
    }
    return fill_in(kCoefficientPerChannel.in(language), {list});
}

}  // namespace lumivex
