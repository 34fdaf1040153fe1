// What the tester window shows of the selected key: its level list and its
// decoded bits and bytes (the main window's decoding with the coefficient
// fixed at 20 and the key's own bit line header).
#pragma once

#include <string>

#include "core/decoding/code_decoder.h"
#include "core/tester/key_table.h"
#include "core/text/words.h"

namespace lumivex {

inline constexpr int kKeyCoefficient = 20;

struct KeyDataLines {
    std::string header;  // "number:7  key name:VOL+  Level number:68"
    std::string levels;  // "1H_9000 2L_4500 ... "
};

KeyDataLines key_data_lines(const KeyTable& table, int k, Language language);

// Bit line and hex line of the key's count / 2 pairs.
CodeLines key_bit_lines(const Key& key, Language language);

}  // namespace lumivex
