/*
 * Drives LineSession as a test station does: each capture is judged, handed to on_capture, built
 * into a record and committed to a RecordStore. In sequence mode, a scanned serial starts a run,
 * and the run's last key, a new serial or finish_unit ends it with a unit record. FlakyStore
 * stands in for storage that refuses some commits; the session holds refused records in waiting()
 * and commits them, in their order, before the next record once a store accepts again.
 */
#include "core/records/line_session.h"

#include <gtest/gtest.h>

#include "core/tester/judging.h"
#include "tests/core/records/records_support.h"

namespace lumivex {
namespace {

using test::remote_key;
using test::scaled;
using test::teach_key;

// A store that refuses its next `failures` commits as a full disk would, and
// keeps what it takes in order.
class FlakyStore : public RecordStore {
  public:
    // kept is held by reference, so the vector must outlive the store. The fixture's kept outlives
    // it because members are destroyed in reverse order, and the tests' local vectors outlive it
    // because they are declared before set_store.
    explicit FlakyStore(int failures, std::vector<Record>& kept)
        : failures_(failures), kept_(kept) {}
    // Each of the first `failures` commits is refused with DiskFull and nothing is kept. Every
    // commit after that is appended.
    RecordStatus commit(const Record& record) override {
        if (failures_ > 0) {
            --failures_;
            return RecordError{RecordError::Code::DiskFull, "records.sqlite", 0, {}, {}};
        }
        kept_.push_back(record);
        return Ok{};
    }
    // Ignores the query and returns everything kept.
    RecordResult<std::vector<Record>> query(const RecordQuery&) override { return kept_; }

  private:
    int failures_;
    std::vector<Record>& kept_;
};

class LineSessionTest : public testing::Test {
  protected:
    void SetUp() override {
        for (int k = 1; k <= 4; ++k)
            teach_key(state.table, k, remote_key(k));
        // No failures, so every commit lands in kept.
        session.set_store(std::make_unique<FlakyStore>(0, kept));
        session.context.station = "S1";
        session.context.operator_name = "Li Wei";
    }

    // Key k pressed: judged as the tester judges it, then handed to the session.
    CaptureVerdict press(const std::vector<double>& levels) {
        const auto lines =
            judge_capture(state, levels, static_cast<int>(levels.size()), 0.2, Language::English);
        // kept can grow by two when the press ends a sequence: the capture's record comes first,
        // then the unit's. That is why at(before) is the capture.
        const std::size_t before = kept.size();
        CaptureVerdict verdict = session.on_capture(
            state.table, levels, static_cast<int>(levels.size()), 0.2, lines, now_stamp());
        // The capture's record is kept by the time the verdict comes back.
        EXPECT_GT(kept.size(), before);
        EXPECT_EQ(kept.at(before).id, verdict.record.id);
        return verdict;
    }
    CaptureVerdict press(int k) { return press(remote_key(k)); }
    // The same with a store that may refuse it.
    CaptureVerdict press_refused(int k) {
        // Unlike press, nothing is checked against kept, because the store may hold the record
        // back.
        const auto levels = remote_key(k);
        const auto lines =
            judge_capture(state, levels, static_cast<int>(levels.size()), 0.2, Language::English);
        return session.on_capture(state.table, levels, static_cast<int>(levels.size()), 0.2, lines,
                                  now_stamp());
    }

    void scan(const char* serial) {
        const auto scanned = session.scan_serial(serial, state.table, now_stamp());
        // A rejected serial fails the test, with its reason in English.
        ASSERT_TRUE(scanned) << describe(scanned.failure(), Language::English);
    }

