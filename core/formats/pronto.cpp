/*
 * Reads Pronto hex codes into signals and writes signals back as learned codes. read_pronto
 * gathers hex words across lines, learns from the first four words how many the code needs, and
 * passes each complete code to code_signal. Learned forms become durations directly, while the
 * RC5, RC6 and NEC forms are expanded by the burst functions through the Burst builder and keep
 * their fields. write_pronto turns each carrier into a frequency word and each duration into a
 * count of carrier periods.
 */
#include "core/formats/pronto.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

// Each word keeps its input line, so an error in a code that wraps over lines points at the line
// of the word concerned.
struct Word {
    std::uint32_t value;
    int line;
};

std::optional<std::uint32_t> hex_word(std::string_view text) {
    // Takes one to four hex digits of either case, so the value is at most 0xFFFF; "12345" and
    // "0x12" give none.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Builds a burst from half-periods of a given level, merging neighbours of the
// same level and dropping a leading low.
class Burst {
  public:
    void add(bool high, double us) {
        if (levels_.empty() && !high)
            return;
        // A level equal to the last one merges into it: in RC5 a 1 (low-high) followed by a 0
        // (high-low) yields one high a full bit long.
        if (!levels_.empty() && high_ == high)
            levels_.back() += us;
        else
            levels_.push_back(us);
        high_ = high;
    }
    // Ends with a low that makes the frame `frame_us` long.
    std::vector<double> finish(double frame_us) {
        double sum = 0;
        for (const double d : levels_)
            sum += d;
        // The burst is padded up to `frame_us`; when its levels already fill or pass that, a whole
        // frame length of rest is added instead. This low merges into a low the burst already ends
        // with, and levels_ is moved out, so a Burst yields one result.
        const double gap = frame_us > sum ? frame_us - sum : frame_us;
        add(false, gap);
        return std::move(levels_);
    }

  private:
    std::vector<double> levels_;
    bool high_ = false;
};

// RC5: two start bits (the second the inverted 7th command bit), toggle 0,
// five address bits and six command bits, Manchester with 1 = low then high.
std::vector<double> rc5_burst(double period, std::uint32_t address, std::uint32_t command) {
    // A half bit is 32 carrier periods: with frequency word 0x73 the period is 115 x 0.241246 ≈
    // 27.74 µs, which makes a half bit ≈ 888 µs.
    const double half = 32 * period;
    Burst burst;
    auto bit = [&](bool one) {
        burst.add(!one, half);
        burst.add(one, half);
    };
    // Burst drops the first start bit's leading low half, so the burst starts high.
    bit(true);
    // Command bit 0x40 rides inverted in the second start bit, which is how a seven-bit command
    // fits.
    bit((command & 0x40) == 0);
    bit(false);
    for (int i = 4; i >= 0; --i)
        bit(((address >> i) & 1) != 0);
    for (int i = 5; i >= 0; --i)
        bit(((command >> i) & 1) != 0);
    return burst.finish(128 * half);
}

// RC6 mode 0: leader, start bit, mode 000, a double-width toggle bit 0, eight
// address and eight command bits, Manchester with 1 = high then low.
std::vector<double> rc6_burst(double period, std::uint32_t address, std::uint32_t command) {
    // A unit is 16 carrier periods, and the frame is padded to 240 units, so the frame length also
    // follows the frequency word.
    const double unit = 16 * period;
    Burst burst;
    auto bit = [&](bool one, double width) {
        burst.add(one, width);
        burst.add(!one, width);
    };
    burst.add(true, 6 * unit);
    burst.add(false, 2 * unit);
    bit(true, unit);
    for (int i = 0; i < 3; ++i)
        bit(false, unit);
    bit(false, 2 * unit);
    for (int i = 7; i >= 0; --i)
        bit(((address >> i) & 1) != 0, unit);
    for (int i = 7; i >= 0; --i)
        bit(((command >> i) & 1) != 0, unit);
    return burst.finish(240 * unit);
}

// NEC: leader 16 + 8 units, 32 bits least significant first, 1 = 1 + 3 units,
// 0 = 1 + 1 unit, a closing unit high; frames every 108 ms.
std::vector<double> nec_burst(std::uint32_t device_word, std::uint32_t command_word) {
    // NEC uses fixed 562.5 µs units, whatever the frequency word says. A frame runs from 50062.5
    // µs (every bit 0) to 86062.5 µs (every bit 1), always under 108000, so finish pads with the
    // difference.
    constexpr double kUnit = 562.5;
    Burst burst;
    burst.add(true, 16 * kUnit);
    burst.add(false, 8 * kUnit);
    // The device word's high byte goes first, then its low byte, then the command word's bytes in
    // the same order, each byte sent least significant bit first.
    const std::uint32_t bytes[4] = {device_word >> 8, device_word & 0xFF, command_word >> 8,
                                    command_word & 0xFF};
    for (const std::uint32_t byte : bytes) {
        for (int i = 0; i < 8; ++i) {
            burst.add(true, kUnit);
            burst.add(false, ((byte >> i) & 1) != 0 ? 3 * kUnit : kUnit);
        }
    }
    burst.add(true, kUnit);
    return burst.finish(108000.0);
}

std::string hex4(std::uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// One code from its words (all of them: header and data).
FormatResult<Signal> code_signal(const std::vector<Word>& w, std::string name) {
    // read_pronto calls this with at least six words (four header words plus at least one pair, or
    // exactly six for protocol forms), so the indexes below exist.
    const std::uint32_t form = w[0].value;
    const std::uint32_t freq = w[1].value;
    Signal signal;
    signal.name = std::move(name);
    if (freq == 0)
        return FormatError{Code::BadHeader, w[1].line, signal.name, "frequency word 0000"};
    // Word 0x6D gives a period of 109 x 0.241246 ≈ 26.30 µs, a carrier of about 38029 Hz.
    const double period = freq * kProntoUnitUs;
    // Form 0100 still uses the word as a time base, so only its carrier check is skipped; a zero
    // word was already refused above.
    if (form != 0x0100 && !valid_carrier(1e6 / period))
        return FormatError{Code::BadFrequency, w[1].line, signal.name, hex4(freq)};
    if (form == 0x0000 || form == 0x0100) {
        signal.carrier_hz = form == 0x0000 ? 1e6 / period : 0.0;
        // The repeat part starts after two durations per once pair. It is recorded only when
        // repeat pairs are announced: 0002 0001 gives repeat_from 4, and no once pairs with some
        // repeat pairs gives 0.
        const std::size_t once = 2 * w[2].value;
        for (std::size_t i = 4; i < w.size(); ++i) {
            if (w[i].value == 0)
                return FormatError{Code::BadDuration, w[i].line, signal.name, "0000"};
            signal.durations_us.push_back(w[i].value * period);
        }
        if (w[3].value > 0)
            signal.repeat_from = once;
        return signal;
    }
    signal.carrier_hz = 1e6 / period;
    const std::uint32_t a = w[4].value;
    const std::uint32_t c = w[5].value;
    // The fields each form holds: RC5 five system bits and seven command bits
    // (the seventh in the second start bit), RC6 mode 0 eight and eight.
    const bool rc5 = form == 0x5000;
    // Only RC5 and RC6 fields are range-checked; NEC's two words are used whole.
    if (form != 0x900A) {
        const std::uint32_t max_a = rc5 ? 0x1F : 0xFF, max_c = rc5 ? 0x7F : 0xFF;
        const char* protocol = rc5 ? "RC5" : "RC6";
        if (a > max_a)
            return FormatError{
                Code::OutOfRange, w[4].line, signal.name,
                std::string(protocol) + " system " + hex4(a) + " (0000 to " + hex4(max_a) + ")"};
        if (c > max_c)
            return FormatError{
                Code::OutOfRange, w[5].line, signal.name,
                std::string(protocol) + " command " + hex4(c) + " (0000 to " + hex4(max_c) + ")"};
    }
    if (form == 0x5000) {
        signal.durations_us = rc5_burst(period, a, c);
        signal.protocol = ProtocolFields{"RC5", a, c, {}};
    } else if (form == 0x5001) {
        signal.durations_us = rc6_burst(period, a, c);
        signal.protocol = ProtocolFields{"RC6", a, c, {}};
    } else {
        signal.durations_us = nec_burst(a, c);
        // If the low byte is the high byte inverted, the code is plain NEC: word 0x04FB gives hi
        // 0x04 and lo 0xFB, which XOR to 0xFF, so the address is 4. Otherwise both bytes form an
        // NECext address with hi as its low byte. The command keeps only the command word's high
        // byte.
        const std::uint32_t hi = a >> 8, lo = a & 0xFF;
        const bool plain = (hi ^ lo) == 0xFF;
        signal.protocol =
            ProtocolFields{plain ? "NEC" : "NECext", plain ? hi : (hi | lo << 8), c >> 8, {}};
    }
    return signal;
}

}  // namespace

FormatResult<SignalList> read_pronto(std::string_view text) {
    SignalList signals;
    std::vector<Word> code;
    std::size_t needed = 0;
    std::string name;
    int line_number = 0;
    int finished_line = 0;  // where the last complete code ended
    for (const std::string_view line : text_lines(text)) {
        ++line_number;
        if (const auto named = name_comment(line)) {
            if (!code.empty())
                break;  // reported below as a short code
            name = *named;
            continue;
        }
        const std::string_view body = trim(line);
        if (body.empty() || body[0] == '#')
            continue;
        for (const std::string_view item : words(body)) {
            const auto value = hex_word(item);
            if (!value)
                return FormatError{Code::BadHex, line_number, name, std::string(item)};
            code.push_back({*value, line_number});
            // The first word picks the form, and only the five forms code_signal handles get past
            // it.
            if (code.size() == 1) {
                const std::uint32_t form = *value;
                if (form != 0x0000 && form != 0x0100 && form != 0x5000 && form != 0x5001 &&
                    form != 0x900A) {
                    // A word after a complete code on its line: the header
                    // announced fewer words than the line holds.
                    if (finished_line == line_number)
                        return FormatError{Code::CountMismatch, line_number, name,
                                           "more words than the header announces"};
                    return FormatError{Code::UnknownFormat, line_number, name, std::string(item)};
                }
            }
            if (code.size() == 4) {
                // The form is one of the five here, so ≤ 0x0100 means 0000 or 0100. A learned code
                // needs four header words plus two per announced pair, so 0002 0001 makes 10;
                // protocol forms are always six words.
                const bool learned = code[0].value <= 0x0100;
                needed = learned ? 4 + 2 * (std::size_t{code[2].value} + code[3].value) : 6;
                if (learned && code[2].value + code[3].value == 0)
                    return FormatError{Code::CountMismatch, line_number, name, "no burst pairs"};
            }
            // A complete code is converted at once, even in mid-line. The state is then reset so
            // the next word starts a new header, and the name from a comment applies to this code
            // only.
            if (code.size() >= 4 && code.size() == needed) {
                auto signal = code_signal(code, std::move(name));
                if (!signal)
                    return signal.failure();
                signals.push_back(std::move(signal).value());
                finished_line = line_number;
                code.clear();
                name.clear();
                needed = 0;
            }
        }
    }
    if (!code.empty()) {
        // needed is still 0 when fewer than four words arrived. Otherwise the detail counts data
        // words: a header announcing two pairs with two data words found reads "4 words announced,
        // 2 found".
        const std::string detail = needed ? std::to_string(needed - 4) + " words announced, " +
                                                std::to_string(code.size() - 4) + " found"
                                          : "header incomplete";
        return FormatError{Code::CountMismatch, code.back().line, name, detail};
    }
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

FormatResult<std::string> write_pronto(const SignalList& signals) {
    if (auto missing = require_durations(signals))
        return *missing;
    std::string out;
    for (const Signal& signal : signals) {
        if (auto bad = check_durations(signal))
            return *bad;
        // An unknown carrier counts as the default 38 kHz and is written modulated; only a stated
        // 0 gives form 0100.
        const double carrier = carrier_or_default(signal);
        const bool modulated = carrier > 0;
        // An unmodulated code still needs a time base: the default carrier's.
        const auto freq = static_cast<std::uint32_t>(
            std::lround(1e6 / ((modulated ? carrier : kDefaultCarrierHz) * kProntoUnitUs)));
        // At 38000 Hz, 1e6 / (38000 x 0.241246) ≈ 109.08 gives word 0x6D. Carriers below about 63
        // Hz round past 0xFFFF and are refused.
        if (freq < 1 || freq > 0xFFFF)
            return FormatError{Code::BadFrequency, 0, signal.name, number_text(carrier)};
        const double period = freq * kProntoUnitUs;
        std::vector<double> durations = signal.durations_us;
        if (durations.size() % 2 != 0)
            durations.push_back(kProntoLeadOutUs);
        std::size_t once = durations.size();
        // A repeat start is used only on a pair boundary inside the burst; otherwise every pair is
        // written as once pairs and the repeat count is 0000.
        if (signal.repeat_from && *signal.repeat_from % 2 == 0 &&
            *signal.repeat_from < durations.size())
            once = *signal.repeat_from;
        if (!signal.name.empty())
            out += name_comment_line(signal.name) + "\n";
        out += modulated ? "0000 " : "0100 ";
        out += hex4(freq) + " " + hex4(static_cast<std::uint32_t>(once / 2)) + " " +
               hex4(static_cast<std::uint32_t>((durations.size() - once) / 2));
        for (const double d : durations) {
            // Each level is rounded to whole periods, at least one, because a zero word is refused
            // on reading. At word 109 the longest level is 65535 x 26.30 µs ≈ 1.72 s.
            const long long units = std::max(1LL, std::llround(d / period));
            if (units > 0xFFFF)
                return FormatError{Code::TooLong, 0, signal.name, "65535 carrier periods a level"};
            out.append(" ").append(hex4(static_cast<std::uint32_t>(units)));
        }
        out += "\n";
    }
    return out;
}

}  // namespace lumivex
