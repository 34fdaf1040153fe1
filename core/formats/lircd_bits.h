// Bit helpers shared by the lircd.conf reader, writer and protocol table:
// LIRC's masks and bit order, and its case-blind key words.
#pragma once

#include <strings.h>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumivex::lircd {

inline std::uint64_t gen_mask(int bits) {
    return bits >= 64 ? ~std::uint64_t{0} : bits <= 0 ? 0 : (std::uint64_t{1} << bits) - 1;
}

// The low `bits` bits of `data` in the other order.
inline std::uint64_t reverse_bits(std::uint64_t data, int bits) {
    std::uint64_t c = 0;
    for (int i = 0; i < bits && i < 64; ++i) {
        if ((data >> i) & 1)
            c |= std::uint64_t{1} << (bits - 1 - i);
    }
    return c;
}

// A word LIRC compares without regard to case.
inline bool same(std::string_view a, const char* b) {
    const std::string copy(a);
    return strcasecmp(copy.c_str(), b) == 0;
}

}  // namespace lumivex::lircd
