#include "core/protocols/coefficient.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

// Ratios at or above this are the end of a code or 0-bits beyond any K.
constexpr double kRatioCeiling = 5.0;

void collect_ratios(std::span<const double> levels, std::vector<double>& ratios) {
    for (std::size_t k = 2; k + 1 < levels.size(); k += 2) {
        const double high = levels[k];
        const double low = levels[k + 1];
        if (!(high > 0))
            break;
        const double q = low / high;
        if (q * 10 > 60)
            break;  // where the decoder ends the code
        if (q < kRatioCeiling && q > 0)
            ratios.push_back(q);
    }
}

}  // namespace

std::optional<int> propose_coefficient(std::span<const std::span<const double>> captures) {
    std::vector<double> ratios;
    for (std::span<const double> levels : captures)
        collect_ratios(levels, ratios);
    if (ratios.empty())
        return std::nullopt;
    std::sort(ratios.begin(), ratios.end());
    std::optional<int> best;
    double best_margin = 0;
    for (int k = kCoefficientLowest; k <= kCoefficientHighest; ++k) {
        const double threshold = (k + 1) / 10.0;
        // The largest ratio read as 0 and the smallest read as 1.
        const auto first_one = std::lower_bound(ratios.begin(), ratios.end(), threshold);
        if (first_one == ratios.begin() || first_one == ratios.end())
            continue;
        const double below = *(first_one - 1);
        const double above = *first_one;
        const double margin = std::min(std::log(threshold / below), std::log(above / threshold));
        if (margin > best_margin) {
            best_margin = margin;
            best = k;
        }
    }
    return best;
}

std::optional<int> propose_coefficient(std::span<const double> levels) {
    const std::span<const double> one[] = {levels};
    return propose_coefficient(one);
}

}  // namespace lumivex
