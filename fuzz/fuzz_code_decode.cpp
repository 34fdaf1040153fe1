// Code decoding of arbitrary levels and coefficients.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/decoding/code_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Four bytes give the coefficient and four the pair count, either of which may be any int32
    // value.
    if (size < 8)
        return 0;
    std::int32_t coefficient;
    std::int32_t pairs;
    std::memcpy(&coefficient, data, 4);
    std::memcpy(&pairs, data + 4, 4);
    // Left-over bytes become whole doubles and a short tail is dropped: 21 bytes give (21 - 8) / 8
    // = 1 level.
    std::vector<double> levels((size - 8) / sizeof(double));
    if (!levels.empty())
        std::memcpy(levels.data(), data + 8, levels.size() * sizeof(double));
    const lumivex::CodeDecoding code = lumivex::decode_code(levels, pairs, coefficient);
    // Every eight decoded bits must give exactly one byte.
    if (code.bytes.size() != code.bits.size() / 8)
        __builtin_trap();
    const auto lines =
        lumivex::code_lines(code, lumivex::bit_line_header(pairs, lumivex::Language::English),
                            lumivex::hex_line_header(lumivex::Language::Chinese));
    (void)lines;
    return 0;
}
