#include "core/records/explain.h"

#include <gtest/gtest.h>

#include "core/tester/judging.h"
#include "tests/core/records/records_support.h"

namespace lumivex {
namespace {

using test::remote_key;
using test::scaled;
using test::teach_key;

class ExplainTest : public testing::Test {
  protected:
    void SetUp() override {
        for (int k = 1; k <= 4; ++k)
            teach_key(table, k, remote_key(k));
    }
    KeyTable table;
};

TEST_F(ExplainTest, DeviationAgreesWithCompareWaveAtTheBounds) {
    // One level of 1000 us at 20 %: 800 and 1200 pass, just outside fails.
    KeyTable one;
    teach_key(one, 1, {1000});
    for (const double measured : {799.9, 800.0, 1000.0, 1200.0, 1200.1}) {
        const std::vector<double> capture{measured};
        const KeyDeviation d = key_deviation(one.key(1), capture, 1, 0.2);
        EXPECT_EQ(d.passes(), compare_wave(one.key(1), 1, capture, 1, 0.2)) << measured;
        EXPECT_DOUBLE_EQ(d.worst_percent, (measured - 1000) / 10) << measured;
    }
}

TEST_F(ExplainTest, ClosestKeyNamesTheFirstLevelOutside) {
    // Key 3 pressed, one bit pulse stretched to 30 % too long.
    std::vector<double> capture = remote_key(3);
    capture[20] *= 1.3;
    const auto closest = closest_key(table, capture, static_cast<int>(capture.size()), 0.2);
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->key, 3);
    EXPECT_EQ(closest->out_count, 1);
    ASSERT_TRUE(closest->first_out);
    EXPECT_EQ(closest->first_out->level, 21);
    EXPECT_DOUBLE_EQ(closest->first_out->learned, remote_key(3)[20]);
    EXPECT_DOUBLE_EQ(*closest->first_out->measured, capture[20]);
    EXPECT_NEAR(closest->first_out->percent, 30, 1e-9);
    EXPECT_EQ(closest->worst_level, 21);
}

TEST_F(ExplainTest, ShortCaptureCountsItsMissingLevels) {
    std::vector<double> capture = remote_key(2);
    capture.resize(60);
    const auto closest = closest_key(table, capture, 60, 0.2);
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->key, 2);
    EXPECT_EQ(closest->out_count, 8);  // levels 61..68 were never captured
    ASSERT_TRUE(closest->first_out);
    EXPECT_EQ(closest->first_out->level, 61);
    EXPECT_FALSE(closest->first_out->measured);
}

TEST_F(ExplainTest, NoLearnedKeyWithLevelsGivesNothing) {
    KeyTable empty;
    const auto capture = remote_key(1);
    EXPECT_FALSE(closest_key(empty, capture, static_cast<int>(capture.size()), 0.2));
    teach_key(empty, 5, remote_key(5));
    empty.key(5).key_level_limit = 0;  // compares nothing
    EXPECT_FALSE(closest_key(empty, capture, static_cast<int>(capture.size()), 0.2));
}

TEST_F(ExplainTest, KeysTooCloseAreFoundInBothDirections) {
    // Key 9: key 1 about 15 % slower; at 20 % either capture passes the other.
    teach_key(table, 9, scaled(remote_key(1), 1.15));
    EXPECT_EQ(keys_too_close(table, 9, 0.2), std::vector<int>{1});
    // Key 10 is 23 % slower than key 2: key 2's levels lie within 20 % of
    // key 10's (1/1.23 = 0.81) but key 10's lie outside key 2's.
    teach_key(table, 10, scaled(remote_key(2), 1.23));
    EXPECT_EQ(keys_too_close(table, 10, 0.2), std::vector<int>{2});
    EXPECT_EQ(keys_too_close(table, 2, 0.2), std::vector<int>{10});
    // At 10 % neither pair is too close; distinct commands never are.
    EXPECT_TRUE(keys_too_close(table, 9, 0.1).empty());
    EXPECT_TRUE(keys_too_close(table, 4, 0.2).empty());
    EXPECT_TRUE(keys_too_close(table, 50, 0.2).empty());  // not learned
}

TEST_F(ExplainTest, AKeyWithLimitZeroComparesNothingAndIsNamedWhenItsLevelsMatch) {
    table.key(2).key_level_limit = 0;  // learned before its first flash tick
    EXPECT_TRUE(compares_no_levels(table.key(2)));
    EXPECT_FALSE(compares_no_levels(table.key(1)));
    EXPECT_FALSE(compares_no_levels(table.key(9)));  // not learned
    EXPECT_EQ(keys_comparing_nothing(table), std::vector<int>{2});

    // Key 2 pressed: nothing passes; key 2 is why, though key 1 is close too.
    const std::vector<double> capture = remote_key(2);
    const auto closest = closest_key(table, capture, static_cast<int>(capture.size()), 0.2);
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->key, 2);
    EXPECT_TRUE(closest->limit_zero);
    EXPECT_EQ(closest->compared, 68);
    EXPECT_EQ(closest->out_count, 0);

    // Another press: key 2's levels do not match, so it is not named.
    std::vector<double> bent = remote_key(3);
    bent[20] *= 1.3;
    const auto other = closest_key(table, bent, static_cast<int>(bent.size()), 0.2);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->key, 3);
    EXPECT_FALSE(other->limit_zero);

    // Learned from a capture without levels: never named.
    table.key(2).key_level_count = 0;
    EXPECT_TRUE(compares_no_levels(table.key(2)));
    const auto empty = closest_key(table, capture, static_cast<int>(capture.size()), 0.2);
    ASSERT_TRUE(empty);
    EXPECT_NE(empty->key, 2);
}

}  // namespace
}  // namespace lumivex
