// Records on the PostgreSQL server shared by the stations of a line (libpq).
// The password is never part of the settings: libpq takes it from the
// password file (~/.pgpass, or the file PGPASSFILE names) or from a service
// file entry (pg_service.conf).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/records/record_store.h"
#include "core/records/server_settings.h"

struct pg_conn;
struct pg_result;

namespace lumivex {

// Connecting never changes the server: its tables are made and upgraded by
// init_server (`lumivex-cli records init-server`) alone, so stations and
// readers need no right but INSERT and SELECT.
class PostgresRecordStore : public RecordStore {
  public:
    // Connects and checks the tables. A server that cannot be reached gives
    // ServerUnreachable; one that refuses the user, its password or the
    // database gives LoginRefused; one without a free connection slot (the
    // server's or a pooler's) NoConnectionSlot; tables missing or of another
    // version NoSchema.
    static RecordResult<std::unique_ptr<PostgresRecordStore>> connect(
        const ServerSettings& settings);
    // The same from a libpq URL ("postgresql://user@host:port/database").
    static RecordResult<std::unique_ptr<PostgresRecordStore>> connect_url(
        const std::string& url, int connect_timeout_s = 3);
    // Creates the tables or upgrades them to kServerSchemaVersion; gives the
    // version found before (0: none). Tables of another program are refused.
    static RecordResult<int> init_server(const std::string& url, int connect_timeout_s = 3);
    ~PostgresRecordStore() override;
    PostgresRecordStore(const PostgresRecordStore&) = delete;
    PostgresRecordStore& operator=(const PostgresRecordStore&) = delete;

    // Committed on the server when this returns ok; a record whose id the
    // server has already is accepted and kept once.
    RecordStatus commit(const Record& record) override;
    // One transaction, one INSERT for every 500 records. A record the server
    // refuses for its content (text that is not UTF-8, a value out of range)
    // fails the whole batch with RecordRefused.
    RecordStatus commit_all(std::span<const Record> records) override;
    RecordResult<std::vector<Record>> query(const RecordQuery& query) override;

    // Rows of the stations whose name starts with `prefix`, and how many
    // different record ids they hold (for counting a simulated run).
    struct Counts {
        std::int64_t rows = 0;
        std::int64_t ids = 0;
    };
    RecordResult<Counts> count_stations(const std::string& prefix);
    // The process id of the server process serving this connection (behind
    // a pooler too).
    RecordResult<int> server_process_id();

  private:
    PostgresRecordStore(pg_conn* connection, std::string where);
    static RecordResult<std::unique_ptr<PostgresRecordStore>> start(
        const std::vector<std::pair<std::string, std::string>>& parameters, std::string where,
        bool expand_url, bool check_schema);
    RecordError failure(pg_result* result) const;

    pg_conn* connection_;
    std::string where_;
};

}  // namespace lumivex
