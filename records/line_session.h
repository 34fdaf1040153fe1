// One station's production session: every judged capture becomes a record,
// committed to the station's store before the caller shows the verdict;
// sequence mode follows the keys of one unit and makes the unit's record.
// A store that fails never stops testing: the records it refused wait here,
// in order, and go first at the next commit that works.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "records/capture_record.h"
#include "records/explain.h"
#include "records/record_store.h"
#include "records/sequence.h"

namespace lumivex {

struct SessionRules {
    bool serial_required = false;
    bool sequence_mode = false;
    SequenceRules sequence;
};

// A unit's verdict and its record.
struct UnitVerdict {
    UnitOutcome outcome;
    Record record;
    bool recorded = true;  // false: the store refused the record; it waits here
};

// What one judged capture gave.
struct CaptureVerdict {
    Record record;
    std::optional<KeyDeviation> closest;  // the closest key of a capture that passed none
    std::optional<SequenceMark> mark;     // sequence mode: what the capture did to the unit
    std::optional<UnitVerdict> unit;      // the unit this capture completed
    // A serial is required and none was scanned: the capture belongs to no unit.
    bool serial_missing = false;
    // The store took the record. False: it waits here for a store that works.
    bool recorded = true;
    // Sequence mode: a key of the unit pressed out of order or again, which
    // the rules let pass. Its record is a press of that key, not a failure of
    // the key that was due.
    bool out_of_turn = false;
};

class LineSession {
  public:
    LineSession() = default;

    // A new store (settings changed, or the old one failed); waiting records
    // go to it now. None: no store could be opened, for `why`; records wait.
    void set_store(std::unique_ptr<RecordStore> store, std::optional<RecordError> why = {});
    RecordStore* store() { return store_.get(); }

    RecordContext context;  // station, operator, serial, test file; pass range set per capture
    SessionRules rules;

    // A scanned or typed serial (clean_serial). It starts a new unit; a unit
    // under way is ended first and its verdict given back.
    RecordResult<std::optional<UnitVerdict>> scan_serial(std::string_view typed,
                                                         const KeyTable& table, const Stamp& time);

    // The capture judge_capture gave `lines` for, at pass range `tolerance`.
    CaptureVerdict on_capture(const KeyTable& table, std::span<const double> levels,
                              int level_count, double tolerance, std::span<const ReportLine> lines,
                              const Stamp& time);

    // "Unit done": ends the unit under way (keys not passed are missing);
    // nothing when no unit is under way.
    std::optional<UnitVerdict> finish_unit(const KeyTable& table, const Stamp& time);

    // The unit under way (sequence mode), or the last one until a new one starts.
    const std::optional<SequenceRun>& run() const { return run_; }
    bool unit_under_way() const;
    // How often key k was pressed again after it had passed, in this run.
    int repeats(int k) const;

    // The error of the last commit attempt; none when it worked.
    const std::optional<RecordError>& store_error() const { return store_error_; }
    // Records the store has not taken yet, oldest first.
    const std::vector<Record>& waiting() const { return waiting_; }
    // Tries the waiting records again.
    void retry();

  private:
    void keep(Record record);
    void start_run(const KeyTable& table);
    UnitVerdict end_unit(const KeyTable& table, const Stamp& time);

    std::unique_ptr<RecordStore> store_;
    std::optional<RecordError> no_store_reason_;
    std::optional<SequenceRun> run_;
    bool run_started_ = false;  // the run has seen a capture
    std::map<int, int> repeats_;
    std::vector<Record> waiting_;
    std::optional<RecordError> store_error_;
};

}  // namespace lumivex
