// Records as rows of text: the columns every store and the CSV export share,
// and the CSV file itself (UTF-8, a header line, one row per record, fields
// quoted as RFC 4180 does when they hold a comma, a quote or a line break).
// A text cell that starts with = + - @, a tab or a CR, which a spreadsheet
// program would run as a formula, is written quoted with an apostrophe in
// front (so is one that starts with an apostrophe); read_csv takes it off.
#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/record.h"

namespace lumivex {

inline constexpr std::array<std::string_view, 18> kRecordColumns = {"id",
                                                                    "kind",
                                                                    "time_utc",
                                                                    "time_local",
                                                                    "station",
                                                                    "operator",
                                                                    "serial",
                                                                    "test_file",
                                                                    "test_file_sha256",
                                                                    "key_expected",
                                                                    "keys_matched",
                                                                    "keys_missing",
                                                                    "verdict",
                                                                    "worst_deviation_percent",
                                                                    "worst_level",
                                                                    "judged_key",
                                                                    "pass_range_percent",
                                                                    "levels"};

// The record's fields in kRecordColumns order (of storable_record(record):
// what every store keeps), and back. A field that cannot be read gives
// BadField naming its column.
std::vector<std::string> record_fields(const Record& record);
RecordResult<Record> record_from_fields(const std::vector<std::string>& fields);

// Reads one row into `records`; an error names `where` and `line` (0: none).
RecordStatus add_record_row(std::vector<Record>& records, const std::vector<std::string>& fields,
                            const std::string& where, int line = 0);

// --- CSV
std::string csv_header();
std::string csv_row(const Record& record);
void write_csv(std::ostream& out, const std::vector<Record>& records);

// Reads a file written by write_csv: its header must be the records header.
// Errors name the line (1-based, header included) and the column.
RecordResult<std::vector<Record>> read_csv(std::istream& in);

}  // namespace lumivex
