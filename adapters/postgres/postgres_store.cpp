/*
 * Keeps records in a PostgreSQL database through libpq. start() connects, silences notices and,
 * unless told not to, checks lumivex_meta for the right format and schema version; connect() and
 * connect_url() build its parameters from settings or a URL, and init_server() inspects what is
 * already there before running the schema script. commit_all() inserts in multi-row batches,
 * wrapping them in one transaction only when more than one batch is needed; query() and
 * count_stations() run parameterized statements. Failures map a lost connection, SQLSTATE and
 * message text onto RecordError codes.
 */
#include "adapters/postgres/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>

#include "core/records/record_csv.h"
#include "core/records/record_sql.h"

namespace lumivex {

namespace {

using Code = RecordError::Code;

// Records in one INSERT: 500 x 19 parameters stays far below libpq's 65535.
constexpr std::size_t kRowsPerInsert = 500;

// A query result, cleared when it goes.
class PgResult {
  public:
    // Owns the result: the destructor clears it and copying is deleted, so it is cleared exactly
    // once.
    explicit PgResult(PGresult* result) : result_(result) {}
    ~PgResult() { PQclear(result_); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return result_; }
    // Both statements without rows and queries with rows count as success; a null result has a
    // fatal status and counts as failure.
    bool ok() const {
        const ExecStatusType status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

  private:
    PGresult* result_;
};

// libpq messages end in a newline; trailing newlines and spaces are dropped, and a null message
// gives "".
std::string trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool contains_any(const std::string& message, std::initializer_list<const char*> signs) {
    return std::any_of(signs.begin(), signs.end(),
                       [&](const char* sign) { return message.find(sign) != std::string::npos; });
}

// Why a connection failed: no free slot (the server's max_connections, its
// reserved slots, a pooler's client limit), a server that said no (user,
// password, database or host rules), or no server at all.
Code connect_failure(PGconn* connection, const std::string& message) {
    // Checked in order, so a message about slots wins over login signs; anything else, a refused
    // TCP connection included, is unreachable.
    if (contains_any(message, {"too many clients", "remaining connection slots",
                               "no more connections allowed", "too many connections"}))
        return Code::NoConnectionSlot;
    if (PQconnectionNeedsPassword(connection) != 0 ||
        contains_any(message, {"authentication failed", "pg_hba.conf", "does not exist",
                               "no password supplied", "permission denied"}))
        return Code::LoginRefused;
    return Code::ServerUnreachable;
}

// Texts of parameters, and the pointers libpq takes.
struct Parameters {
    // The pointers point into texts, so they are valid only while texts is alive and unchanged.
    std::vector<std::string> texts;
    std::vector<const char*> values() const {
        std::vector<const char*> values;
        values.reserve(texts.size());
        for (const std::string& text : texts)
            values.push_back(text.c_str());
        return values;
    }
};

}  // namespace

PostgresRecordStore::PostgresRecordStore(pg_conn* connection, std::string where)
    : connection_(connection), where_(std::move(where)) {}

PostgresRecordStore::~PostgresRecordStore() {
    PQfinish(connection_);
}

// Example: SQLSTATE 22P02 starts with "22" and becomes RecordRefused, 42P01 becomes NoSchema, and
// a dropped connection overrides any state; the message comes from the connection, not the result.
RecordError PostgresRecordStore::failure(pg_result* result) const {
    const char* field = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string_view state = field != nullptr ? field : "";
    Code code = Code::ServerFailed;
    // A connection lost on the way is the network's doing, not the server's.
    if (PQstatus(connection_) != CONNECTION_OK)
        code = Code::ServerUnreachable;
    else if (state == "42P01" || state == "42703")  // no such table or column
        code = Code::NoSchema;
    // Data exceptions (text that is no UTF-8, a value out of range),
    // constraints, a row beyond the server's limits: the record's own fault.
    else if (state.starts_with("22") || state.starts_with("23") || state == "54000")
        code = Code::RecordRefused;
    return RecordError{code, where_, 0, {}, trimmed(PQerrorMessage(connection_))};
}

RecordResult<std::unique_ptr<PostgresRecordStore>> PostgresRecordStore::start(
    const std::vector<std::pair<std::string, std::string>>& parameters, std::string where,
    bool expand_url, bool check_schema) {
    // Empty values are left out so libpq applies its defaults for them; both arrays end with
    // nullptr as PQconnectdbParams requires.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : parameters) {
        if (value.empty())
            continue;
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // With expand_url set, libpq parses the dbname value as a connection string or URL.
    PGconn* connection = PQconnectdbParams(keys.data(), values.data(), expand_url ? 1 : 0);
    if (connection == nullptr)
        return RecordError{Code::ServerUnreachable, where, 0, {}, "out of memory"};
    // The store owns the connection before its status is checked, so a failed connection is still
    // freed by the destructor on return.
    std::unique_ptr<PostgresRecordStore> store(new PostgresRecordStore(connection, where));
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = trimmed(PQerrorMessage(connection));
        return RecordError{connect_failure(connection, message), where, 0, {}, message};
    }
    // The server's notices are not the user's business.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    if (!check_schema)
        return store;
    const PgResult meta(
        PQexec(connection,
               "SELECT name, value FROM lumivex_meta WHERE name IN ('format', 'schema_version')"));
    if (!meta.ok()) {
        RecordError error = store->failure(meta.get());
        if (error.code == Code::NoSchema)
            error.detail = "no records tables";
        return error;
    }
    std::string format;
    std::string version;
    // Any row not named "format" is the version, since the query selects only those two names.
    for (int row = 0; row < PQntuples(meta.get()); ++row) {
        const std::string_view name = PQgetvalue(meta.get(), row, 0);
        (name == "format" ? format : version) = PQgetvalue(meta.get(), row, 1);
    }
    if (format != kRecordsFormat)
        return RecordError{Code::NotADatabase, where, 0, {}, "tables of another program"};
    // A missing version row leaves version empty, which never matches and is shown as "1".
    if (version != std::to_string(kServerSchemaVersion)) {
        return RecordError{Code::NoSchema,
                           where,
                           0,
                           {},
                           "tables of version " + (version.empty() ? "1" : version) +
                               ", this program needs " + std::to_string(kServerSchemaVersion)};
    }
    return store;
}

RecordResult<std::unique_ptr<PostgresRecordStore>> PostgresRecordStore::connect(
    const ServerSettings& settings) {
    const std::string where = !settings.service.empty()
                                  ? "service=" + settings.service
                                  : settings.user + "@" + settings.host + ":" +
                                        std::to_string(settings.port) + "/" + settings.database;
    // With a service the port is left empty so the service's own port applies; an empty host,
    // database or user likewise falls to libpq's defaults.
    return start({{"service", settings.service},
                  {"host", settings.host},
                  {"port", settings.service.empty() ? std::to_string(settings.port) : ""},
                  {"dbname", settings.database},
                  {"user", settings.user},
                  {"connect_timeout", std::to_string(settings.connect_timeout_s)},
                  {"application_name", "lumivex"}},
                 where, false, true);
}

RecordResult<std::unique_ptr<PostgresRecordStore>> PostgresRecordStore::connect_url(
    const std::string& url, int connect_timeout_s) {
    // The URL goes in as dbname with expand_url on; errors carry redacted_address(url) as their
    // place, not the URL.
    return start({{"dbname", url},
                  {"connect_timeout", std::to_string(connect_timeout_s)},
                  {"application_name", "lumivex"}},
                 redacted_address(url), true, true);
}

// Returns the schema version found before the script: 0 for no tables, else the stored one; the
// schema check is off since the tables may not exist yet.
RecordResult<int> PostgresRecordStore::init_server(const std::string& url, int connect_timeout_s) {
    auto started = start({{"dbname", url},
                          {"connect_timeout", std::to_string(connect_timeout_s)},
                          {"application_name", "lumivex init-server"}},
                         redacted_address(url), true, false);
    if (!started)
        return started.failure();
    PostgresRecordStore& store = *started.value();
    // What is there: nothing, our tables (of which version), or another
    // program's table of the same name.
    const PgResult found(PQexec(store.connection_,
                                "SELECT to_regclass('lumivex_meta') IS NOT NULL, "
                                "to_regclass('records') IS NOT NULL"));
    if (!found.ok())
        return store.failure(found.get());
    // libpq returns booleans as the text "t" or "f".
    const bool has_meta = std::string_view(PQgetvalue(found.get(), 0, 0)) == "t";
    const bool has_records = std::string_view(PQgetvalue(found.get(), 0, 1)) == "t";
    int before = 0;
    if (has_meta) {
        const PgResult meta(PQexec(store.connection_,
                                   "SELECT name, value FROM lumivex_meta WHERE name IN "
                                   "('format', 'schema_version')"));
        if (!meta.ok())
            return store.failure(meta.get());
        bool ours = false;
        // Starts at 1, so meta without a schema_version row counts as version 1; from_chars leaves
        // it unchanged on text that is not a number.
        before = 1;
        for (int row = 0; row < PQntuples(meta.get()); ++row) {
            const std::string_view name = PQgetvalue(meta.get(), row, 0);
            const std::string_view value = PQgetvalue(meta.get(), row, 1);
            if (name == "format")
                ours = value == kRecordsFormat;
            else
                std::from_chars(value.data(), value.data() + value.size(), before);
        }
        if (!ours)
            return RecordError{Code::NotADatabase, url, 0, {}, "tables of another program"};
        // Newer tables are refused; equal or older ones go on to the script.
        if (before > kServerSchemaVersion) {
            return RecordError{Code::NoSchema,
                               url,
                               0,
                               {},
                               "tables of version " + std::to_string(before) +
                                   ", newer than this program's " +
                                   std::to_string(kServerSchemaVersion)};
        }
    } else if (has_records) {
        // A records table without a meta table belongs to another program, so the script is not
        // run over it.
        return RecordError{Code::NotADatabase, url, 0, {}, "a records table of another program"};
    }
    // After a failing script a ROLLBACK is sent and its result discarded, ending any transaction
    // the script left open.
    const PgResult made(PQexec(store.connection_, init_server_sql().c_str()));
    if (!made.ok()) {
        RecordError error = store.failure(made.get());
        PQclear(PQexec(store.connection_, "ROLLBACK"));
        return error;
    }
    return before;
}

// One record takes the batch path as a one-element span.
RecordStatus PostgresRecordStore::commit(const Record& record) {
    return commit_all(std::span<const Record>(&record, 1));
}

RecordStatus PostgresRecordStore::commit_all(std::span<const Record> records) {
    if (records.empty())
        return Ok{};
    // Example: 1200 records make INSERTs of 500, 500 and 200 inside BEGIN and COMMIT; 500 or fewer
    // make one INSERT, already atomic, without them.
    const bool several = records.size() > kRowsPerInsert;
    if (several) {
        if (const PgResult begun(PQexec(connection_, "BEGIN")); !begun.ok())
            return failure(begun.get());
    }
    for (std::size_t first = 0; first < records.size(); first += kRowsPerInsert) {
        const std::size_t count = std::min(kRowsPerInsert, records.size() - first);
        Parameters parameters;
        parameters.texts.reserve(count * kInsertParameters);
        // Each row's parameters: the UTC time in milliseconds first, then the record's fields, in
        // the order insert_sql expects.
        for (const Record& record : records.subspan(first, count)) {
            parameters.texts.push_back(std::to_string(record.time.utc_ms));
            for (std::string& field : record_fields(record))
                parameters.texts.push_back(std::move(field));
        }
        const std::vector<const char*> values = parameters.values();
        // All parameters and results are text, and parameter types are left for the server to
        // infer.
        const PgResult inserted(PQexecParams(
            connection_, insert_sql(SqlDialect::Postgres, count).c_str(),
            static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
        if (!inserted.ok()) {
            RecordError error = failure(inserted.get());
            if (several)
                PQclear(PQexec(connection_, "ROLLBACK"));
            return error;
        }
    }
    if (several) {
        if (const PgResult done(PQexec(connection_, "COMMIT")); !done.ok())
            return failure(done.get());
    }
    return Ok{};
}

// Integer parameters go as decimal text, strings as they are; each row's columns are read in
// kRecordColumns order, and the first row add_record_row rejects ends the query with its error.
RecordResult<std::vector<Record>> PostgresRecordStore::query(const RecordQuery& query) {
    const SqlStatement sql = select_sql(SqlDialect::Postgres, query);
    Parameters parameters;
    for (const auto& parameter : sql.parameters) {
        const auto* number = std::get_if<std::int64_t>(&parameter);
        parameters.texts.push_back(number != nullptr ? std::to_string(*number)
                                                     : std::get<std::string>(parameter));
    }
    const std::vector<const char*> values = parameters.values();
    const PgResult rows(PQexecParams(connection_, sql.text.c_str(), static_cast<int>(values.size()),
                                     nullptr, values.data(), nullptr, nullptr, 0));
    if (!rows.ok())
        return failure(rows.get());
    std::vector<Record> records;
    const int count = PQntuples(rows.get());
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < kRecordColumns.size(); ++i)
            fields.emplace_back(PQgetvalue(rows.get(), row, static_cast<int>(i)));
        if (auto added = add_record_row(records, fields, where_); !added)
            return added.failure();
    }
    return records;
}

RecordResult<PostgresRecordStore::Counts> PostgresRecordStore::count_stations(
    const std::string& prefix) {
    // Matched with LIKE, so "lab" counts stations "lab" and "lab-2"; a % or _ inside the prefix
    // acts as a wildcard too.
    const std::string pattern = prefix + "%";
    const char* values[] = {pattern.c_str()};
    const PgResult counted(PQexecParams(
        connection_, "SELECT count(*), count(DISTINCT id) FROM records WHERE station LIKE $1", 1,
        nullptr, values, nullptr, nullptr, 0));
    if (!counted.ok())
        return failure(counted.get());
    // count(*) gives the rows and count(DISTINCT id) the different ids among them, both as decimal
    // text.
    return Counts{std::stoll(PQgetvalue(counted.get(), 0, 0)),
                  std::stoll(PQgetvalue(counted.get(), 0, 1))};
}

// Asks for the id of the server process serving this connection.
RecordResult<int> PostgresRecordStore::server_process_id() {
    const PgResult pid(PQexec(connection_, "SELECT pg_backend_pid()"));
    if (!pid.ok())
        return failure(pid.get());
    return std::stoi(PQgetvalue(pid.get(), 0, 0));
}

}  // namespace lumivex
