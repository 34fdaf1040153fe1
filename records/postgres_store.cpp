#include "records/postgres_store.h"

#include <libpq-fe.h>

#include "records/record_csv.h"
#include "records/record_sql.h"

namespace lumivex {

namespace {

using Code = RecordError::Code;

// A query result, cleared when it goes.
class PgResult {
  public:
    explicit PgResult(PGresult* result) : result_(result) {}
    ~PgResult() { PQclear(result_); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return result_; }
    bool ok() const {
        const ExecStatusType status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

  private:
    PGresult* result_;
};

std::string trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Whether a failed connection reached a server that said no (user, password,
// database or host rules), rather than no server at all.
bool refused_by_server(PGconn* connection, const std::string& message) {
    if (PQconnectionNeedsPassword(connection) != 0)
        return true;
    for (const char* sign : {"authentication failed", "pg_hba.conf", "does not exist",
                             "no password supplied", "permission denied"}) {
        if (message.find(sign) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

PostgresRecordStore::PostgresRecordStore(pg_conn* connection, std::string where)
    : connection_(connection), where_(std::move(where)) {}

PostgresRecordStore::~PostgresRecordStore() {
    PQfinish(connection_);
}

RecordError PostgresRecordStore::failure(const std::string& detail) const {
    // A connection lost on the way is the network's doing, not the server's.
    const Code code =
        PQstatus(connection_) == CONNECTION_OK ? Code::ServerFailed : Code::ServerUnreachable;
    return RecordError{code, where_, 0, {}, detail};
}

RecordResult<std::unique_ptr<PostgresRecordStore>> PostgresRecordStore::start(
    const std::vector<std::pair<std::string, std::string>>& parameters, std::string where,
    bool expand_url) {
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
    PGconn* connection = PQconnectdbParams(keys.data(), values.data(), expand_url ? 1 : 0);
    std::unique_ptr<PostgresRecordStore> store(new PostgresRecordStore(connection, where));
    if (connection == nullptr)
        return RecordError{Code::ServerUnreachable, where, 0, {}, "out of memory"};
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = trimmed(PQerrorMessage(connection));
        return RecordError{
            refused_by_server(connection, message) ? Code::LoginRefused : Code::ServerUnreachable,
            where,
            0,
            {},
            message};
    }
    // Stations that connect at the same moment create the tables one after
    // the other.
    std::string schema = "BEGIN; SELECT pg_advisory_xact_lock(7468); ";
    for (const std::string& sql : schema_sql(SqlDialect::Postgres))
        schema += sql + "; ";
    schema += "COMMIT";
    const PgResult made(PQexec(connection, schema.c_str()));
    if (!made.ok())
        return store->failure(trimmed(PQerrorMessage(connection)));
    const PgResult format(
        PQexec(connection, "SELECT value FROM lumivex_meta WHERE name = 'format'"));
    if (!format.ok() || PQntuples(format.get()) != 1 ||
        std::string_view(PQgetvalue(format.get(), 0, 0)) != kRecordsFormat) {
        return RecordError{Code::NotADatabase, where, 0, {}, "tables of another program"};
    }
    return store;
}

RecordResult<std::unique_ptr<PostgresRecordStore>> PostgresRecordStore::connect(
    const ServerSettings& settings) {
    const std::string where = !settings.service.empty()
                                  ? "service=" + settings.service
                                  : settings.user + "@" + settings.host + ":" +
                                        std::to_string(settings.port) + "/" + settings.database;
    return start({{"service", settings.service},
                  {"host", settings.host},
                  {"port", settings.service.empty() ? std::to_string(settings.port) : ""},
                  {"dbname", settings.database},
                  {"user", settings.user},
                  {"connect_timeout", std::to_string(settings.connect_timeout_s)},
                  {"application_name", "lumivex"}},
                 where, false);
}

RecordResult<std::unique_ptr<PostgresRecordStore>> PostgresRecordStore::connect_url(
    const std::string& url, int connect_timeout_s) {
    return start({{"dbname", url},
                  {"connect_timeout", std::to_string(connect_timeout_s)},
                  {"application_name", "lumivex"}},
                 url, true);
}

RecordStatus PostgresRecordStore::commit(const Record& record) {
    std::vector<std::string> texts = record_fields(record);
    texts.insert(texts.begin(), std::to_string(record.time.utc_ms));
    std::vector<const char*> values;
    for (const std::string& text : texts)
        values.push_back(text.c_str());
    const PgResult inserted(PQexecParams(connection_, insert_sql(SqlDialect::Postgres).c_str(),
                                         static_cast<int>(values.size()), nullptr, values.data(),
                                         nullptr, nullptr, 0));
    if (!inserted.ok())
        return failure(trimmed(PQerrorMessage(connection_)));
    return Ok{};
}

RecordResult<std::vector<Record>> PostgresRecordStore::query(const RecordQuery& query) {
    const SqlStatement sql = select_sql(SqlDialect::Postgres, query);
    std::vector<std::string> texts;
    for (const auto& parameter : sql.parameters) {
        const auto* number = std::get_if<std::int64_t>(&parameter);
        texts.push_back(number != nullptr ? std::to_string(*number)
                                          : std::get<std::string>(parameter));
    }
    std::vector<const char*> values;
    for (const std::string& text : texts)
        values.push_back(text.c_str());
    const PgResult rows(PQexecParams(connection_, sql.text.c_str(), static_cast<int>(values.size()),
                                     nullptr, values.data(), nullptr, nullptr, 0));
    if (!rows.ok())
        return failure(trimmed(PQerrorMessage(connection_)));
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

}  // namespace lumivex
