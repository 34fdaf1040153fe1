// Records on the PostgreSQL server shared by the stations of a line (libpq).
// The password is never part of the settings: libpq takes it from the
// password file (~/.pgpass, or the file PGPASSFILE names) or from a service
// file entry (pg_service.conf).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/record_store.h"

struct pg_conn;

namespace lumivex {

struct ServerSettings {
    std::string host;  // name or address; empty: libpq's default
    int port = 5432;
    std::string database;
    std::string user;
    std::string service;        // a pg_service.conf entry, used instead of the above when set
    int connect_timeout_s = 3;  // libpq waits at least 2 s
};

class PostgresRecordStore : public RecordStore {
  public:
    // Connects and creates the tables when missing. A server that cannot be
    // reached gives ServerUnreachable; one that refuses the user, its
    // password or the database gives LoginRefused.
    static RecordResult<std::unique_ptr<PostgresRecordStore>> connect(
        const ServerSettings& settings);
    // The same from a libpq URL ("postgresql://user@host:port/database").
    static RecordResult<std::unique_ptr<PostgresRecordStore>> connect_url(
        const std::string& url, int connect_timeout_s = 3);
    ~PostgresRecordStore() override;
    PostgresRecordStore(const PostgresRecordStore&) = delete;
    PostgresRecordStore& operator=(const PostgresRecordStore&) = delete;

    // Committed on the server (autocommit) when this returns ok; a record
    // whose id the server has already is accepted and kept once.
    RecordStatus commit(const Record& record) override;
    RecordResult<std::vector<Record>> query(const RecordQuery& query) override;

  private:
    PostgresRecordStore(pg_conn* connection, std::string where);
    static RecordResult<std::unique_ptr<PostgresRecordStore>> start(
        const std::vector<std::pair<std::string, std::string>>& parameters, std::string where,
        bool expand_url);
    RecordError failure(const std::string& detail) const;

    pg_conn* connection_;
    std::string where_;
};

}  // namespace lumivex
