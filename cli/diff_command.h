// lumivex-cli diff [--range P%] A B
// Compares two captures level by level. A and B are waveform files, each
// FILE (its first channel) or FILE:CHANNEL (channel 1..4); A is the
// reference. A level of B differs when it lies outside A's level +- P%
// (20% unless given, the tester's default), and a level only one of them
// has differs too. Prints the differing levels and a summary line.
// Exit status: 0 all levels within the range, 1 some differ, 2 a usage
// error or a capture that cannot be read.
#pragma once

#include <iosfwd>
#include <string>

#include "core/tester/tester_texts.h"

namespace lumivex {

struct DiffOptions {
    std::string range{kPassRangeDefault};
    std::string a;
    std::string b;
};

inline constexpr int kDiffWithin = 0;
inline constexpr int kDiffDiffers = 1;
inline constexpr int kDiffTrouble = 2;

int run_diff(const DiffOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lumivex
