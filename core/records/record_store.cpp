/*
 * Holds the store logic that does not depend on where records are kept: the default commit_all,
 * the query filter, an in-memory store, and the yield and histogram sums. The sums work only on a
 * vector of records, such as a query result. MemoryRecordStore::query applies matches to its
 * records in commit order.
 */
#include "core/records/record_store.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lumivex {

// Commits one record at a time and stops at the first failure; here the records before it stay
// committed.
RecordStatus RecordStore::commit_all(std::span<const Record> records) {
    for (const Record& record : records) {
        if (auto kept = commit(record); !kept)
            return kept;
    }
    return Ok{};
}

namespace {

struct ItemTally {
    bool first_passed = false;
    bool last_passed = false;
};

std::string group_of(const Record& record, YieldGroup group) {
    switch (group) {
        case YieldGroup::TestFile:
            return record.test_file;
        case YieldGroup::Key:
            // Uses the expected key when it is set, else the judged key.
            return key_text(record.key_expected ? record.key_expected : record.judged_key);
        case YieldGroup::Day:
            return local_day(record.time);
        case YieldGroup::Station:
            return record.station;
    }
    // Reached only for a value outside the enum, which gives the empty group.
    return {};
}

}  // namespace

bool matches(const RecordQuery& query, const Record& record) {
    // An unset query field matches every record; all the set ones must hold.
    return (!query.since_utc_ms || record.time.utc_ms >= *query.since_utc_ms) &&
           (!query.station || record.station == *query.station) &&
           (!query.test_file || record.test_file == *query.test_file) &&
           (!query.kind || record.kind == *query.kind);
}

RecordStatus MemoryRecordStore::commit(const Record& record) {
    // A linear scan by id, so a repeated id is accepted but not added again.
    const bool known = std::any_of(records_.begin(), records_.end(),
                                   [&](const Record& r) { return r.id == record.id; });
    if (!known)
        records_.push_back(record);
    return Ok{};
}

RecordResult<std::vector<Record>> MemoryRecordStore::query(const RecordQuery& query) {
    std::vector<Record> found;
    for (const Record& record : records_) {
        if (matches(query, record))
            found.push_back(record);
    }
    return found;
}

std::vector<YieldRow> yield_rows(const std::vector<Record>& records, YieldGroup group) {
    // Grouping by key always counts captures. The other groupings switch to unit records as soon
    // as any is present, and captures are then skipped.
    RecordKind counted = RecordKind::Capture;
    if (group != YieldGroup::Key &&
        std::any_of(records.begin(), records.end(),
                    [](const Record& r) { return r.kind == RecordKind::Unit; })) {
        counted = RecordKind::Unit;
    }
    // group -> item -> tally; items keep the order of their records.
    std::map<std::string, std::map<std::string, ItemTally>> tallies;
    for (const Record& record : records) {
        if (record.kind != counted)
            continue;
        // The prefixes keep a serial from naming the same item as a record id: serial "7" gives
        // "s7", while id "7" with no serial gives "#7".
        const std::string item = record.serial.empty() ? "#" + record.id : "s" + record.serial;
        auto& items = tallies[group_of(record, group)];
        const bool passed = record.verdict == Verdict::Pass;
        // The first record of an item sets both flags, and later ones update only last_passed.
        // Example: unit A fails then passes and unit B passes, giving tested 2, passed 2, failed 0
        // and first_pass 1.
        const auto [at, fresh] = items.try_emplace(item, ItemTally{passed, passed});
        if (!fresh)
            at->second.last_passed = passed;
    }
    std::vector<YieldRow> rows;
    for (const auto& [name, items] : tallies) {
        YieldRow row{name, static_cast<int>(items.size()), 0, 0, 0};
        for (const auto& [item, tally] : items) {
            row.passed += tally.last_passed ? 1 : 0;
            row.first_pass += tally.first_passed ? 1 : 0;
        }
        row.failed = row.tested - row.passed;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<DeviationHistogram> deviation_histograms(const std::vector<Record>& records,
                                                     double bin_percent, int bins) {
    std::map<int, DeviationHistogram> by_key;
    // No bins, or a bin width that is zero, negative or NaN, gives an empty list.
    if (bins < 1 || !(bin_percent > 0))
        return {};
    for (const Record& record : records) {
        if (record.kind != RecordKind::Capture || record.verdict != Verdict::Pass ||
            !record.judged_key) {
            continue;
        }
        // Histograms are keyed by key number, so the list comes out ordered by it; each keeps the
        // KeyRef of the first record seen for that key.
        auto [at, fresh] = by_key.try_emplace(record.judged_key->number);
        DeviationHistogram& histogram = at->second;
        if (fresh) {
            histogram.key = *record.judged_key;
            histogram.counts.assign(static_cast<std::size_t>(bins), 0);
        }
        const double size = std::fabs(record.worst_deviation_percent);
        // Example with width 0.5 and 4 bins: a deviation of -1.3 gives 2.6, so bin 2; a deviation
        // of 7.0 gives 14, which is capped into bin 3.
        const auto bin = std::min(static_cast<double>(bins - 1), std::floor(size / bin_percent));
        ++histogram.counts[static_cast<std::size_t>(bin)];
        // A worst_level of 0 or below is not tallied.
        if (record.worst_level > 0)
            ++histogram.worst_levels[record.worst_level];
    }
    std::vector<DeviationHistogram> list;
    for (auto& [number, histogram] : by_key)
        list.push_back(std::move(histogram));
    return list;
}

}  // namespace lumivex
