/*
 * Parses the coefficient the user typed and turns a channel's stored wave levels into bit and hex
 * text lines through decode_code and code_lines. decoded_memo_lines walks channels
 * 1..kChannelCount, skips any whose channel_ready is not 1, and adds three lines for each channel
 * it keeps.
 */
#include "view/channel_decoding.h"

#include "capture/level_line.h"

#include <span>

namespace lumivex {

std::optional<int> parse_coefficient(std::string_view text) {
    // Only spaces and tabs are trimmed; any other surrounding whitespace makes the parse fail.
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
    // Example: a pair_count of 5 gives 4 pairs, while 0 or 1 give 0.
    const int pairs = channel.pair_count >= 2 ? channel.pair_count - 1 : 0;
    const CodeDecoding code =
        decode_code(std::span<const double>(channel.wave_levels), pairs, coefficient);
    return code_lines(code, bit_line_header(ch, language), hex_line_header(language));
}

std::vector<std::string> decoded_memo_lines(const ChannelStore& store, int coefficient,
                                            Language language) {
    std::vector<std::string> lines;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        if (store.channel(ch).channel_ready != 1)
            continue;
        CodeLines code = channel_code_lines(store, ch, coefficient, language);
        // The empty line separates one channel's lines from the lines before them.
        lines.emplace_back();
        lines.push_back(std::move(code.bit_line));
        lines.push_back(std::move(code.hex_line));
    }
    return lines;
}

}  // namespace lumivex
