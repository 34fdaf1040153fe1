// Captures of common remote controls that the simulated box of the demo
// sends in turn, so that the program can be seen at work without a box.
#pragma once

#include <string>
#include <vector>

namespace lumivex {

struct DemoCapture {
    std::string name;
    std::vector<double> levels;  // high, low, high, low ... in microseconds
};

// NEC key, NEC repeat frame, Samsung key, Sony 12-bit key, RC5 key and an
// air-conditioner frame of more than 100 pairs, in that order. Every capture
// is an even number of levels that a frame can carry.
const std::vector<DemoCapture>& demo_captures();

}  // namespace lumivex
