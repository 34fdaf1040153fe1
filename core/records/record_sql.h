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

#include "core/records/record_store.h"

namespace lumivex {

enum class SqlDialect { Sqlite, Postgres };

// Statements creating the tables when missing: meta and records; in a
// station's SQLite file also the queue for the server (outbox) and the
// records the server refused (set_aside). The server's tables are made by
// `lumivex-cli records init-server` only (init_server_sql).
std::vector<std::string> schema_sql(SqlDialect dialect);

// The text that marks a database as ours, kept in the meta table.
inline constexpr std::string_view kRecordsFormat = "lumivex-records 1";

// The version of the server's tables, kept in the meta table as
// 'schema_version'. 1: the tables the stations made themselves (with an
// outbox the server never used); 2: made by init-server.
inline constexpr int kServerSchemaVersion = 2;

// One transaction that creates or upgrades the server's tables to
// kServerSchemaVersion, one init-server at a time; an existing database of
// another program is left alone (the caller checks the format first).
std::string init_server_sql();

// INSERT of `rows` records: per record the parameters utc_ms, then the
// kRecordColumns fields. A record whose id is there already is skipped.
std::string insert_sql(SqlDialect dialect, std::size_t rows = 1);
inline constexpr std::size_t kInsertParameters = 1 + 18;  // per record

struct SqlStatement {
    std::string text;
    std::vector<std::variant<std::int64_t, std::string>> parameters;
};

// SELECT of the kRecordColumns fields of the records a query matches, in
// order of arrival.
SqlStatement select_sql(SqlDialect dialect, const RecordQuery& query);

}  // namespace lumivex
