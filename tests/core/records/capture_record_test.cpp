/*
 * Checks that capture_record and unit_record turn a judged press, or a finished sequence run, into
 * a Record with the station context, the fixed stamp, the matched and judged keys and the worst
 * level. The fixture teaches keys 1 to 3 from remote_key and judges each capture at 20 % before
 * recording it, as the tester does.
 */
#include "core/records/capture_record.h"

#include <gtest/gtest.h>

#include "tests/core/records/records_support.h"

namespace lumivex {
namespace {

using test::remote_key;
using test::teach_key;

class CaptureRecordTest : public testing::Test {
  protected:
    void SetUp() override {
        for (int k = 1; k <= 3; ++k)
            teach_key(tester.table, k, remote_key(k));
        // The pass range of 20 agrees with the 0.2 tolerance that judge_and_record uses, and the
        // record reports it as pass_range_percent.
        context = {"Line 2 / 4", "Li Wei", "SN-0042", "TV-remote.txt", std::string(64, 'c'), 20};
    }
    // Judges the capture as the tester does and records it.
    Record judge_and_record(const std::vector<double>& capture, std::optional<int> expected) {
        const auto lines = judge_capture(tester, capture, static_cast<int>(capture.size()), 0.2,
                                         Language::English);
        return capture_record(context, stamp, tester.table, capture,
                              static_cast<int>(capture.size()), lines, expected);
    }
    TesterState tester;
    RecordContext context;
    // A fixed stamp lets record.time be compared exactly.
    Stamp stamp{1714552200123, 480};
};

TEST_F(CaptureRecordTest, PassRecordsWhoWhereWhenAndTheWorstLevel) {
    std::vector<double> capture = remote_key(2);
    capture[5] *= 1.08;
    // Levels are numbered from 1, so index 9 is level 10. Its -10 % outweighs the +8 % at index 5,
    // and both lie within 20 %, so the press passes.
    capture[9] *= 0.9;  // the worst: -10 %
    const Record record = judge_and_record(capture, std::nullopt);
    EXPECT_EQ(record.kind, RecordKind::Capture);
    EXPECT_EQ(record.verdict, Verdict::Pass);
    EXPECT_EQ(record.time, stamp);
    EXPECT_EQ(record.station, "Line 2 / 4");
    EXPECT_EQ(record.operator_name, "Li Wei");
    EXPECT_EQ(record.serial, "SN-0042");
    EXPECT_EQ(record.test_file_sha256, std::string(64, 'c'));
    EXPECT_EQ(record.keys_matched, (std::vector<KeyRef>{{2, "K2"}}));
    EXPECT_EQ(record.judged_key, (KeyRef{2, "K2"}));
    EXPECT_FALSE(record.key_expected);
    EXPECT_NEAR(record.worst_deviation_percent, -10, 1e-9);
    EXPECT_EQ(record.worst_level, 10);
    EXPECT_EQ(record.pass_range_percent, 20);
    EXPECT_EQ(record.levels, capture);
    EXPECT_EQ(record.id.size(), 32u);
}

TEST_F(CaptureRecordTest, NoneRecordsTheClosestKey) {
    std::vector<double> capture = remote_key(3);
    // +50 % at index 30 lies outside 20 %, so no key matches. Key 3 is still the closest, and its
    // level 31 is the worst.
    capture[30] *= 1.5;
    const Record record = judge_and_record(capture, std::nullopt);
    EXPECT_EQ(record.verdict, Verdict::Fail);
    EXPECT_TRUE(record.keys_matched.empty());
    EXPECT_EQ(record.judged_key, (KeyRef{3, "K3"}));
    EXPECT_NEAR(record.worst_deviation_percent, 50, 1e-9);
    EXPECT_EQ(record.worst_level, 31);
}

TEST_F(CaptureRecordTest, InSequenceModeOnlyTheExpectedKeyPasses) {
    // Key 1 pressed while key 2 is due: it matches K1 but fails.
    const Record wrong = judge_and_record(remote_key(1), 2);
    EXPECT_EQ(wrong.verdict, Verdict::Fail);
    EXPECT_EQ(wrong.key_expected, (KeyRef{2, "K2"}));
    EXPECT_EQ(wrong.keys_matched, (std::vector<KeyRef>{{1, "K1"}}));
    EXPECT_EQ(wrong.judged_key, (KeyRef{2, "K2"}));  // measured against the key that was due
    const Record right = judge_and_record(remote_key(2), 2);
    EXPECT_EQ(right.verdict, Verdict::Pass);
    EXPECT_NE(right.id, wrong.id);
}

TEST_F(CaptureRecordTest, UnitRecordNamesPassedAndMissingKeys) {
    // learned_order gives 1, 2, 3. Pressing 1 and 3 leaves 2 missing, so the unit fails, and its
    // record holds no levels.
    SequenceRun run(learned_order(tester.table));
    const std::vector<int> one{1}, three{3};
    run.on_capture(one);
    run.on_capture(three);
    const Record unit = unit_record(context, stamp, tester.table, run.finish());
    EXPECT_EQ(unit.kind, RecordKind::Unit);
    EXPECT_EQ(unit.verdict, Verdict::Fail);
    EXPECT_EQ(unit.keys_matched, (std::vector<KeyRef>{{1, "K1"}, {3, "K3"}}));
    EXPECT_EQ(unit.keys_missing, (std::vector<KeyRef>{{2, "K2"}}));
    EXPECT_TRUE(unit.levels.empty());
    EXPECT_EQ(unit.serial, "SN-0042");
}

}  // namespace
}  // namespace lumivex
