/*
 * Turns what the tester judged into a Record. base_record gives each record a new id and the
 * station's context. capture_record then adds the capture's levels, the matched keys, the key
 * whose deviation is reported and the verdict. unit_record copies a finished sequence run's passed
 * keys, missing keys and verdict.
 */
#include "core/records/capture_record.h"

#include <algorithm>

#include "core/records/explain.h"

namespace lumivex {

namespace {

KeyRef key_ref(const KeyTable& table, int k) {
    return {k, table.key(k).name};
}

std::vector<KeyRef> key_refs(const KeyTable& table, const std::vector<int>& keys) {
    std::vector<KeyRef> refs;
    for (const int k : keys)
        refs.push_back(key_ref(table, k));
    return refs;
}

Record base_record(const RecordContext& context, const Stamp& time, RecordKind kind) {
    Record record;
    record.id = new_record_id();
    record.kind = kind;
    record.time = time;
    record.station = context.station;
    record.operator_name = context.operator_name;
    record.serial = context.serial;
    record.test_file = context.test_file;
    record.test_file_sha256 = context.test_file_sha256;
    record.pass_range_percent = context.pass_range_percent;
    return record;
}

}  // namespace

Record capture_record(const RecordContext& context, const Stamp& time, const KeyTable& table,
                      std::span<const double> levels, int level_count,
                      const std::vector<ReportLine>& lines, std::optional<int> key_expected) {
    Record record = base_record(context, time, RecordKind::Capture);
    // A level_count past the span or below 0 is clamped, so 80 with 64 levels stores 64 and -1
    // stores none.
    const int count = std::clamp(level_count, 0, static_cast<int>(levels.size()));
    record.levels.assign(levels.begin(), levels.begin() + count);
    std::vector<int> matched;
    for (const ReportLine& line : lines) {
        if (KeyTable::is_key(line.key))
            matched.push_back(line.key);
    }
    record.keys_matched = key_refs(table, matched);
    // An expected key that is not a table key is dropped here, so both the verdict and the judged
    // key fall back to the matched keys.
    if (key_expected && KeyTable::is_key(*key_expected))
        record.key_expected = key_ref(table, *key_expected);
    else
        key_expected.reset();

    // A pass range of 25 % gives 0.25, the fraction key_deviation takes.
    const double tolerance = context.pass_range_percent / 100;
    std::optional<KeyDeviation> judged;
    if (key_expected || !matched.empty()) {
        const int k = key_expected ? *key_expected : matched.front();
        // key_deviation leaves key at 0, so it is set here. A capture that failed its expected key
        // still reports how far it lay from that key.
        judged = key_deviation(table.key(k), levels, count, tolerance);
        judged->key = k;
    } else {
        judged = closest_key(table, levels, count, tolerance);
    }
    if (judged) {
        record.judged_key = key_ref(table, judged->key);
        record.worst_deviation_percent = judged->worst_percent;
        record.worst_level = judged->worst_level;
    }
    // With expected key 5, matched {3, 5} passes, and matched {3} fails although a key matched.
    const bool passed =
        key_expected ? std::find(matched.begin(), matched.end(), *key_expected) != matched.end()
                     : !matched.empty();
    record.verdict = passed ? Verdict::Pass : Verdict::Fail;
    return record;
}

Record unit_record(const RecordContext& context, const Stamp& time, const KeyTable& table,
                   const UnitOutcome& outcome) {
    Record record = base_record(context, time, RecordKind::Unit);
    record.keys_matched = key_refs(table, outcome.passed);
    record.keys_missing = key_refs(table, outcome.missing);
    record.verdict = outcome.verdict;
    return record;
}

}  // namespace lumivex
