#include "core/records/sequence.h"

#include <gtest/gtest.h>

#include "tests/core/records/records_support.h"

namespace lumivex {
namespace {

TEST(Sequence, LearnedOrderIsTheLearnedKeysInKeyOrder) {
    KeyTable table;
    for (const int k : {12, 3, 80, 7})
        test::teach_key(table, k, test::remote_key(k));
    EXPECT_EQ(learned_order(table), (std::vector<int>{3, 7, 12, 80}));
}

TEST(Sequence, WholeUnitInOrderPasses) {
    SequenceRun run({1, 2, 3});
    for (const int k : {1, 2, 3}) {
        EXPECT_EQ(run.expected(), k);
        const std::vector<int> matched{k};
        const SequenceMark mark = run.on_capture(matched);
        EXPECT_EQ(mark.event, SequenceEvent::Passed);
        EXPECT_EQ(mark.key, k);
        EXPECT_EQ(run.state(k), StepState::Passed);
    }
    EXPECT_TRUE(run.all_passed());
    const UnitOutcome outcome = run.finish();
    EXPECT_EQ(outcome.verdict, Verdict::Pass);
    EXPECT_EQ(outcome.passed, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(outcome.missing.empty());
}

// One scripted unit: each step is the keys one capture matched and the mark
// it must give.
struct Step {
    std::vector<int> matched;
    SequenceEvent event;
    int key;
    int expected;
};

TEST(Sequence, MissingRepeatedAndOutOfOrderKeysAreFlagged) {
    SequenceRun run({1, 2, 3, 4, 5});
    const Step steps[] = {
        {{1}, SequenceEvent::Passed, 1, 1},
        {{1}, SequenceEvent::Repeated, 1, 2},  // key 1 sent twice
        {{}, SequenceEvent::NoMatch, 0, 2},    // a None
        {{3}, SequenceEvent::PassedOutOfOrder, 3, 2},
        {{2}, SequenceEvent::Passed, 2, 2},
        {{4, 9}, SequenceEvent::Passed, 4, 4},  // 9 is outside the order
        {{9}, SequenceEvent::NoMatch, 0, 5},
    };
    for (const Step& step : steps) {
        const SequenceMark mark = run.on_capture(step.matched);
        EXPECT_EQ(mark.event, step.event);
        EXPECT_EQ(mark.key, step.key);
        EXPECT_EQ(mark.expected, step.expected);
    }
    EXPECT_FALSE(run.all_passed());
    const UnitOutcome outcome = run.finish();  // "unit done" with key 5 never pressed
    EXPECT_EQ(outcome.verdict, Verdict::Fail);
    EXPECT_EQ(outcome.passed, (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(outcome.missing, std::vector<int>{5});
    EXPECT_EQ(outcome.out_of_order, std::vector<int>{3});
    EXPECT_EQ(outcome.repeated, std::vector<int>{1});
    EXPECT_EQ(outcome.no_match, 2);
    EXPECT_EQ(run.state(3), StepState::PassedOutOfOrder);
    // The unit is over: later captures change nothing.
    const std::vector<int> five{5};
    EXPECT_EQ(run.on_capture(five).event, SequenceEvent::UnitOver);
    EXPECT_EQ(run.finish().missing, std::vector<int>{5});
}

TEST(Sequence, TwoKeysLearnedFromOneButtonPassTogether) {
    // Keys 2 and 3 hold the same code: one capture matches both, and each
    // press passes the key that is due.
    SequenceRun run({1, 2, 3});
    const std::vector<int> one{1}, both{2, 3};
    run.on_capture(one);
    EXPECT_EQ(run.on_capture(both).key, 2);
    const SequenceMark second = run.on_capture(both);
    EXPECT_EQ(second.event, SequenceEvent::Passed);
    EXPECT_EQ(second.key, 3);
    EXPECT_EQ(run.on_capture(both).event, SequenceEvent::Repeated);
    EXPECT_EQ(run.finish().verdict, Verdict::Pass);
}

TEST(Sequence, RulesDecideWhetherRepeatsAndOrderFailTheUnit) {
    struct Case {
        SequenceRules rules;
        Verdict verdict;
    };
    const Case cases[] = {
        {{false, false}, Verdict::Pass},
        {{true, false}, Verdict::Fail},
        {{false, true}, Verdict::Fail},
    };
    for (const Case& c : cases) {
        SequenceRun run({1, 2}, c.rules);
        const std::vector<int> one{1}, two{2};
        run.on_capture(two);  // out of order
        run.on_capture(one);
        run.on_capture(one);  // repeated
        EXPECT_EQ(run.finish().verdict, c.verdict);
    }
    SequenceRun repeat_only({1, 2}, {true, false});
    const std::vector<int> one{1}, two{2};
    repeat_only.on_capture(one);
    repeat_only.on_capture(two);
    EXPECT_EQ(repeat_only.finish().verdict, Verdict::Pass);
}

TEST(Sequence, EmptyOrderTestsNothingAndFails) {
    SequenceRun run({});
    EXPECT_TRUE(run.all_passed());
    EXPECT_EQ(run.expected(), 0);
    const std::vector<int> one{1};
    EXPECT_EQ(run.on_capture(one).event, SequenceEvent::NoMatch);
    EXPECT_EQ(run.finish().verdict, Verdict::Fail);
}

}  // namespace
}  // namespace lumivex
