/*
 * Builds what the tester shows of one key: a header line with its number, name and count followed
 * by its level line, and the bit and hex lines decoded from its levels with the fixed key
 * coefficient.
 */
#include "core/tester/key_view.h"

#include <algorithm>

#include "core/capture/level_line.h"
#include "core/tester/tester_texts.h"

namespace lumivex {

namespace {

int stored_count(const Key& key) {
    // Holds the count inside 0..kMaxLevels so the span over key_levels cannot overrun, while the
    // header still shows the key's own count.
    return std::clamp<int>(key.key_level_count, 0, kMaxLevels);
}

}  // namespace

KeyDataLines key_data_lines(const KeyTable& table, int k, Language language) {
    const Key& key = table.key(k);
    const int count = stored_count(key);
    return {key_data_header(k, key.name, key.key_level_count, language),
            level_line({key.key_levels.data(), static_cast<std::size_t>(count)})};
}

CodeLines key_bit_lines(const Key& key, Language language) {
    const CodeDecoding code = decode_code(key.key_levels, stored_count(key) / 2, kKeyCoefficient);
    return code_lines(code, kKeyBitHeader.in(language), hex_line_header(language));
}

}  // namespace lumivex
