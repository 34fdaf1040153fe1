// One station's production session: every judged capture becomes a record,
// committed to the station's store before the caller shows the verdict;
// sequence mode follows the keys of one unit and makes the unit's record.
// A store that fails never stops testing: the records it refused wait here,
// in order, and go first at the next commit that works. Records still waiting
// when the program ends are kept in a spill file beside the database, which
// the next start takes in (each record kept once: the stores keep a record
// whose id they already have once).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/records/capture_record.h"
#include "core/records/explain.h"
#include "core/records/record_store.h"
#include "core/records/sequence.h"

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
    using Opener = std::function<RecordResult<std::unique_ptr<RecordStore>>()>;

    LineSession() = default;

    // A new store (settings changed, or the old one failed); waiting records
    // go to it now. None: no store could be opened, for `why`; records wait.
    void set_store(std::unique_ptr<RecordStore> store, std::optional<RecordError> why = {});
    RecordStore* store() { return store_.get(); }

    // How to open the store: at open_store(), again at each retry() while
    // there is none, and at once when the store's file was moved away or
    // deleted (its unsent records are carried over to the new one).
    void set_opener(Opener opener) { opener_ = std::move(opener); }
    void open_store();

    // --- records left waiting at exit
    // The spill file: records.sqlite.waiting.csv beside the database.
    static std::filesystem::path spill_path(const std::filesystem::path& database);
    void set_spill_file(std::filesystem::path file) { spill_file_ = std::move(file); }
    // Takes in the records a previous run left in the spill file: they wait,
    // oldest first and before any newer one, until the store has them; the
    // file is removed once it has every one. How many; SpillUnreadable (the
    // file left as it is) when it cannot be read. 0 when there is none.
    RecordResult<int> take_in_spill();
    // Writes every waiting record to the spill file (written whole to a
    // temporary file first, then renamed over the old one, which held only
    // records that wait here). How many; no file is written when none wait.
    RecordResult<int> spill();
    // Something the operator should know that did not stop the records (the
    // file was moved away and a new one made), until the next one.
    const std::optional<RecordError>& notice() const { return notice_; }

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
    // Tries the waiting records again, first opening the store when there is
    // none.
    void retry();

    // A record made elsewhere, committed now or kept waiting like the
    // session's own.
    void keep(Record record);

  private:
    void commit_waiting();
    void reopen_moved(RecordError why);
    void start_run(const KeyTable& table);
    UnitVerdict end_unit(const KeyTable& table, const Stamp& time);

    std::unique_ptr<RecordStore> store_;
    Opener opener_;
    std::optional<RecordError> no_store_reason_;
    std::filesystem::path spill_file_;
    bool spill_taken_in_ = false;    // the spill file's records are among the waiting ones
    bool spill_unreadable_ = false;  // never to be written over
    std::optional<RecordError> notice_;
    std::optional<SequenceRun> run_;
    bool run_started_ = false;  // the run has seen a capture
    std::map<int, int> repeats_;
    std::vector<Record> waiting_;
    std::optional<RecordError> store_error_;
};

}  // namespace lumivex
