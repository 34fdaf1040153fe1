#include "core/decoding/code_decoder.h"

#include <cmath>

namespace lumivex {

namespace {

constexpr Wording kBitHeaders[] = {
    {"decoder.bit_header_1", "通道1: (头码)+ ", "channel 1:(Lead code)+ "},
    {"decoder.bit_header_2", "通道2: (头码)+ ", "channel 2:(Lead code)+ "},
    {"decoder.bit_header_3", "通道3: (头码)+ ", "channel 3:(Lead code)+ "},
    {"decoder.bit_header_4", "通道4: (头码)+ ", "channel 4:(Lead code)+ "},
};
constexpr Wording kHexHeader{"decoder.hex_header", "16进制:    ", "HEX data:          "};

constexpr int kBitsPerByte = 8;
constexpr const char* kByteGap = "       ";  // before each byte of the hex text

}  // namespace

std::int64_t ratio_code(double a, double b) {
    const double q = b / a;
    constexpr double kSaturated = 1e15;
    if (std::isnan(q))
        return 0;
    if (q >= kSaturated / 10)
        return static_cast<std::int64_t>(kSaturated);
    if (q <= -kSaturated / 10)
        return -static_cast<std::int64_t>(kSaturated);
    // 10 * q = 8q + 2q, both exact; their rounded sum is the rounded product
    // and the error term of the sum (TwoSum) tells on which side of it the
    // exact product lies. Only a sum that lands on an integer needs it: the
    // integer part is truncated toward zero, so an exact product just inside
    // the integer (toward zero) takes the next integer toward zero.
    const double eight_q = 8.0 * q;
    const double two_q = 2.0 * q;
    const double p = eight_q + two_q;
    double t = std::trunc(p);
    if (t == p) {
        const double bb = p - eight_q;
        const double error = (eight_q - (p - bb)) + (two_q - bb);
        if (p > 0 && error < 0)
            t -= 1;
        else if (p < 0 && error > 0)
            t += 1;
    }
    return static_cast<std::int64_t>(t);
}

CodeDecoding decode_code(std::span<const double> levels, int pairs, int coefficient) {
    CodeDecoding code;
    if (pairs < 0)
        pairs = 0;
    const int available = static_cast<int>(levels.size() / 2);
    if (pairs > available)
        pairs = available;

    std::vector<int> classes(static_cast<std::size_t>(pairs), 0);
    code.end_index = pairs;
    for (int k = 0; k < pairs; ++k) {
        const double a = levels[static_cast<std::size_t>(2 * k)];
        const double b = levels[static_cast<std::size_t>(2 * k + 1)];
        // Only a first level of 0 us (or no number) leaves the ratio undefined;
        // a negative one is divided like any other.
        if (a == 0 || std::isnan(a)) {
            code.end_found = true;
            code.end_index = k;
            break;
        }
        const std::int64_t r = ratio_code(a, b);
        if (r > coefficient && r < kBitOneBelow) {
            classes[static_cast<std::size_t>(k)] = 1;
        } else if (r <= coefficient) {
            classes[static_cast<std::size_t>(k)] = 0;
        } else if (r > kEndAbove) {
            code.end_found = true;
            code.end_index = k;
            break;
        }
    }

    int group[kBitsPerByte] = {};
    int fill = 0;
    for (int i = 1; i < code.end_index; ++i) {
        const int bit = classes[static_cast<std::size_t>(i)];
        code.bits.push_back(bit);
        code.bit_text += static_cast<char>('0' + bit);
        group[fill++] = bit;
        if (fill == kBitsPerByte) {
            code.bit_text += ' ';
            fill = 0;
            int value = 0;
            for (int j = 0; j < kBitsPerByte; ++j)
                value += group[j] << j;
            code.bytes.push_back(static_cast<std::uint8_t>(value));
            static constexpr char kHexDigits[] = "0123456789ABCDEF";
            code.hex_text += kByteGap;
            code.hex_text += kHexDigits[(value >> 4) & 0xF];
            code.hex_text += kHexDigits[value & 0xF];
        }
    }
    return code;
}

std::string_view bit_line_header(int channel, Language language) {
    if (channel < 1 || channel > 4)
        channel = 1;
    return kBitHeaders[channel - 1].in(language);
}

std::string_view hex_line_header(Language language) {
    return kHexHeader.in(language);
}

CodeLines code_lines(const CodeDecoding& code, std::string_view bit_header,
                     std::string_view hex_header) {
    CodeLines lines;
    lines.bit_line.append(bit_header).append(code.bit_text);
    lines.hex_line.append(hex_header).append(code.hex_text);
    return lines;
}

void add_decoder_wordings(std::vector<Wording>& into) {
    into.insert(into.end(), std::begin(kBitHeaders), std::end(kBitHeaders));
    into.push_back(kHexHeader);
}

}  // namespace lumivex
