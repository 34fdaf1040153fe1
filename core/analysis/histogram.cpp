/*
 * Builds the duration histogram: duration_histogram splits positive finite levels into marks (even
 * indices) and spaces (odd indices), lays out logarithmic bins from the shortest duration's step
 * to the longest's, counts each duration into its bin through bin_of, and groups each list with
 * duration_clusters. coefficient_space_threshold works separately on the raw levels, searching for
 * the space at which the decoder's ratio_code first reads more than K.
 */
#include "core/analysis/histogram.h"

#include <algorithm>
#include <cmath>

#include "core/decoding/code_decoder.h"

namespace lumivex {

double DurationCluster::spread_percent() const {
    // With no positive mean the spread is reported as 0.
    return mean_us > 0 ? (longest_us - shortest_us) / mean_us * 100.0 : 0;
}

int DurationHistogram::largest_count() const {
    int largest = 0;
    for (const HistogramBin& bin : bins)
        largest = std::max({largest, bin.marks, bin.spaces});
    return largest;
}

int DurationHistogram::bin_of(double duration_us) const {
    // log10 needs a positive finite value, so other durations have no bin.
    if (bins.empty() || !std::isfinite(duration_us) || duration_us <= 0)
        return -1;
    // The same floor used to build the bins, so a duration counted by duration_histogram maps back
    // to its own bin.
    const auto step = static_cast<long long>(std::floor(std::log10(duration_us) * bins_per_decade));
    const long long index = step - first_step;
    return index >= 0 && index < static_cast<long long>(bins.size()) ? static_cast<int>(index) : -1;
}

std::vector<DurationCluster> duration_clusters(std::vector<double> durations) {
    std::sort(durations.begin(), durations.end());
    std::vector<DurationCluster> clusters;
    double sum = 0;
    for (double d : durations) {
        // Each sorted duration is compared with the previous one, not with the cluster's first, so
        // 100, 120, 145 and 180 form one cluster although 180 is 1.8 times 100.
        if (clusters.empty() || d > clusters.back().longest_us * kClusterGapRatio) {
            if (!clusters.empty())
                clusters.back().mean_us = sum / clusters.back().count;
            // count and mean start at 0; the lines below add this first duration.
            clusters.push_back({0, d, d, 0});
            sum = 0;
        }
        DurationCluster& c = clusters.back();
        ++c.count;
        c.longest_us = d;
        sum += d;
    }
    if (!clusters.empty())
        clusters.back().mean_us = sum / clusters.back().count;
    return clusters;
}

DurationHistogram duration_histogram(std::span<const double> levels, int bins_per_decade) {
    DurationHistogram histogram;
    std::vector<double> marks;
    std::vector<double> spaces;
    for (std::size_t j = 0; j < levels.size(); ++j) {
        const double d = levels[j];
        if (!std::isfinite(d) || d <= 0) {
            ++histogram.ignored;
            continue;
        }
        (j % 2 == 0 ? marks : spaces).push_back(d);
    }
    histogram.marks = static_cast<int>(marks.size());
    histogram.spaces = static_cast<int>(spaces.size());
    // The mark, space and ignored counts are kept even when no bins are made.
    if ((marks.empty() && spaces.empty()) || bins_per_decade <= 0)
        return histogram;

    // Starting at infinity lets the first duration become the shortest; at least one list is
    // non-empty here, so both bounds end finite.
    double shortest = INFINITY;
    double longest = 0;
    for (const auto* list : {&marks, &spaces}) {
        for (double d : *list) {
            shortest = std::min(shortest, d);
            longest = std::max(longest, d);
        }
    }
    // Bin i covers [10^((first + i) / n), 10^((first + i + 1) / n)).
    const double n = bins_per_decade;
    const auto first = static_cast<long long>(std::floor(std::log10(shortest) * n));
    const auto last = static_cast<long long>(std::floor(std::log10(longest) * n));
    // Inclusive of both steps: shortest 500 µs and longest 1000 µs at 24 per decade give steps
    // 64..72, nine bins.
    for (long long i = first; i <= last; ++i) {
        histogram.bins.push_back({std::pow(10.0, static_cast<double>(i) / n),
                                  std::pow(10.0, static_cast<double>(i + 1) / n), 0, 0});
    }
    // Set before counting, because bin_of reads both.
    histogram.bins_per_decade = bins_per_decade;
    histogram.first_step = first;
    const auto add = [&](double d, bool mark) {
        // Every duration lies between shortest and longest, whose steps bound the bins, so bin_of
        // does not return -1 here.
        HistogramBin& bin = histogram.bins[static_cast<std::size_t>(histogram.bin_of(d))];
        ++(mark ? bin.marks : bin.spaces);
    };
    for (double d : marks)
        add(d, true);
    for (double d : spaces)
        add(d, false);
    histogram.mark_clusters = duration_clusters(marks);
    histogram.space_clusters = duration_clusters(spaces);
    return histogram;
}

std::optional<double> coefficient_space_threshold(std::span<const double> levels, int coefficient) {
    std::vector<double> bit_marks;
    // Starts at level 2 and steps over pairs, skipping the first pair, and keeps only marks that
    // have a following space.
    for (std::size_t j = 2; j + 1 < levels.size(); j += 2) {
        if (std::isfinite(levels[j]) && levels[j] > 0)
            bit_marks.push_back(levels[j]);
    }
    if (bit_marks.empty())
        return std::nullopt;
    // For an even count this takes the upper median, e.g. the third of four marks.
    const auto middle = bit_marks.begin() + static_cast<std::ptrdiff_t>(bit_marks.size() / 2);
    std::nth_element(bit_marks.begin(), middle, bit_marks.end());
    const double mark = *middle;
    // (K + 1) / 10 of the mark, then up to the first duration the decoder's
    // own ratio reads as more than K (the quotient is rounded before it is
    // scaled, so the exact product can still read as K).
    double threshold = (coefficient + 1) / 10.0 * mark;
    // Steps upward, at most 64 representable doubles, until the decoder reads the space as more
    // than K.
    for (int step = 0; step < 64 && ratio_code(mark, threshold) <= coefficient; ++step)
        threshold = std::nextafter(threshold, INFINITY);
    // Then steps down while the next smaller value still reads above K, so the result is the
    // smallest such value.
    while (ratio_code(mark, std::nextafter(threshold, 0.0)) > coefficient)
        threshold = std::nextafter(threshold, 0.0);
    return threshold;
}

}  // namespace lumivex
