#include "core/records/sequence.h"

#include <algorithm>

namespace lumivex {

std::vector<int> learned_order(const KeyTable& table) {
    std::vector<int> order;
    for (int k = 1; k <= kKeyCount; ++k) {
        if (table.key(k).key_learned == 1)
            order.push_back(k);
    }
    return order;
}

SequenceRun::SequenceRun(std::vector<int> order, SequenceRules rules)
    : order_(std::move(order)), rules_(rules), states_(order_.size(), StepState::Waiting) {}

std::size_t SequenceRun::index_of(int key) const {
    return static_cast<std::size_t>(std::find(order_.begin(), order_.end(), key) - order_.begin());
}

StepState SequenceRun::state(int key) const {
    const std::size_t i = index_of(key);
    return i < states_.size() ? states_[i] : StepState::Waiting;
}

int SequenceRun::expected() const {
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (states_[i] == StepState::Waiting)
            return order_[i];
    }
    return 0;
}

SequenceMark SequenceRun::on_capture(std::span<const int> keys_matched) {
    const int due = expected();
    if (finished_)
        return {SequenceEvent::UnitOver, 0, due};
    const auto matched = [&](int key) {
        return std::find(keys_matched.begin(), keys_matched.end(), key) != keys_matched.end();
    };
    if (due != 0 && matched(due)) {
        states_[index_of(due)] = StepState::Passed;
        outcome_.passed.push_back(due);
        return {SequenceEvent::Passed, due, due};
    }
    int repeated = 0;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (!matched(order_[i]))
            continue;
        if (states_[i] == StepState::Waiting) {
            states_[i] = StepState::PassedOutOfOrder;
            outcome_.passed.push_back(order_[i]);
            outcome_.out_of_order.push_back(order_[i]);
            return {SequenceEvent::PassedOutOfOrder, order_[i], due};
        }
        if (repeated == 0)
            repeated = order_[i];
    }
    if (repeated != 0) {
        outcome_.repeated.push_back(repeated);
        return {SequenceEvent::Repeated, repeated, due};
    }
    ++outcome_.no_match;
    return {SequenceEvent::NoMatch, 0, due};
}

UnitOutcome SequenceRun::finish() {
    if (!finished_) {
        finished_ = true;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            if (states_[i] == StepState::Waiting)
                outcome_.missing.push_back(order_[i]);
        }
        const bool fails = order_.empty() || !outcome_.missing.empty() ||
                           (rules_.fail_on_repeat && !outcome_.repeated.empty()) ||
                           (rules_.fail_on_out_of_order && !outcome_.out_of_order.empty());
        outcome_.verdict = fails ? Verdict::Fail : Verdict::Pass;
    }
    return outcome_;
}

}  // namespace lumivex
