#include "records/line_session.h"

namespace lumivex {

void LineSession::set_store(std::unique_ptr<RecordStore> store, std::optional<RecordError> why) {
    store_ = std::move(store);
    no_store_reason_ = store_ ? std::nullopt : std::move(why);
    retry();
}

void LineSession::retry() {
    if (!store_) {
        if (!waiting_.empty() || no_store_reason_)
            store_error_ = no_store_reason_.value_or(
                RecordError{RecordError::Code::StorageFailed, {}, 0, {}, {}});
        return;
    }
    while (!waiting_.empty()) {
        const RecordStatus committed = store_->commit(waiting_.front());
        if (!committed) {
            store_error_ = committed.failure();
            return;
        }
        waiting_.erase(waiting_.begin());
    }
    store_error_.reset();
}

void LineSession::keep(Record record) {
    waiting_.push_back(std::move(record));
    retry();
}

bool LineSession::unit_under_way() const {
    return run_ && !run_->finished();
}

int LineSession::repeats(int k) const {
    const auto found = repeats_.find(k);
    return found == repeats_.end() ? 0 : found->second;
}

void LineSession::start_run(const KeyTable& table) {
    run_started_ = false;
    repeats_.clear();
    std::vector<int> order = learned_order(table);
    if (order.empty())
        run_.reset();
    else
        run_.emplace(std::move(order), rules.sequence);
}

UnitVerdict LineSession::end_unit(const KeyTable& table, const Stamp& time) {
    UnitVerdict unit;
    unit.outcome = run_->finish();
    unit.record = unit_record(context, time, table, unit.outcome);
    keep(unit.record);
    unit.recorded = waiting_.empty();
    context.serial.clear();
    run_started_ = false;
    return unit;
}

RecordResult<std::optional<UnitVerdict>> LineSession::scan_serial(std::string_view typed,
                                                                  const KeyTable& table,
                                                                  const Stamp& time) {
    auto serial = clean_serial(typed, rules.serial_required);
    if (!serial)
        return serial.failure();
    std::optional<UnitVerdict> ended;
    // A serial scanned again before any key was pressed only corrects it.
    if (unit_under_way() && run_started_)
        ended = end_unit(table, time);
    context.serial = std::move(serial.value());
    if (rules.sequence_mode)
        start_run(table);
    return ended;
}

CaptureVerdict LineSession::on_capture(const KeyTable& table, std::span<const double> levels,
                                       int level_count, double tolerance,
                                       std::span<const ReportLine> lines, const Stamp& time) {
    CaptureVerdict verdict;
    context.pass_range_percent = tolerance * 100;
    std::vector<int> matched;
    for (const ReportLine& line : lines) {
        if (KeyTable::is_key(line.key))
            matched.push_back(line.key);
    }
    verdict.serial_missing = rules.serial_required && context.serial.empty();
    bool in_unit = rules.sequence_mode && !verdict.serial_missing;
    if (in_unit && !unit_under_way())
        start_run(table);
    in_unit = in_unit && run_.has_value();
    std::optional<int> expected;
    if (in_unit && run_->expected() != 0)
        expected = run_->expected();

    if (in_unit) {
        verdict.mark = run_->on_capture(matched);
        run_started_ = true;
        if (verdict.mark->event == SequenceEvent::Repeated)
            ++repeats_[verdict.mark->key];
        const bool tolerated =
            (verdict.mark->event == SequenceEvent::PassedOutOfOrder &&
             !rules.sequence.fail_on_out_of_order) ||
            (verdict.mark->event == SequenceEvent::Repeated && !rules.sequence.fail_on_repeat);
        if (tolerated && expected) {
            verdict.out_of_turn = true;
            expected = verdict.mark->key;
        }
    }

    verdict.record = capture_record(context, time, table, levels, level_count,
                                    std::vector<ReportLine>(lines.begin(), lines.end()), expected);
    if (matched.empty())
        verdict.closest = closest_key(table, levels, level_count, tolerance);
    keep(verdict.record);
    // The new record is the last one waiting when the store refused it.
    verdict.recorded = waiting_.empty();

    if (in_unit && run_->all_passed())
        verdict.unit = end_unit(table, time);
    return verdict;
}

std::optional<UnitVerdict> LineSession::finish_unit(const KeyTable& table, const Stamp& time) {
    if (!unit_under_way())
        return std::nullopt;
    return end_unit(table, time);
}

}  // namespace lumivex
