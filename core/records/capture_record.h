// Making the record of a judged capture or of a unit verdict from what the
// tester holds at that moment.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/records/record.h"
#include "core/records/sequence.h"
#include "core/tester/judging.h"

namespace lumivex {

// What a station knows about the test under way.
struct RecordContext {
    std::string station;
    std::string operator_name;
    std::string serial;            // cleaned by clean_serial
    std::string test_file;         // name of the test file in use
    std::string test_file_sha256;  // sha256_hex of its content
    double pass_range_percent = 0;
};

// A capture judged by judge_capture, which gave `lines`. With an expected key
// (sequence mode) the capture passes when that key is among the matched
// ones; otherwise when it matched any key. The worst deviation is the
// expected key's, else the first matched key's, else the closest key's.
Record capture_record(const RecordContext& context, const Stamp& time, const KeyTable& table,
                      std::span<const double> levels, int level_count,
                      const std::vector<ReportLine>& lines, std::optional<int> key_expected);

// A unit's verdict at the end of a sequence run.
Record unit_record(const RecordContext& context, const Stamp& time, const KeyTable& table,
                   const UnitOutcome& outcome);

}  // namespace lumivex
