// The records table as SQL, for the SQLite file of a station and the shared
// PostgreSQL server alike: one text column per CSV column (kRecordColumns),
// the instant as a number for time queries, a serial number giving the order
// of arrival, and the record id unique so that a record sent twice is kept
// once.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "records/record_store.h"

namespace lumivex {

enum class SqlDialect { Sqlite, Postgres };

// Statements creating the tables when missing: meta, records and, in a
// station's SQLite file, the outbox.
std::vector<std::string> schema_sql(SqlDialect dialect);

// The text that marks a database as ours, kept in the meta table.
inline constexpr std::string_view kRecordsFormat = "lumivex-records 1";

// INSERT of one record: parameters utc_ms, then the kRecordColumns fields. A
// record whose id is there already is skipped.
std::string insert_sql(SqlDialect dialect);

struct SqlStatement {
    std::string text;
    std::vector<std::variant<std::int64_t, std::string>> parameters;
};

// SELECT of the kRecordColumns fields of the records a query matches, in
// order of arrival.
SqlStatement select_sql(SqlDialect dialect, const RecordQuery& query);

}  // namespace lumivex
