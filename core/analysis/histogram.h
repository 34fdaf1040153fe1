// The duration histogram of a capture: marks (high levels, even indices) and
// spaces (low levels, odd indices) counted separately in bins of equal width
// on a logarithmic scale, since IR timings span 200 µs to 100 ms. Clusters
// of close durations tell how many distinct timings a signal uses and how far
// each spreads. The decoder's coefficient K is shown on it as the space that
// separates a 0 from a 1 after a typical mark.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace lumivex {

inline constexpr int kHistogramBinsPerDecade = 24;
// Two sorted durations further apart than this ratio start a new cluster.
inline constexpr double kClusterGapRatio = 1.25;

struct HistogramBin {
    double from_us = 0;  // lower edge, included
    double to_us = 0;    // upper edge, excluded
    int marks = 0;
    int spaces = 0;
};

struct DurationCluster {
    int count = 0;
    double shortest_us = 0;
    double longest_us = 0;
    double mean_us = 0;
    // (longest - shortest) / mean in percent.
    double spread_percent() const;
};

struct DurationHistogram {
    std::vector<HistogramBin> bins;  // from the bin of the shortest level to the longest's
    int marks = 0;
    int spaces = 0;
    int ignored = 0;  // levels that are not positive finite durations
    int bins_per_decade = kHistogramBinsPerDecade;
    long long first_step = 0;  // bin i covers 10^((first_step + i) / bins_per_decade) up
    int largest_count() const;
    // The bin a duration falls into, or -1 outside the bins.
    int bin_of(double duration_us) const;
    std::vector<DurationCluster> mark_clusters;
    std::vector<DurationCluster> space_clusters;
};

DurationHistogram duration_histogram(std::span<const double> levels,
                                     int bins_per_decade = kHistogramBinsPerDecade);

// Clusters of the given durations, shortest first.
std::vector<DurationCluster> duration_clusters(std::vector<double> durations);

// The space duration at which the decoder's reading of a pair turns from 0 to
// 1 for coefficient K after the median mark of the bit pairs (every pair
// after the first): the shortest space the decoder reads as 1, about
// (K + 1) / 10 of that mark. Nothing without bit pairs.
std::optional<double> coefficient_space_threshold(std::span<const double> levels, int coefficient);

}  // namespace lumivex
