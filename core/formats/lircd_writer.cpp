// lircd.conf writing: one parametric remote when every key follows one
// protocol of lircd_protocols(), raw_codes remotes otherwise.
#include "core/formats/lircd.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/formats/lircd_bits.h"
#include "core/formats/lircd_protocols.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;
using Fields = ProtocolFields;
using lircd::gen_mask;
using lircd::KeyCodes;
using lircd::LevelPair;
using lircd::lircd_protocol;
using lircd::LircProtocol;
using lircd::LircTiming;
using lircd::same;

// A key name as one word of one line: blanks, control characters and '#'
// become '_', and a name LIRC reads as a directive gets a '_' after it.
std::string key_name(const Signal& signal, std::size_t index) {
    // If one_line_name leaves nothing, the key falls back to KEY_ plus the index; callers pass a
    // 1-based index, so the third signal becomes KEY_3.
    std::string name = one_line_name(signal.name);
    if (name.empty())
        name = "KEY_" + std::to_string(index);
    for (char& c : name) {
        if (c == ' ' || c == '#')
            c = '_';
    }
    if (same(name, "include"))
        name += '_';
    return name;
}

// Writes ceil(bits/4) hex digits, most significant first and zero-padded, and drops any higher
// bits; for example, value 0x1F with 12 bits gives 0x01F.
std::string hex_code(std::uint64_t value, int bits) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string text;
    for (int i = (bits + 3) / 4 - 1; i >= 0; --i)
        text += kDigits[(value >> (4 * i)) & 0xF];
    return "0x" + text;
}

// The start of a remote; the carrier of the first signal that knows it, else
// `fallback` (none: the default, said in a comment).
std::string remote_header(const LircdWriteOptions& options, const SignalList& signals,
                          std::optional<double> fallback = std::nullopt,
                          const std::string& remote_name = {}) {
    // The carrier comes from the first signal with a positive carrier_hz, then from `fallback`,
    // then from kDefaultCarrierHz; the note about 38 kHz is written only in that last case. The
    // value is rounded, so 37900.4 is written as 37900.
    std::string out = "# written by Lumivex\n";
    std::optional<double> carrier;
    for (const Signal& s : signals) {
        if (s.carrier_hz && *s.carrier_hz > 0) {
            carrier = s.carrier_hz;
            break;
        }
    }
    if (!carrier && !fallback)
        out += "# carrier not known: 38 kHz written\n";
    // A non-empty `remote_name` overrides the option, which lets the raw runs after the first be
    // named with a suffix.
    out += "\nbegin remote\n\n  name  " +
           (remote_name.empty() ? options.remote_name : remote_name) + "\n";
    out += "  frequency    " +
           std::to_string(std::llround(carrier.value_or(fallback.value_or(kDefaultCarrierHz)))) +
           "\n";
    return out;
}

// "  key          value": values in one column where the key leaves room.
std::string value_line(const char* key, const std::string& value) {
    std::string out(2, ' ');
    out += key;
    // Pads the line to at least 15 characters so values line up; "  bits" is padded out to 15,
    // while "  pre_data_bits" is already 15 long and gets a single space.
    out.resize(std::max<std::size_t>(15, out.size() + 1), ' ');
    out += value;
    out += '\n';
    return out;
}

std::string pair_line(const char* key, LevelPair pair) {
    return value_line(key, std::to_string(pair.pulse) + " " + std::to_string(pair.space));
}

// The number of leading (`pre`) or trailing bits every code shares, or 0.
int shared_bits(const std::vector<KeyCodes>& codes, int bits, int part, bool leading) {
    // Returns either all of `part` or 0, never a smaller count. It reads codes[0][0], so it needs
    // at least one key with at least one code. For a leading part it compares the top `part` bits
    // of a `bits`-wide code; for bits 32 and part 16 those are bits 31..16.
    if (part <= 0)
        return 0;
    const int shift = leading ? bits - part : 0;
    const std::uint64_t first = (codes[0][0] >> shift) & gen_mask(part);
    for (const KeyCodes& key : codes) {
        for (const std::uint64_t c : key) {
            if (((c >> shift) & gen_mask(part)) != first)
                return 0;
        }
    }
    return part;
}