    TesterState state;
    std::vector<Record> kept;
    // Declared after kept so that it, and the FlakyStore it owns, are destroyed before kept.
    LineSession session;
};

TEST_F(LineSessionTest, SinglePressesAreRecordedWithTheirVerdict) {
    const CaptureVerdict pass = press(3);
    EXPECT_EQ(pass.record.verdict, Verdict::Pass);
    EXPECT_EQ(pass.record.keys_matched, (std::vector<KeyRef>{{3, "K3"}}));
    EXPECT_EQ(pass.record.station, "S1");
    EXPECT_DOUBLE_EQ(pass.record.pass_range_percent, 20);
    EXPECT_FALSE(pass.closest);
    // Outside sequence mode there is no mark, and a pass gets no closest key.
    EXPECT_FALSE(pass.mark);

    std::vector<double> bent = remote_key(2);
    // 30 % long at index 20 is outside 20 %, so the press fails and level 21 is the first one out.
    bent[20] *= 1.3;
    const CaptureVerdict none = press(bent);
    EXPECT_EQ(none.record.verdict, Verdict::Fail);
    ASSERT_TRUE(none.closest);
    EXPECT_EQ(none.closest->key, 2);
    EXPECT_EQ(none.closest->first_out->level, 21);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_FALSE(session.store_error());
}

TEST_F(LineSessionTest, SequenceWithARepeatedAndAMissingKey) {
    session.rules.sequence_mode = true;
    // The trailing CR LF is dropped: the records below carry "SN-0001".
    scan("SN-0001\r\n");
    ASSERT_TRUE(session.run());
    EXPECT_EQ(session.run()->order(), (std::vector<int>{1, 2, 3, 4}));

    EXPECT_EQ(press(1).mark->event, SequenceEvent::Passed);
    EXPECT_EQ(press(2).mark->event, SequenceEvent::Passed);
    const CaptureVerdict again = press(2);
    // Key 2 again while key 3 is due.
    EXPECT_EQ(again.mark->event, SequenceEvent::Repeated);
    // A good press of a key already passed is a pass of that key, not a
    // failure of key 3, which was due.
    EXPECT_TRUE(again.out_of_turn);
    EXPECT_EQ(again.record.verdict, Verdict::Pass);
    EXPECT_EQ(session.repeats(2), 1);
    // Key 4 while key 3 is still due.
    const CaptureVerdict skipped = press(4);
    EXPECT_EQ(skipped.mark->event, SequenceEvent::PassedOutOfOrder);
    EXPECT_TRUE(skipped.out_of_turn);
    EXPECT_EQ(skipped.record.verdict, Verdict::Pass);
    EXPECT_FALSE(skipped.unit);

    // Ending by hand leaves key 3 missing, so the unit fails and lists the repeat and the
    // out-of-order key as well.
    const auto unit = session.finish_unit(state.table, now_stamp());
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->outcome.verdict, Verdict::Fail);
    EXPECT_EQ(unit->outcome.missing, (std::vector<int>{3}));
    EXPECT_EQ(unit->outcome.repeated, (std::vector<int>{2}));
    EXPECT_EQ(unit->outcome.out_of_order, (std::vector<int>{4}));

    ASSERT_EQ(kept.size(), 5u);
    std::vector<int> expected;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kept[i].kind, RecordKind::Capture);
        EXPECT_EQ(kept[i].serial, "SN-0001");
        expected.push_back(kept[i].key_expected->number);
    }
    // An out-of-turn press records the key actually pressed as expected, so the four captures read
    // 1, 2, 2, 4.
    EXPECT_EQ(expected, (std::vector<int>{1, 2, 2, 4}));
    // Per key, every press of a key that passed counts as passed.
    for (const YieldRow& row :
         yield_rows(std::vector<Record>(kept.begin(), kept.begin() + 4), YieldGroup::Key))
        EXPECT_EQ(row.passed, row.tested) << row.group;
    EXPECT_EQ(kept[4].kind, RecordKind::Unit);
    EXPECT_EQ(kept[4].serial, "SN-0001");
    EXPECT_EQ(kept[4].keys_missing, (std::vector<KeyRef>{{3, "K3"}}));
    // The next unit needs its own serial.
    EXPECT_EQ(session.context.serial, "");
    // Once a unit is finished the serial is cleared, so there is no run left to finish.
    EXPECT_FALSE(session.finish_unit(state.table, now_stamp()));
}

