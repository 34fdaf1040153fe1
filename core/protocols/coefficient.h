// The automatic coefficient: the code decoder reads a pair as a 1 when
// floor(10 * low / high) > K, i.e. when low / high >= (K + 1) / 10. From the
// low/high ratios of the bit pairs of one or more captures, propose the K
// whose threshold lies farthest (on a log scale) from the nearest ratio of
// either class.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace lumivex {

inline constexpr int kCoefficientLowest = 1;
inline constexpr int kCoefficientHighest = 60;

// Each capture: levels high then low (pair 0 is the lead code and is left
// out). Nothing when no K separates two classes of ratios.
std::optional<int> propose_coefficient(std::span<const std::span<const double>> captures);
std::optional<int> propose_coefficient(std::span<const double> levels);

}  // namespace lumivex
