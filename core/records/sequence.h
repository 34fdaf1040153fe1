// Sequence mode: the keys of one unit are pressed in the learned order. Each
// capture's matched keys move the run on; the unit's verdict comes when every
// key has passed or when the operator ends the unit.
#pragma once

#include <span>
#include <vector>

#include "core/records/record.h"
#include "core/tester/key_table.h"

namespace lumivex {

// The learned keys in key order: the order a unit's keys are pressed in.
std::vector<int> learned_order(const KeyTable& table);

enum class StepState { Waiting, Passed, PassedOutOfOrder };

enum class SequenceEvent {
    Passed,            // the expected key passed
    PassedOutOfOrder,  // a later key of the order passed before the expected one
    Repeated,          // only keys that had already passed were matched
    NoMatch,           // the capture passed no key of the order
    UnitOver,          // the unit is finished; start a new run
};

struct SequenceMark {
    SequenceEvent event;
    int key = 0;       // the key marked or repeated; 0 for NoMatch
    int expected = 0;  // the key that was due when the capture came
};

// Whether a repeated or out-of-order key fails the unit (a missing key
// always does).
struct SequenceRules {
    bool fail_on_repeat = false;
    bool fail_on_out_of_order = false;
};

struct UnitOutcome {
    Verdict verdict = Verdict::Fail;
    std::vector<int> passed;  // in the order they passed
    std::vector<int> missing;
    std::vector<int> out_of_order;
    std::vector<int> repeated;  // once per repeat
    int no_match = 0;           // captures that passed no key of the order
};

class SequenceRun {
  public:
    explicit SequenceRun(std::vector<int> order, SequenceRules rules = {});

    const std::vector<int>& order() const { return order_; }
    StepState state(int key) const;
    // The first key of the order that has not passed; 0 when all have.
    int expected() const;
    bool all_passed() const { return expected() == 0; }
    bool finished() const { return finished_; }

    // The keys one capture passed (judge_capture's lines, no-match line
    // excluded). When the expected key is among them it passes; otherwise
    // the first not yet passed key of the order passes out of order.
    SequenceMark on_capture(std::span<const int> keys_matched);

    // Ends the unit ("unit done", or after the last key): keys still waiting
    // are missing. A unit with no keys to press fails. A second call gives
    // the same outcome.
    UnitOutcome finish();

  private:
    std::size_t index_of(int key) const;

    std::vector<int> order_;
    SequenceRules rules_;
    std::vector<StepState> states_;
    UnitOutcome outcome_;
    bool finished_ = false;
};

}  // namespace lumivex