TEST_F(LineSessionTest, OutOfTurnPressesFailTheDueKeyOnlyWhenTheRulesSaySo) {
    struct Case {
        SequenceRules rules;
        int pressed;  // after key 1: key 1 again, or key 3 before 2
        SequenceEvent event;
        bool out_of_turn;
        int key_expected;
        Verdict verdict;
    };
    // As the rows show, the first rule flag decides whether a repeated key fails the key that was
    // due, and the second decides whether a press ahead of turn does. When a rule fails the press,
    // the record stays measured against key 2.
    const Case cases[] = {
        {{false, false}, 1, SequenceEvent::Repeated, true, 1, Verdict::Pass},
        {{true, false}, 1, SequenceEvent::Repeated, false, 2, Verdict::Fail},
        {{false, false}, 3, SequenceEvent::PassedOutOfOrder, true, 3, Verdict::Pass},
        {{false, true}, 3, SequenceEvent::PassedOutOfOrder, false, 2, Verdict::Fail},
    };
    for (const Case& c : cases) {
        session.rules = {false, true, c.rules};
        // Each case scans a fresh serial and presses key 1 first, so key 2 is due. finish_unit at
        // the end clears the run for the next case.
        scan("SN-6");
        press(1);
        const CaptureVerdict v = press(c.pressed);
        ASSERT_TRUE(v.mark);
        EXPECT_EQ(v.mark->event, c.event) << c.pressed;
        EXPECT_EQ(v.mark->expected, 2);
        EXPECT_EQ(v.out_of_turn, c.out_of_turn) << c.pressed;
        ASSERT_TRUE(v.record.key_expected);
        EXPECT_EQ(v.record.key_expected->number, c.key_expected) << c.pressed;
        EXPECT_EQ(v.record.verdict, c.verdict) << c.pressed;
        session.finish_unit(state.table, now_stamp());
    }
}

TEST_F(LineSessionTest, AVerdictSaysWhetherItsRecordWasKept) {
    std::vector<Record> flaky_kept;
    session.rules.sequence_mode = true;
    session.set_store(std::make_unique<FlakyStore>(1, flaky_kept));
    scan("SN-7");
    // The one refusal falls on key 1's capture. Key 2's commit then carries it along, so 4
    // captures plus the unit all reach the store.
    EXPECT_FALSE(press_refused(1).recorded);
    for (int k = 2; k <= 3; ++k)
        EXPECT_TRUE(press_refused(k).recorded);
    const CaptureVerdict last = press_refused(4);
    EXPECT_TRUE(last.recorded);
    ASSERT_TRUE(last.unit);
    EXPECT_TRUE(last.unit->recorded);
    EXPECT_EQ(flaky_kept.size(), 5u);

    // Nothing is waiting by now, so this store's single refusal falls on SN-8's first press.
    session.set_store(std::make_unique<FlakyStore>(1, flaky_kept));
    scan("SN-8");
    press_refused(1);  // refused; it waits and goes with the next commit
    session.set_store(std::make_unique<FlakyStore>(2, flaky_kept));
    const auto unit = session.finish_unit(state.table, now_stamp());
    ASSERT_TRUE(unit);
    // The replacement store refuses again, so the unit's record is not kept either.
    EXPECT_FALSE(unit->recorded);
}

TEST_F(LineSessionTest, LastKeyOfTheOrderGivesTheUnitVerdict) {
    session.rules.sequence_mode = true;
    scan("SN-2");
    for (int k = 1; k <= 3; ++k)
        EXPECT_FALSE(press(k).unit);
    const CaptureVerdict last = press(4);
    ASSERT_TRUE(last.unit);
    EXPECT_EQ(last.unit->outcome.verdict, Verdict::Pass);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[3].id, last.record.id);  // the capture is kept before its unit
    EXPECT_EQ(kept[4].id, last.unit->record.id);
    EXPECT_EQ(kept[4].verdict, Verdict::Pass);
}

