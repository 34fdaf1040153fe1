// Decoding a waveform into code: pair 0 is the lead code, each later pair is
// one bit told by the ratio of its low level to its high level, bits form
// bytes least significant bit first.
//
// For a pair (a, b): q = b / a as a double and r = the integer part of 10 * q
// (truncated toward zero), the product taken exactly (500 and 1150 give 22,
// not 23; -500 and 1150 give -22). Before the end, with the
// coefficient K:
//   K < r < 50          bit 1
//   r <= K              bit 0
//   r > 60 (and r > K)  end of the code at this pair (not printed)
//   otherwise           bit 0 (50 <= r <= 60)
// A pair whose first level is 0 has no ratio; it ends the code. A negative
// first level (an edited file) is classified by the same rule.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/words.h"

namespace lumivex {

// --- thresholds of the ratio code r (ten times the low/high ratio)
inline constexpr std::int64_t kBitOneBelow = 50;  // r < 50 may be a 1
inline constexpr std::int64_t kEndAbove = 60;     // r > 60 ends the code

// trunc(10 * (b / a)) with the quotient rounded to a double and the product
// exact. Saturates far beyond the thresholds for huge quotients.
std::int64_t ratio_code(double a, double b);

struct CodeDecoding {
    bool end_found = false;
    int end_index = 0;                // n: the end pair, or the number of pairs without end
    std::vector<int> bits;            // classes of pairs 1 .. n-1, in order
    std::vector<std::uint8_t> bytes;  // complete groups of eight bits
    std::string bit_text;             // "00000000 11111111 101" (no header)
    std::string hex_text;             // "       00       FF" (no header)
};

// Decodes `pairs` pairs of `levels` (2 * pairs entries, high then low) with
// the coefficient K.
CodeDecoding decode_code(std::span<const double> levels, int pairs, int coefficient);

// --- the main window's texts (per channel 1..4) and the hex header
std::string_view bit_line_header(int channel, Language language);
std::string_view hex_line_header(Language language);

// The three memo lines of one channel: empty line, bit line, hex line.
struct CodeLines {
    std::string bit_line;
    std::string hex_line;
};
CodeLines code_lines(const CodeDecoding& code, std::string_view bit_header,
                     std::string_view hex_header);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_decoder_wordings(std::vector<Wording>& into);

}  // namespace lumivex