// Every key expands, and names the protocol and fields it was written from.
bool sends_the_same(const std::string& text, const std::vector<Fields>& fields,
                    const ProtocolIdentifier& identify) {
    // The keys are compared by position, so the parsed remote must list them in the same order.
    // With no identifier, a successful parse with the same key count is enough.
    auto read = read_lircd(text);
    if (!read || read->size() != fields.size())
        return false;
    if (!identify)
        return true;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto found = identify((*read)[i]);
        if (!found || found->protocol != fields[i].protocol ||
            found->address != fields[i].address || found->command != fields[i].command)
            return false;
    }
    return true;
}

std::optional<std::string> write_parametric(const SignalList& signals,
                                            const LircdWriteOptions& options) {
    std::vector<Fields> fields;
    for (const Signal& signal : signals) {
        // The protocol fields a signal already carries win over the identifier; if any signal has
        // neither, the whole set is left to the raw writer.
        auto found = signal.protocol    ? signal.protocol
                     : options.identify ? options.identify(signal)
                                        : std::nullopt;
        if (!found)
            return std::nullopt;
        fields.push_back(*found);
    }
    // fields is non-empty here because write_lircd rejects an empty list before calling this.
    const LircProtocol* first = lircd_protocol(fields[0].protocol);
    if (!first)
        return std::nullopt;
    std::vector<KeyCodes> codes;
    for (const Fields& f : fields) {
        const LircProtocol* p = lircd_protocol(f.protocol);
        // Protocols can share one remote only if they point to the same timing entry and have the
        // same bit count.
        if (!p || p->timing != first->timing || p->bits != first->bits)
            return std::nullopt;
        codes.push_back(p->codes(f));
        // An empty code list means the protocol cannot encode these fields.
        if (codes.back().empty())
            return std::nullopt;
    }
    const LircTiming& t = *first->timing;
    const int all = first->bits;
    const int pre = shared_bits(codes, all, first->pre_bits, true);
    const int post = shared_bits(codes, all, first->post_bits, false);
    // The pre pair is written after pre_data; without shared leading bits there is nowhere to put
    // it.
    if (t.pre.pulse > 0 && pre == 0)
        return std::nullopt;  // the sync pair follows pre_data
    // For example, 32 bits with 16 shared leading bits and no trailing ones leaves 16 bits per
    // key.
    const int bits = all - pre - post;

    // The protocol's carrier is only the fallback; a carrier known from a signal is used first.
    std::string out = remote_header(options, signals, t.carrier_hz);
    out += value_line("bits", std::to_string(bits));
    out += value_line("flags", t.flags);
    out += value_line("eps", "30") + value_line("aeps", "100") + "\n";
    if (t.header.pulse > 0)
        out += pair_line("header", t.header);
    out += pair_line("one", t.one) + pair_line("zero", t.zero);
    if (t.plead > 0)
        out += value_line("plead", std::to_string(t.plead));
    if (t.ptrail > 0)
        out += value_line("ptrail", std::to_string(t.ptrail));
    if (pre > 0) {
        out += value_line("pre_data_bits", std::to_string(pre));
        // The top `pre` bits of the first code stand for every key, because shared_bits only
        // returned `pre` when all keys agree on them.
        out += value_line("pre_data", hex_code(codes[0][0] >> (all - pre), pre));
    }
    if (t.pre.pulse > 0)
        out += pair_line("pre", t.pre);
    if (post > 0) {
        out += value_line("post_data_bits", std::to_string(post));
        out += value_line("post_data", hex_code(codes[0][0] & gen_mask(post), post));
    }
    out += value_line("gap", std::to_string(t.gap));
    if (t.min_repeat > 0)
        out += value_line("min_repeat", std::to_string(t.min_repeat));
    if (first->toggle_bit_mask)
        out += value_line("toggle_bit_mask",
                          hex_code(first->toggle_bit_mask, std::bit_width(first->toggle_bit_mask)));
    if (first->rc6_mask)
        out += value_line("rc6_mask", hex_code(first->rc6_mask, std::bit_width(first->rc6_mask)));
    out += "\n  begin codes\n";
    for (std::size_t i = 0; i < signals.size(); ++i) {
        out += "    " + key_name(signals[i], i + 1);
        for (const std::uint64_t c : codes[i]) {
            out += ' ';
            // Each code drops its post bits and keeps `bits` bits; with 32 bits, pre 16 and post
            // 0, this writes c & 0xFFFF as four hex digits.
            out += hex_code((c >> post) & gen_mask(bits), bits);
        }
        out += "\n";
    }
    out += "  end codes\n\nend remote\n";
    // The text is parsed back before it is returned; if it does not reproduce the same keys, null
    // sends write_lircd on to raw codes.
    if (!sends_the_same(out, fields, options.identify))
        return std::nullopt;
    return out;
}

}  // namespace

