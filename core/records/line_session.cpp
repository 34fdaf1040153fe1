/*
 * Keeps a station's records flowing into a RecordStore through one ordered queue, waiting_. keep()
 * appends to it, and commit_waiting() drains it from the front, stopping at the first refusal so
 * that order holds. A missing store is opened again through the opener on retry(). A FileMoved
 * refusal reopens once and puts the old store's unsent records ahead of the queue. take_in_spill()
 * and spill() carry the queue through a CSV file between runs. scan_serial and on_capture drive
 * the sequence run and queue capture and unit records the same way.
 */
#include "core/records/line_session.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "core/records/record_csv.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

// The records of `more` whose ids are not among `records`, put in front of them.
void put_first(std::vector<Record>& records, std::vector<Record> more) {
    // insert fails for an id already in the set, so duplicates are dropped both against records
    // and within more itself; more keeps its order.
    std::set<std::string> known;
    for (const Record& record : records)
        known.insert(record.id);
    std::erase_if(more, [&](const Record& record) { return !known.insert(record.id).second; });
    records.insert(records.begin(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
}

}  // namespace

void LineSession::set_store(std::unique_ptr<RecordStore> store, std::optional<RecordError> why) {
    store_ = std::move(store);
    // A reason is kept only while there is no store, so an old reason never shows beside a working
    // store.
    no_store_reason_ = store_ ? std::nullopt : std::move(why);
    commit_waiting();
}

void LineSession::open_store() {
    if (!opener_)
        return;
    // The old store is closed before the opener runs, so its file is not held twice.
    store_.reset();
    auto opened = opener_();
    if (opened)
        set_store(std::move(opened.value()));
    else
        set_store(nullptr, opened.failure());
}

void LineSession::retry() {
    // With a store, or with no way to open one, only the queue is tried again.
    if (!store_ && opener_)
        open_store();
    else
        commit_waiting();
}

void LineSession::commit_waiting() {
    bool reopened = false;
    while (!waiting_.empty()) {
        if (!store_) {
            // With no store and no known reason, a generic StorageFailed is set, so an error shows
            // whenever records wait.
            store_error_ = no_store_reason_.value_or(
                RecordError{RecordError::Code::StorageFailed, {}, 0, {}, {}});
            return;
        }
        const RecordStatus committed = store_->commit(waiting_.front());
        if (!committed) {
            // A moved file is reopened at most once per call. A second FileMoved ends here with
            // the error, and the record stays at the front.
            if (committed.failure().code == RecordError::Code::FileMoved && opener_ && !reopened) {
                reopened = true;
                reopen_moved(committed.failure());
                // The same front record is tried on the new store. If none opened, the next turn
                // reports no_store_reason_.
                continue;
            }
            store_error_ = committed.failure();
            return;
        }
        // Only a committed record leaves the queue, so a refused one stays first for the next try.
        waiting_.erase(waiting_.begin());
    }
    // The queue can be empty while there is still no store; the error then stays set so the
    // missing store is still shown.
    if (!store_ && no_store_reason_) {
        store_error_ = no_store_reason_;
        return;
    }
    store_error_.reset();
    if (spill_taken_in_) {
        // Every record of the spill file is in the store now.
        std::error_code ignored;
        // A removal error is ignored; a leftover file is taken in again at the next start.
        std::filesystem::remove(spill_file_, ignored);
        spill_taken_in_ = false;
    }
}

void LineSession::reopen_moved(RecordError why) {
    // The old file's queue for the server goes on in the new file: its
    // records are older than every waiting one.
    if (auto unsent = store_->unsent())
        put_first(waiting_, std::move(unsent.value()));
    store_.reset();
    // notice_ keeps the FileMoved error for the operator even when a new store opens.
    notice_ = std::move(why);
    auto opened = opener_();
    if (opened) {
        store_ = std::move(opened.value());
        no_store_reason_.reset();
    } else {
        no_store_reason_ = opened.failure();
    }
}

std::filesystem::path LineSession::spill_path(const std::filesystem::path& database) {
    std::filesystem::path file = database;
    // The suffix is appended to the whole name, so records.sqlite gives records.sqlite.waiting.csv
    // rather than replacing the extension.
    file += ".waiting.csv";
    return file;
}

RecordResult<int> LineSession::take_in_spill() {
    std::error_code missing;
    // A missing file, or one whose existence cannot be checked, counts as nothing to take in.
    if (spill_file_.empty() || !std::filesystem::exists(spill_file_, missing))
        return 0;
    std::ifstream in(spill_file_, std::ios::binary);
    auto read = in ? read_csv(in)
                   : RecordResult<std::vector<Record>>(
                         RecordError{RecordError::Code::CannotOpen, {}, 0, {}, "cannot be opened"});
    if (!read) {
        // Once this is set, spill() refuses to write, so the unreadable file is never overwritten.
        spill_unreadable_ = true;
        return RecordError{RecordError::Code::SpillUnreadable,
                           spill_file_.string(),
                           0,
                           {},
                           describe(read.failure(), Language::English)};
    }
    const int count = static_cast<int>(read->size());
    put_first(waiting_, std::move(read.value()));
    // Set before commit_waiting, so the file is removed if the whole queue commits now.
    spill_taken_in_ = true;
    commit_waiting();
    return count;
}

RecordResult<int> LineSession::spill() {
    if (waiting_.empty())
        return 0;
    // The same error also covers a session with no spill file set.
    if (spill_unreadable_ || spill_file_.empty())
        return RecordError{RecordError::Code::SpillUnreadable, spill_file_.string(), 0, {}, {}};
    std::ostringstream text;
    write_csv(text, waiting_);
    if (auto written = write_file_atomic(spill_file_, text.str()); !written) {
        return RecordError{
            RecordError::Code::CannotOpen, spill_file_.string(), 0, {}, written.error()};
    }
    // The file holds every waiting record: the next start takes them in.
    spill_taken_in_ = true;
    return static_cast<int>(waiting_.size());
}

void LineSession::keep(Record record) {
    waiting_.push_back(std::move(record));
    commit_waiting();
}

bool LineSession::unit_under_way() const {
    // A finished run stays in run_ until a new one starts, so its presence alone does not mean a
    // unit is under way.
    return run_ && !run_->finished();
}

int LineSession::repeats(int k) const {
    const auto found = repeats_.find(k);
    return found == repeats_.end() ? 0 : found->second;
}

void LineSession::start_run(const KeyTable& table) {
    run_started_ = false;
    // Repeats and the started flag reset with each run. With no learned key, run_ is emptied and
    // captures belong to no unit.
    repeats_.clear();
    std::vector<int> order = learned_order(table);
    if (order.empty())
        run_.reset();
    else
        run_.emplace(std::move(order), rules.sequence);
}

UnitVerdict LineSession::end_unit(const KeyTable& table, const Stamp& time) {
    UnitVerdict unit;
    // run_ must hold a value here; each caller checks unit_under_way or all_passed first.
    unit.outcome = run_->finish();
    unit.record = unit_record(context, time, table, unit.outcome);
    keep(unit.record);
    // True only when the whole queue committed, older refused records included.
    unit.recorded = waiting_.empty();
    // With serial_required, clearing the serial makes the next capture serial_missing until a new
    // serial is scanned.
    context.serial.clear();
    run_started_ = false;
    return unit;
}

RecordResult<std::optional<UnitVerdict>> LineSession::scan_serial(std::string_view typed,
                                                                  const KeyTable& table,
                                                                  const Stamp& time) {
    auto serial = clean_serial(typed, rules.serial_required);
    // A rejected serial returns before anything changes; the unit and the serial stay as they
    // were.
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
    // Stored in percent: tolerance 0.25 records 25.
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
    // start_run leaves run_ empty when no key is learned, and such a capture is then recorded
    // outside any unit.
    in_unit = in_unit && run_.has_value();
    std::optional<int> expected;
    // An expected() of 0 means no key is due; the record then passes on any match.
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
        // A tolerated press is recorded as a press of the key it matched: expected becomes that
        // key, so capture_record passes it.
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

    // The capture that passes the unit's last key ends the unit. The unit's record is queued after
    // the capture's record.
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
