// Where records are kept. A store commits each record durably before commit()
// returns, and answers queries in commit order. The yield figures and the
// deviation histogram are computed here from the records a query returns, so
// every store gives the same numbers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/records/record.h"

namespace lumivex {

struct RecordQuery {
    std::optional<std::int64_t> since_utc_ms;  // records at or after this time
    std::optional<std::string> station;
    std::optional<std::string> test_file;
    std::optional<RecordKind> kind;
};

bool matches(const RecordQuery& query, const Record& record);

class RecordStore {
  public:
    virtual ~RecordStore() = default;
    // The record is kept (durably, for the database stores) when this
    // returns ok. A record whose id is already kept is accepted and not
    // stored twice.
    virtual RecordStatus commit(const Record& record) = 0;
    // All of them, in order. The database stores keep them in one
    // transaction: all or none.
    virtual RecordStatus commit_all(std::span<const Record> records);
    virtual RecordResult<std::vector<Record>> query(const RecordQuery& query) = 0;
    // Records this store has kept but still has to hand on (a station's
    // queue for the shared server), oldest first. A store given up for
    // another hands them to the next one.
    virtual RecordResult<std::vector<Record>> unsent() { return std::vector<Record>{}; }
};

// Records in memory, for tests and for a station that keeps none.
class MemoryRecordStore : public RecordStore {
  public:
    RecordStatus commit(const Record& record) override;
    RecordResult<std::vector<Record>> query(const RecordQuery& query) override;

  private:
    std::vector<Record> records_;
};

// --- yield
enum class YieldGroup { TestFile, Key, Day, Station };

// One row of the yield table. An item is a unit (its serial) or, for captures
// without a serial, the capture itself; tested counts items, passed those
// whose last record passed, first-pass those whose first record passed.
struct YieldRow {
    std::string group;  // test file name, "3=VOL+" key, local day or station
    int tested = 0;
    int passed = 0;
    int failed = 0;
    int first_pass = 0;
    double first_pass_yield() const {
        return tested == 0 ? 0 : static_cast<double>(first_pass) / tested;
    }
    double final_yield() const { return tested == 0 ? 0 : static_cast<double>(passed) / tested; }
    bool operator==(const YieldRow&) const = default;
};

// Rows in the order of their group text. Per key, capture records count under
// the key they were judged against (the expected key in sequence mode, else
// the matched or closest key); the other groupings take unit records when
// there are any, else capture records.
std::vector<YieldRow> yield_rows(const std::vector<Record>& records, YieldGroup group);

// --- deviation histogram per key
// Counts of |worst deviation| of the passed captures of each key, in bins of
// `bin_percent` from 0 (bin i holds [i*w, (i+1)*w)); the last bin also holds
// everything beyond. A key drifting toward its limit shows as counts moving
// into the high bins before its units start failing.
struct DeviationHistogram {
    KeyRef key;
    std::vector<int> counts;
    std::map<int, int> worst_levels;  // level number -> how often it was the worst
};
std::vector<DeviationHistogram> deviation_histograms(const std::vector<Record>& records,
                                                     double bin_percent, int bins);

}  // namespace lumivex