// True when the protocol has an lircd entry; write_parametric can still refuse a set of signals in
// that protocol.
bool lircd_writes_parametric(std::string_view protocol) {
    return lircd_protocol(protocol) != nullptr;
}

FormatResult<std::string> write_lircd(const SignalList& signals, const LircdWriteOptions& options) {
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    // A parametric remote is tried first; on any refusal every key is written as raw codes.
    if (auto text = write_parametric(signals, options))
        return *text;
    if (auto missing = require_durations(signals))
        return *missing;
    // A raw code ends high; the low after it is the gap, which LIRC keeps
    // per remote. Keys in a row with the same gap share a remote; a key with
    // another gap starts the next one (lumivex, lumivex_2, ...), so every key
    // reads back with its own. A key ending high joins the remote before it.
    struct Run {
        std::size_t first = 0, end = 0;
        std::optional<long long> gap;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const Signal& signal = signals[i];
        if (auto bad = check_durations(signal))
            return *bad;
        std::optional<long long> gap;
        // An even count of durations ends on a low, which is taken as the gap; an odd count ends
        // high and gives no gap.
        if (signal.durations_us.size() % 2 == 0)
            gap = whole_us(signal.durations_us.back());
        // For gaps 40000, none, 40000, 45000 this makes two runs: keys 0 to 2 with gap 40000 and
        // key 3 with gap 45000. A run that opens with a high-ending key takes the gap of the next
        // key that has one.
        if (runs.empty() || (gap && runs.back().gap && *gap != *runs.back().gap)) {
            runs.push_back(Run{i, i, gap});
        } else if (gap && !runs.back().gap) {
            runs.back().gap = gap;
        }
        runs.back().end = i + 1;
    }
    std::string out;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const SignalList run_signals(signals.begin() + static_cast<std::ptrdiff_t>(run.first),
                                     signals.begin() + static_cast<std::ptrdiff_t>(run.end));
        if (r > 0)
            out += "\n";
        out += remote_header(
            options, run_signals, std::nullopt,
            r == 0 ? options.remote_name : options.remote_name + "_" + std::to_string(r + 1));
        out += "  flags RAW_CODES\n  eps          30\n  aeps         100\n";
        // A run in which no key ends low uses the default gap.
        out += "  gap          " + std::to_string(run.gap.value_or(whole_us(kLircdDefaultGapUs))) +
               "\n\n  begin raw_codes\n";
        for (std::size_t i = run.first; i < run.end; ++i) {
            const auto& d = signals[i].durations_us;
            // The final low is left out here because the remote's gap line already carries it.
            const std::size_t count = d.size() % 2 == 0 ? d.size() - 1 : d.size();
            out += "\n    name " + key_name(signals[i], i + 1);
            for (std::size_t k = 0; k < count; ++k)
                out += (k % 6 == 0 ? "\n      " : " ") + std::to_string(whole_us(d[k]));
            out += "\n";
        }
        out += "\n  end raw_codes\n\nend remote\n";
    }
    return out;
}

}  // namespace lumivex