TEST_F(LineSessionTest, SerialScannedAgainBeforeAnyPressOnlyCorrectsIt) {
    session.rules.sequence_mode = true;
    scan("SN-WRONG");
    scan("SN-3");
    EXPECT_TRUE(kept.empty());
    press(1);
    // A new serial after a press ends the unit under way: 2..4 missing.
    const auto ended = session.scan_serial("SN-4", state.table, now_stamp());
    ASSERT_TRUE(ended);
    ASSERT_TRUE(ended->has_value());
    EXPECT_EQ((*ended)->record.serial, "SN-3");
    EXPECT_EQ((*ended)->outcome.missing, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(session.context.serial, "SN-4");
}

TEST_F(LineSessionTest, RequiredSerialKeepsCapturesOutOfAnyUnit) {
    session.rules = {true, true, {}};
    // With a serial required and none scanned, the press is still recorded, with an empty serial,
    // but it starts no run and gets no mark.
    const CaptureVerdict unscanned = press(1);
    EXPECT_TRUE(unscanned.serial_missing);
    EXPECT_FALSE(unscanned.mark);
    EXPECT_FALSE(session.run());
    EXPECT_EQ(unscanned.record.serial, "");

    const auto control = session.scan_serial(
        "SN\x1b"
        "5",
        state.table, now_stamp());
    ASSERT_FALSE(control);
    EXPECT_EQ(control.failure().code, RecordError::Code::SerialControlCharacter);
    // Whitespace and line ends alone count as no serial.
    const auto empty = session.scan_serial("  \r\n", state.table, now_stamp());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.failure().code, RecordError::Code::SerialMissing);
    EXPECT_EQ(session.context.serial, "");

    scan("SN-5");
    const CaptureVerdict scanned = press(1);
    EXPECT_FALSE(scanned.serial_missing);
    EXPECT_EQ(scanned.mark->event, SequenceEvent::Passed);
}

TEST_F(LineSessionTest, RecordsRefusedByTheStoreWaitAndGoFirstWhenItWorksAgain) {
    std::vector<Record> flaky_kept;
    session.set_store(std::make_unique<FlakyStore>(2, flaky_kept));
    const std::string first =
        session.on_capture(state.table, remote_key(1), 68, 0.2, {}, now_stamp()).record.id;
    ASSERT_TRUE(session.store_error());
    EXPECT_EQ(session.store_error()->code, RecordError::Code::DiskFull);
    const std::string second =
        session.on_capture(state.table, remote_key(2), 68, 0.2, {}, now_stamp()).record.id;
    // Both refused records wait, in the order they were made.
    EXPECT_EQ(session.waiting().size(), 2u);
    EXPECT_TRUE(flaky_kept.empty());

    const std::string third =
        session.on_capture(state.table, remote_key(3), 68, 0.2, {}, now_stamp()).record.id;
    EXPECT_FALSE(session.store_error());
    EXPECT_TRUE(session.waiting().empty());
    ASSERT_EQ(flaky_kept.size(), 3u);
    EXPECT_EQ(flaky_kept[0].id, first);
    EXPECT_EQ(flaky_kept[1].id, second);
    EXPECT_EQ(flaky_kept[2].id, third);
}

TEST_F(LineSessionTest, WithoutAStoreRecordsWaitForTheNextOne) {
    // A null store carries the error it was opened with. Captures then wait instead of failing.
    session.set_store(nullptr, RecordError{RecordError::Code::NotADatabase, "x.sqlite", 0, {}, {}});
    ASSERT_TRUE(session.store_error());
    EXPECT_EQ(session.store_error()->code, RecordError::Code::NotADatabase);
    session.on_capture(state.table, remote_key(1), 68, 0.2, {}, now_stamp());
    EXPECT_EQ(session.store_error()->code, RecordError::Code::NotADatabase);
    EXPECT_EQ(session.waiting().size(), 1u);

    std::vector<Record> later;
    // Setting a working store clears the error and commits what was waiting at once, before any
    // further capture.
    session.set_store(std::make_unique<FlakyStore>(0, later));
    EXPECT_FALSE(session.store_error());
    EXPECT_EQ(later.size(), 1u);
}

}  // namespace
}  // namespace lumivex
