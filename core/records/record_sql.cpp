/*
 * Builds the SQL text for the records tables, used both for a station's SQLite file and for the
 * PostgreSQL server. schema_sql makes the tables, and init_server_sql wraps the server's version
 * of them in one locked transaction. insert_sql and select_sql number their placeholders in each
 * dialect's form.
 */
#include "core/records/record_sql.h"

#include "core/records/record_csv.h"

// Each inserted record takes utc_ms plus one parameter per column; this keeps kInsertParameters in
// step with insert_sql.
static_assert(lumivex::kInsertParameters == 1 + lumivex::kRecordColumns.size());

namespace lumivex {

namespace {

// Placeholders are 1-based: number 3 gives "?3" for SQLite and "$3" for PostgreSQL.
std::string placeholder(SqlDialect dialect, std::size_t number) {
    std::string text(1, dialect == SqlDialect::Sqlite ? '?' : '$');
    return text.append(std::to_string(number));
}

std::string column_list() {
    std::string list;
    for (const std::string_view column : kRecordColumns) {
        if (!list.empty())
            list += ", ";
        list += column;
    }
    return list;
}

}  // namespace

std::vector<std::string> schema_sql(SqlDialect dialect) {
    const bool sqlite = dialect == SqlDialect::Sqlite;
    std::string records = std::string("CREATE TABLE IF NOT EXISTS records (seq ") +
                          (sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY") +
                          ", utc_ms BIGINT NOT NULL";
    for (const std::string_view column : kRecordColumns) {
        records += ", " + std::string(column) + " TEXT NOT NULL";
        // This UNIQUE constraint is the one that ON CONFLICT (id) in insert_sql acts on.
        if (column == "id")
            records += " UNIQUE";
    }
    records += ")";
    // The format row is inserted only when missing; an existing value is left unchanged.
    std::vector<std::string> statements = {
        "CREATE TABLE IF NOT EXISTS lumivex_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
        records,
        "CREATE INDEX IF NOT EXISTS records_time ON records (utc_ms)",
        "INSERT INTO lumivex_meta (name, value) VALUES ('format', '" + std::string(kRecordsFormat) +
            "') ON CONFLICT (name) DO NOTHING",
    };
    if (sqlite) {
        // Records waiting for the shared server, oldest first.
        statements.emplace_back(
            "CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
            "id TEXT NOT NULL UNIQUE)");
        // Records the server refused to take, kept here with its reason.
        statements.emplace_back(
            "CREATE TABLE IF NOT EXISTS set_aside (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
            "id TEXT NOT NULL UNIQUE, reason TEXT NOT NULL)");
    }
    return statements;
}

std::string init_server_sql() {
    // The transaction-level advisory lock is released at COMMIT, so two runs of this text wait for
    // each other instead of making tables at the same time.
    std::string sql = "BEGIN; SELECT pg_advisory_xact_lock(7468); ";
    for (const std::string& statement : schema_sql(SqlDialect::Postgres))
        sql += statement + "; ";
    // Version 1 stations made a queue table on the server too; it never held
    // anything there.
    sql += "DROP TABLE IF EXISTS outbox; ";
    // Unlike format, schema_version is overwritten, so an older value is raised to
    // kServerSchemaVersion.
    sql += "INSERT INTO lumivex_meta (name, value) VALUES ('schema_version', '" +
           std::to_string(kServerSchemaVersion) +
           "') ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value; COMMIT";
    return sql;
}

std::string insert_sql(SqlDialect dialect, std::size_t rows) {
    std::string values;
    std::size_t number = 0;
    // Numbering runs on across rows: with rows = 2 the first record takes ?1 to ?19 and the second
    // ?20 to ?38.
    for (std::size_t row = 0; row < rows; ++row) {
        values += row == 0 ? "(" : ", (";
        values += placeholder(dialect, ++number);
        for (std::size_t i = 0; i < kRecordColumns.size(); ++i)
            values += ", " + placeholder(dialect, ++number);
        values += ")";
    }
    return "INSERT INTO records (utc_ms, " + column_list() + ") VALUES " + values +
           " ON CONFLICT (id) DO NOTHING";
}

SqlStatement select_sql(SqlDialect dialect, const RecordQuery& query) {
    // Only the kRecordColumns fields are selected, in the order record_from_fields reads them; seq
    // and utc_ms are used only to sort and filter.
    SqlStatement statement{"SELECT " + column_list() + " FROM records", {}};
    std::string where;
    // The value is pushed before its placeholder is made, so its number is the new count: station
    // and kind give "station = $1 AND kind = $2".
    const auto add = [&](const char* condition, std::variant<std::int64_t, std::string> value) {
        statement.parameters.push_back(std::move(value));
        where += (where.empty() ? " WHERE " : " AND ") + std::string(condition) +
                 placeholder(dialect, statement.parameters.size());
    };
    if (query.since_utc_ms)
        add("utc_ms >= ", *query.since_utc_ms);
    if (query.station)
        add("station = ", *query.station);
    if (query.test_file)
        add("test_file = ", *query.test_file);
    if (query.kind)
        add("kind = ", std::string(kind_text(*query.kind)));
    statement.text += where + " ORDER BY seq";
    return statement;
}

}  // namespace lumivex
