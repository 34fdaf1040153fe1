// Signals the tests send: built like the captures of real remotes.
#pragma once

#include <initializer_list>
#include <vector>

namespace lumivex::test {

// A pulse-distance code as NEC remotes send it: lead code 9000/4500 us, the
// bits of `bytes` least significant bit first as 560/560 (0) or 560/1690 (1),
// then 560 us and a long final gap. Four bytes give 68 levels.
inline std::vector<double> nec_like(std::initializer_list<int> bytes) {
    std::vector<double> levels{9000, 4500};
    for (int byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            levels.push_back(560);
            levels.push_back(((byte >> bit) & 1) != 0 ? 1690 : 560);
        }
    }
    levels.push_back(560);
    levels.push_back(40000);
    return levels;
}

}  // namespace lumivex::test
