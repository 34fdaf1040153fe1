/*
 * Tests frame decoding: the formulas that turn three count bytes into high and low level
 * durations, the pair count taken from four count bytes, which frame positions carry level data,
 * and how FrameCollector fills a ChannelStore report by report and decodes once the last report
 * arrives. The store is state shared across frames. report_count tracks the frame under way. Each
 * channel keeps its levels, pair count, ready flag and text. The tester fields get a copy only
 * while tester_active is set. Frames come from encode_frame or frame_with_values, and feed drives
 * a collector through all of a frame's reports.
 */
#include "core/capture/frame_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/capture/level_line.h"
#include "tests/core/capture/frame_test_support.h"

namespace lumivex {
namespace {

using test::feed;
using test::frame_with_values;

// Tenths of a microsecond, exactly: 600 * duration = 50 * count + offset + 3888 * H.
std::int64_t exact_tenths(int m, int l, int h, std::int64_t offset600) {
    // offset600 is 852 for a high level and 1008 for a low one. Divided by 600 these are the 1.42
    // and 1.68 µs constant terms, and 3888/600 gives the 6.48 µs per H step.
    const std::int64_t count = h * 65536 + m * 256 + l;
    // The integer division truncates. For (26, 64, 0) the count is 6720, so the high level is
    // (336000 + 852) / 60 = 5614 tenths, or 561.4 µs. The low level is (336000 + 1008) / 60 = 5616
    // tenths, or 561.6 µs.
    return (50 * count + offset600 + 3888 * h) / 60;
}

// Walks all 16,777,216 byte triples, so the double formulas must truncate to the same tenth as the
// integer form everywhere. Mismatches are counted so that one pair of checks covers every triple.
TEST(DurationFormula, AgreesWithExactArithmeticForEveryByteTriple) {
    std::int64_t high_mismatches = 0;
    std::int64_t low_mismatches = 0;
    for (int h = 0; h < 256; ++h) {
        for (int m = 0; m < 256; ++m) {
            for (int l = 0; l < 256; ++l) {
                const auto um = static_cast<std::uint8_t>(m);
                const auto ul = static_cast<std::uint8_t>(l);
                const auto uh = static_cast<std::uint8_t>(h);
                const double hi = high_level_us(um, ul, uh);
                const double lo = low_level_us(um, ul, uh);
                if (hi != static_cast<double>(exact_tenths(m, l, h, 852)) / 10.0) {
                    ++high_mismatches;
                }
                if (lo != static_cast<double>(exact_tenths(m, l, h, 1008)) / 10.0) {
                    ++low_mismatches;
                }
            }
        }
    }
    EXPECT_EQ(high_mismatches, 0);
    EXPECT_EQ(low_mismatches, 0);
}

struct DurationCase {
    int m, l, h;
    double high, low;
};

// (165, 129, 1) is count 107905. The high level comes to 89999 tenths, 8999.9 µs, and the low
// level to 90002 tenths, 9000.2 µs. The all-255 triple gives the largest durations three bytes can
// carry.
TEST(DurationFormula, KnownValues) {
    const DurationCase cases[] = {
        {26, 64, 0, 561.4, 561.6},
        {0, 0, 6, 32808.3, 32808.5},
        {165, 129, 1, 8999.9, 9000.2},
        {0, 0, 0, 1.4, 1.6},
        {255, 255, 255, 1399755.0, 1399755.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << "," << c.l << "," << c.h);
        const auto m = static_cast<std::uint8_t>(c.m);
        const auto l = static_cast<std::uint8_t>(c.l);
        const auto h = static_cast<std::uint8_t>(c.h);
        EXPECT_EQ(high_level_us(m, l, h), c.high);
        EXPECT_EQ(low_level_us(m, l, h), c.low);
    }
}

TEST(DurationFormula, RoundingGuardIsNeeded) {
    // Without the added 0.00016 the double computation falls a tenth short.
    const double raw = (6 * 65536.0) / 12.0 + 1.42 + 6.48 * 6;
    // In exact arithmetic the raw value is 32768 + 1.42 + 38.88 = 32808.3, but as a double times
    // ten it lands just below 328083, so truncation gives 32808.2.
    EXPECT_EQ(static_cast<double>(static_cast<std::int64_t>(raw * 10.0)) / 10.0, 32808.2);
    EXPECT_EQ(high_level_us(0, 0, 6), 32808.3);
}

// Adds the four count bytes and divides by six using integer division. For example, 20 + 20 + 19 =
// 59 gives 9, and the largest sum, 1020, gives 170.
TEST(FramePairCount, SumOfCountBytesDividedBySixRoundedDown) {
    EXPECT_EQ(frame_pair_count(60, 0, 0, 0), 10);
    EXPECT_EQ(frame_pair_count(20, 20, 19, 0), 9);  // 59
    EXPECT_EQ(frame_pair_count(5, 6, 0, 0), 1);     // 11
    EXPECT_EQ(frame_pair_count(0, 0, 0, 0), 0);
    EXPECT_EQ(frame_pair_count(255, 255, 255, 255), 170);
}

// The data positions number exactly kFrameValueCount. Positions 0..2 and the ends 444 and 447, 700
// and 703, 764 and 767, and 828 and 831 are not data, while the positions beside them are.
// Positions 828..831 are bytes 60..63 of report 12, where frame_with_values puts the count bytes.
TEST(FrameLayout, LevelDataPositions) {
    int count = 0;
    for (int p = 0; p < kFramePositions; ++p)
        count += is_level_data_position(p) ? 1 : 0;
    EXPECT_EQ(count, kFrameValueCount);
    for (int p : {0, 1, 2, 444, 447, 700, 703, 764, 767, 828, 831}) {
        EXPECT_FALSE(is_level_data_position(p)) << p;
    }
    for (int p : {3, 443, 448, 699, 704, 763, 768, 827})
        EXPECT_TRUE(is_level_data_position(p)) << p;
}

// Each test gets a fresh ChannelStore. Tests that use another channel set current_channel before
// feeding.
class FrameDecoding : public testing::Test {
  protected:
    ChannelStore store;
};

// The sum 60 gives n = 10, but only 2·(n−1) = 18 levels are decoded. pair_count keeps n, while
// wave_levels and the text hold nine pairs, numbered 1H to 18L.
TEST_F(FrameDecoding, NinePairsFromCountSixty) {
    // Pair k: high from (26, 64, 0) = 561.4, low from (165, 129, 1) = 9000.2.
    std::vector<std::uint8_t> values;
    for (int k = 0; k < 9; ++k)
        values.insert(values.end(), {26, 64, 0, 165, 129, 1});
    const DecodedFrame frame = feed(store, frame_with_values(values, {60, 0, 0, 0}));
    EXPECT_EQ(frame.n, 10);
    EXPECT_EQ(frame.level_count, 18);
    const Channel& ch = store.channel(1);
    EXPECT_EQ(ch.pair_count, 10);
    EXPECT_EQ(ch.channel_ready, 1);
    EXPECT_EQ(ch.wave_levels[16], 561.4);
    EXPECT_EQ(ch.wave_levels[17], 9000.2);
    EXPECT_TRUE(ch.channel_text.ends_with("17H_561.4 18L_9000.2 "));
    EXPECT_EQ(ch.channel_text, frame.level_line);
    // report_count is back to 0 because the frame completed.
    EXPECT_EQ(store.report_count, 0);
}

// encode_frame builds reports from durations, so decoding gives the same four levels back,
// numbered from 1 with H and L alternating.
TEST_F(FrameDecoding, LevelLineOfTwoPairs) {
    const std::vector<double> levels{9000, 4500, 560, 1690};
    auto reports = encode_frame(levels);
    ASSERT_TRUE(reports) << reports.error();
    const DecodedFrame frame = feed(store, *reports);
    EXPECT_EQ(frame.level_line, "1H_9000 2L_4500 3H_560 4L_1690 ");
}

// Sums 0 to 11 give n of 0 or 1, so no pair is decoded. The channel still becomes ready, with
// pair_count n and empty text. channel_ready is cleared on each round so that every frame has to
// set it again.
TEST_F(FrameDecoding, FewerThanTwoPairsLoadsAnEmptyChannel) {
    for (std::uint8_t sum : {0, 5, 6, 11}) {
        SCOPED_TRACE(int{sum});
        store.channel(2).channel_ready = 0;
        store.current_channel = 2;
        const DecodedFrame frame = feed(store, frame_with_values({}, {sum, 0, 0, 0}));
        EXPECT_EQ(frame.level_line, "");
        EXPECT_EQ(store.channel(2).channel_ready, 1);
        EXPECT_EQ(store.channel(2).pair_count, sum / 6);
        EXPECT_EQ(store.channel(2).channel_text, "");
    }
}

// The count bytes claim far more pairs than fit (970 / 6 = 161, or 1020 / 6 = 170). Only the 135
// pairs held are decoded, giving 270 levels, and pair_count is capped at 136, one above the pairs
// held, as n is elsewhere.
TEST_F(FrameDecoding, CountBeyondTheFrameDecodesTheHundredThirtyFivePairsItHolds) {
    std::vector<std::uint8_t> values(kFrameValueCount, 0);
    for (int k = 0; k < 135; ++k) {
        for (int level = 0; level < 2; ++level) {
            values[static_cast<std::size_t>(6 * k + 3 * level)] = 26;
            values[static_cast<std::size_t>(6 * k + 3 * level + 1)] = 64;
        }
    }
    values[810] = 255;  // the three values after the last pair are never read
    for (std::uint8_t c : {std::uint8_t{255}, std::uint8_t{205}}) {
        const DecodedFrame frame = feed(store, frame_with_values(values, {255, 255, 255, c}));
        EXPECT_GT(frame.n, 136);
        EXPECT_EQ(frame.level_count, 270);
        EXPECT_EQ(store.channel(1).pair_count, 136);
        EXPECT_EQ(store.channel(1).wave_levels[269], 561.6);
        EXPECT_TRUE(store.channel(1).channel_text.ends_with("269H_561.4 270L_561.6 "));
        EXPECT_EQ(store.report_count, 0);
    }
}

// After report r, report_count is r + 1. add_report gives a frame only for the last report, when
// the count drops back to 0. Three frames in a row show the reset happens for each one.
TEST_F(FrameDecoding, ReportCountRisesPerReportAndReturnsToZeroAfterEachFrame) {
    const std::vector<double> levels{9000, 4500};
    auto reports = encode_frame(levels);
    ASSERT_TRUE(reports);
    FrameCollector collector(store);
    for (int frame = 0; frame < 3; ++frame) {
        for (int r = 0; r < kFrameReports; ++r) {
            const bool complete = collector.add_report((*reports)[static_cast<std::size_t>(r)]);
            EXPECT_EQ(complete, r == kFrameReports - 1);
            EXPECT_EQ(store.report_count, complete ? 0 : r + 1);
        }
        EXPECT_EQ(store.report_count, 0);
        EXPECT_EQ(store.channel(1).channel_text, "1H_9000 2L_4500 ");
    }
}

// The bytes past 64, filled with 0xEE here, do not change the result, so the text matches that
// from 64-byte reports.
TEST_F(FrameDecoding, LongReportsContributeTheirFirstSixtyFourBytes) {
    const std::vector<double> levels{9000, 4500, 560, 1690};
    auto reports = encode_frame(levels);
    ASSERT_TRUE(reports);
    FrameCollector collector(store);
    for (const Report& r : *reports) {
        std::vector<std::uint8_t> longer(r.begin(), r.end());
        longer.resize(100, 0xEE);
        collector.add_report(longer);
    }
    EXPECT_EQ(store.channel(1).channel_text, "1H_9000 2L_4500 3H_560 4L_1690 ");
}

TEST_F(FrameDecoding, ShortReportsKeepThePreviousFramesCells) {
    const std::vector<double> first{9000, 4500, 560, 1690};
    const std::vector<double> second{2400, 600, 1200, 600};
    auto a = encode_frame(first);
    auto b = encode_frame(second);
    ASSERT_TRUE(a && b);
    feed(store, *a);
    // The second frame's first report brings only bytes 0..8: pair 0's high
    // level (positions 3..5) and low level (6..8). Pair 1 lies in bytes 9..14,
    // which keep the first frame's bytes.
    FrameCollector collector(store);
    for (std::size_t r = 0; r < kFrameReports; ++r) {
        const Report& report = (*b)[r];
        // Only report 0 is cut short. The last report still brings the count bytes, so the frame
        // decodes two pairs.
        const std::size_t size = r == 0 ? 9 : 64;
        collector.add_report(std::span(report.data(), size));
    }
    EXPECT_EQ(store.channel(1).channel_text, "1H_2400 2L_600 3H_560 4L_1690 ");
    EXPECT_EQ(store.report_count, 0);
}

// Empty reports leave the count bytes at 0, so n is 0. The frame is still decoded and the channel
// marked ready.
TEST_F(FrameDecoding, CellsNoFrameHasWrittenCountAsZero) {
    // A first frame of empty reports: every level cell is 0 and the count is 0.
    FrameCollector collector(store);
    for (int r = 0; r < kFrameReports; ++r)
        collector.add_report({});
    EXPECT_EQ(store.channel(1).pair_count, 0);
    EXPECT_EQ(store.channel(1).channel_ready, 1);
}

// The channel under current_channel gets the levels either way, but tester_levels gets them only
// while tester_active is non-zero.
TEST_F(FrameDecoding, TesterHandOffOnlyWhileActive) {
    const std::vector<double> levels{9000, 4500, 560, 1690};
    auto reports = encode_frame(levels);
    ASSERT_TRUE(reports);
    feed(store, *reports);
    EXPECT_EQ(store.tester_level_count, 0);
    EXPECT_EQ(store.tester_levels[0], 0.0);

    store.tester_active = 1;
    store.current_channel = 3;
    feed(store, *reports);
    EXPECT_EQ(store.tester_level_count, 4);
    EXPECT_EQ(store.tester_levels[3], 1690.0);
    EXPECT_EQ(store.channel(3).wave_levels[3], 1690.0);

    // A shorter capture rewrites only its own entries.
    const std::vector<double> shorter{2400, 600};
    auto short_reports = encode_frame(shorter);
    ASSERT_TRUE(short_reports);
    feed(store, *short_reports);
    // tester_level_count follows the latest frame, while tester_levels[3] keeps 1690 from the
    // earlier frame. Readers must therefore stop at the count.
    EXPECT_EQ(store.tester_level_count, 2);
    EXPECT_EQ(store.tester_levels[0], 2400.0);
    EXPECT_EQ(store.tester_levels[3], 1690.0);
}

// Calls collect_report, trace_after_report and decode_frame by hand so the trace can be checked
// between steps. trailer_7 and trailer_11 are bytes 60..63 of the seventh and eleventh reports
// written as decimals with no separator, so 7,0,0,0 reads 7000 and 0,0,0,11 reads 00011.
TEST_F(FrameDecoding, DiagnosticTraceShowsTrailersAndCounts) {
    auto reports = frame_with_values({}, {60, 1, 2, 3});
    reports[6][60] = 7;
    reports[10][63] = 11;
    FrameTrace trace;
    for (std::size_t r = 0; r < 12; ++r) {
        collect_report(store, reports[r]);
        trace_after_report(store, trace);
    }
    EXPECT_EQ(trace.run_state, "运行中");
    EXPECT_EQ(trace.report_counter, "12");
    EXPECT_EQ(trace.trailer_7, "7000");
    EXPECT_EQ(trace.trailer_11, "00011");
    EXPECT_EQ(trace.count_bytes, "0 0 0 0");  // report 13 not yet here
    ASSERT_TRUE(collect_report(store, reports[12]));
    trace_after_report(store, trace);
    EXPECT_EQ(trace.count_bytes, "60 1 2 3");
    // After decoding, value_counter shows 813 and pair_count shows 11, from the sum 66 divided by
    // six. run_state changes from the text it held while reports arrived to ok.
    const DecodedFrame frame = decode_frame(store);
    trace_after_decode(frame, trace);
    EXPECT_EQ(trace.value_counter, "813");
    EXPECT_EQ(trace.pair_count, "11");
    EXPECT_EQ(trace.run_state, "ok");
}

}  // namespace
}  // namespace lumivex
