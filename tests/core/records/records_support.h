// Key tables and records the records tests build on.
#pragma once

#include <string>
#include <vector>

#include "core/records/record.h"
#include "core/tester/key_table.h"
#include "tests/ir_signals.h"

namespace lumivex::test {

// "S" and 3 give "S3" (built by append: GCC 12 warns wrongly about
// "literal" + std::string at -O3).
inline std::string numbered(const char* prefix, long long number) {
    return std::string(prefix).append(std::to_string(number));
}

// Key k learned from `levels` with the limit 72 and the name "K<k>".
inline void teach_key(KeyTable& table, int k, const std::vector<double>& levels) {
    Key& key = table.key(k);
    learn_key(key, levels, static_cast<int>(levels.size()));
    key.key_level_limit = 72;
    key.name = numbered("K", k);
}

// NEC-like key k of a remote with address 0x10: command k.
inline std::vector<double> remote_key(int k) {
    return nec_like({0x10, 0xEF, k, 255 - k});
}

// `levels` with every duration scaled by `factor`.
inline std::vector<double> scaled(std::vector<double> levels, double factor) {
    for (double& d : levels)
        d *= factor;
    return levels;
}

// A record as a station makes it, filled enough for stores and yield.
inline Record sample_record(std::string station, std::int64_t utc_ms, std::string serial,
                            Verdict verdict, RecordKind kind = RecordKind::Unit) {
    Record record;
    record.id = new_record_id();
    record.kind = kind;
    record.time = {utc_ms, 480};
    record.station = std::move(station);
    record.operator_name = "Li Wei";
    record.serial = std::move(serial);
    record.test_file = "TV-remote.txt";
    record.test_file_sha256 = std::string(64, 'a');
    record.verdict = verdict;
    record.pass_range_percent = 20;
    if (kind == RecordKind::Capture) {
        record.judged_key = KeyRef{3, "VOL+"};
        record.keys_matched = {KeyRef{3, "VOL+"}};
        record.levels = remote_key(3);
        record.worst_deviation_percent = 4.5;
        record.worst_level = 2;
    }
    return record;
}

}  // namespace lumivex::test
