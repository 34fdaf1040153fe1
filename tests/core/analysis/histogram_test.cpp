#include "core/analysis/histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/decoding/code_decoder.h"
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

using test::nec_like;

TEST(DurationHistogram, MarksAndSpacesAreCountedApartInTheirBins) {
    const auto levels = nec_like({0xBA, 0x45, 0xFF, 0x00});  // 16 ones
    const DurationHistogram h = duration_histogram(levels);
    EXPECT_EQ(h.marks, 34);
    EXPECT_EQ(h.spaces, 34);
    EXPECT_EQ(h.ignored, 0);
    int marks = 0;
    int spaces = 0;
    for (const HistogramBin& bin : h.bins) {
        marks += bin.marks;
        spaces += bin.spaces;
        EXPECT_LT(bin.from_us, bin.to_us);
    }
    EXPECT_EQ(marks, 34);
    EXPECT_EQ(spaces, 34);
    // Each timing sits in the bin that covers it.
    const auto at = [&](double d) { return h.bins.at(static_cast<std::size_t>(h.bin_of(d))); };
    for (double d : {560.0, 1690.0, 4500.0, 9000.0, 40000.0}) {
        EXPECT_LE(at(d).from_us, d);
        EXPECT_GT(at(d).to_us, d);
    }
    EXPECT_EQ(at(560).marks, 33);
    EXPECT_EQ(at(560).spaces, 16);
    EXPECT_EQ(at(1690).spaces, 16);
    EXPECT_EQ(at(1690).marks, 0);
    EXPECT_EQ(at(9000).marks, 1);
    EXPECT_EQ(at(40000).spaces, 1);
    EXPECT_EQ(h.largest_count(), 33);
    // The bins run from the shortest level's to the longest's.
    EXPECT_EQ(h.bin_of(560), 0);
    EXPECT_EQ(h.bin_of(40000), static_cast<int>(h.bins.size()) - 1);
    EXPECT_EQ(h.bin_of(100), -1);
    // 24 bins per decade: 560 .. 40000 spans about 1.85 decades.
    EXPECT_EQ(h.bins.size(), 46u);

    ASSERT_EQ(h.mark_clusters.size(), 2u);
    ASSERT_EQ(h.space_clusters.size(), 4u);
    EXPECT_EQ(h.space_clusters[1].count, 16);
    EXPECT_DOUBLE_EQ(h.space_clusters[1].mean_us, 1690);
}

TEST(DurationHistogram, LevelsThatAreNoDurationsAreLeftOut) {
    const std::vector<double> levels{0, -5, NAN, 560, INFINITY, 1690};
    const DurationHistogram h = duration_histogram(levels);
    EXPECT_EQ(h.ignored, 4);
    EXPECT_EQ(h.marks, 0);
    EXPECT_EQ(h.spaces, 2);
    EXPECT_TRUE(duration_histogram({}).bins.empty());
    EXPECT_TRUE(duration_histogram(levels, 0).bins.empty());
}

TEST(DurationClusters, SpreadOfAJitteredTiming) {
    const auto clusters = duration_clusters({600, 540, 1700, 560, 580, 1650, 1680, 520});
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].count, 5);
    EXPECT_EQ(clusters[0].shortest_us, 520);
    EXPECT_EQ(clusters[0].longest_us, 600);
    EXPECT_DOUBLE_EQ(clusters[0].mean_us, 560);
    EXPECT_NEAR(clusters[0].spread_percent(), 80.0 / 560 * 100, 1e-9);
    EXPECT_EQ(clusters[1].count, 3);
    // Close steps chain into one cluster: each is within 25% of the one before.
    EXPECT_EQ(duration_clusters({100, 120, 145, 175}).size(), 1u);
    EXPECT_EQ(duration_clusters({100, 126}).size(), 2u);
}

TEST(CoefficientThreshold, IsWhereTheDecoderTurnsFromZeroToOne) {
    auto levels = nec_like({0x78, 0x56, 0x34, 0x12});
    // Bit marks of 500, 560 and 600: the median is 560.
    levels[2] = 500;
    levels[4] = 600;
    for (int k : {5, 10, 20, 30, 45}) {
        const auto threshold = coefficient_space_threshold(levels, k);
        ASSERT_TRUE(threshold) << k;
        EXPECT_NEAR(*threshold, (k + 1) / 10.0 * 560, 1e-9) << k;
        // A pair of the median mark reads as 1 from the threshold on, and
        // as 0 just below it.
        EXPECT_GT(ratio_code(560, *threshold), k);
        EXPECT_LE(ratio_code(560, std::nextafter(*threshold, 0.0)), k);
    }
    // Only the lead pair: no bits to measure.
    EXPECT_FALSE(coefficient_space_threshold(std::vector<double>{9000, 4500}, 20));
}

}  // namespace
}  // namespace lumivex
