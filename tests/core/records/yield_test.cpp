#include "core/records/record_store.h"

#include <gtest/gtest.h>

#include "tests/core/records/records_support.h"

namespace lumivex {
namespace {

using test::sample_record;

constexpr std::int64_t kDay = 86400000;
constexpr std::int64_t kMay1 = 1714521600000;  // 2024-05-01T00:00Z, 08:00 at +08:00

TEST(Yield, UnitsRetestedCountOnceWithTheirFirstAndLastVerdict) {
    const std::vector<Record> records = {
        sample_record("S1", kMay1, "A", Verdict::Pass),
        sample_record("S1", kMay1 + 1, "B", Verdict::Fail),
        sample_record("S1", kMay1 + 2, "B", Verdict::Pass),  // B passes on its retest
        sample_record("S2", kMay1 + 3, "C", Verdict::Fail),
        sample_record("S2", kMay1 + 4, "D", Verdict::Pass),
        sample_record("S2", kMay1 + 5, "D", Verdict::Fail),  // D fails a later retest
        // A capture record is not a unit; units exist, so it is left out.
        sample_record("S2", kMay1 + 6, "E", Verdict::Pass, RecordKind::Capture),
    };
    const auto by_station = yield_rows(records, YieldGroup::Station);
    ASSERT_EQ(by_station.size(), 2u);
    EXPECT_EQ(by_station[0], (YieldRow{"S1", 2, 2, 0, 1}));
    EXPECT_EQ(by_station[1], (YieldRow{"S2", 2, 0, 2, 1}));
    EXPECT_DOUBLE_EQ(by_station[0].first_pass_yield(), 0.5);
    EXPECT_DOUBLE_EQ(by_station[0].final_yield(), 1.0);
    EXPECT_DOUBLE_EQ(by_station[1].first_pass_yield(), 0.5);
    EXPECT_DOUBLE_EQ(by_station[1].final_yield(), 0.0);
    EXPECT_EQ(yield_rows(records, YieldGroup::TestFile),
              (std::vector<YieldRow>{{"TV-remote.txt", 4, 2, 2, 2}}));
}

TEST(Yield, DaysAreTheStationsLocalDays) {
    // 23:30 UTC is already the next day at +08:00.
    const std::vector<Record> records = {
        sample_record("S1", kMay1 - kDay / 48, "A", Verdict::Pass),
        sample_record("S1", kMay1 + kDay - kDay / 48, "B", Verdict::Pass),
    };
    EXPECT_EQ(yield_rows(records, YieldGroup::Day),
              (std::vector<YieldRow>{{"2024-05-01", 1, 1, 0, 1}, {"2024-05-02", 1, 1, 0, 1}}));
}

TEST(Yield, PerKeyCountsCapturesWithoutSerialEachAsAnItem) {
    std::vector<Record> records;
    for (int i = 0; i < 3; ++i)
        records.push_back(sample_record("S1", kMay1 + i, "", Verdict::Pass, RecordKind::Capture));
    Record none = sample_record("S1", kMay1 + 9, "", Verdict::Fail, RecordKind::Capture);
    none.judged_key = KeyRef{5, "MUTE"};
    none.keys_matched.clear();
    records.push_back(none);
    records.push_back(sample_record("S1", kMay1 + 10, "Z", Verdict::Fail));  // a unit: not per key
    EXPECT_EQ(yield_rows(records, YieldGroup::Key),
              (std::vector<YieldRow>{{"3=VOL+", 3, 3, 0, 3}, {"5=MUTE", 1, 0, 1, 0}}));
    EXPECT_TRUE(yield_rows({}, YieldGroup::Key).empty());
}

TEST(DeviationHistogram, PassedCapturesFillBinsOfTheirKey) {
    std::vector<Record> records;
    for (const double worst : {1.0, -3.9, 4.0, 19.0, 25.0}) {
        Record r = sample_record("S1", kMay1, "", Verdict::Pass, RecordKind::Capture);
        r.worst_deviation_percent = worst;
        r.worst_level = worst > 10 ? 21 : 2;
        records.push_back(r);
    }
    Record failed = sample_record("S1", kMay1, "", Verdict::Fail, RecordKind::Capture);
    records.push_back(failed);  // a fail is not a drift of a passing unit
    const auto histograms = deviation_histograms(records, 4, 5);
    ASSERT_EQ(histograms.size(), 1u);
    EXPECT_EQ(histograms[0].key, (KeyRef{3, "VOL+"}));
    EXPECT_EQ(histograms[0].counts, (std::vector<int>{2, 1, 0, 0, 2}));
    EXPECT_EQ(histograms[0].worst_levels, (std::map<int, int>{{2, 3}, {21, 2}}));
    EXPECT_TRUE(deviation_histograms(records, 0, 5).empty());
}

TEST(MemoryStore, QueriesFilterAndTheSameIdIsKeptOnce) {
    MemoryRecordStore store;
    const Record a = sample_record("S1", kMay1, "A", Verdict::Pass);
    Record b = sample_record("S2", kMay1 + kDay, "B", Verdict::Fail);
    b.test_file = "other.txt";
    ASSERT_TRUE(store.commit(a));
    ASSERT_TRUE(store.commit(b));
    ASSERT_TRUE(store.commit(a));
    EXPECT_EQ(store.query({})->size(), 2u);
    EXPECT_EQ(*store.query({kMay1 + 1, {}, {}, {}}), std::vector<Record>{b});
    EXPECT_EQ(*store.query({{}, "S1", {}, {}}), std::vector<Record>{a});
    EXPECT_EQ(*store.query({{}, {}, "other.txt", {}}), std::vector<Record>{b});
    EXPECT_TRUE(store.query({{}, {}, {}, RecordKind::Capture})->empty());
}

}  // namespace
}  // namespace lumivex
