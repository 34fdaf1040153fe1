// Records in an SQLite file (libsqlite3): the station's own store, and the
// queue of records waiting for the shared server. Each commit is one
// transaction, finished before commit() returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/records/record_store.h"

struct sqlite3;

namespace lumivex {

class StatementCache;

// How a commit reaches the disk (see docs/records.md for what survives a
// crash of the program and a power cut with each).
enum class JournalMode {
    WalNormal,  // write-ahead log, synced at checkpoints: survives a program crash
    WalFull,    // write-ahead log synced at every commit: also survives a power cut
};

struct SqliteOptions {
    JournalMode journal = JournalMode::WalNormal;
    // Commits also queue the record for the shared server (outbox).
    bool queue_for_server = false;
    // Opens an existing file for reading only (export, yield); never creates.
    bool read_only = false;
    // A limit on the file's size in pages of 4 KiB: a full disk for tests.
    std::optional<int> max_pages;
    int busy_timeout_ms = 2000;
};

class SqliteRecordStore : public RecordStore {
  public:
    static RecordResult<std::unique_ptr<SqliteRecordStore>> open(const std::filesystem::path& path,
                                                                 const SqliteOptions& options = {});
    ~SqliteRecordStore() override;
    SqliteRecordStore(const SqliteRecordStore&) = delete;
    SqliteRecordStore& operator=(const SqliteRecordStore&) = delete;

    // Refused with FileMoved, before anything is written, when the file at
    // the path is no longer the one open (moved away, deleted, replaced):
    // the caller closes this store and opens the path again.
    RecordStatus commit(const Record& record) override;
    RecordResult<std::vector<Record>> query(const RecordQuery& query) override;
    // The queue for the server (none when this file keeps no queue).
    RecordResult<std::vector<Record>> unsent() override;

    // --- the queue for the shared server, oldest first
    RecordResult<std::vector<Record>> queued(int limit);
    RecordResult<int> queued_count();
    // Takes a record off the queue once the server has it.
    RecordStatus dequeue(const std::string& id);
    // Takes records off the queue in one transaction.
    RecordStatus dequeue_all(std::span<const Record> sent);
    // Moves a record the server refused from the queue to the records set
    // aside, with the server's reason; the record itself stays in the file.
    RecordStatus set_aside(const std::string& id, const std::string& reason);
    struct SetAside {
        Record record;
        std::string reason;
    };
    // The records set aside, oldest first (none in a file without the table).
    RecordResult<std::vector<SetAside>> set_aside_records();

    const std::filesystem::path& path() const { return path_; }

  private:
    SqliteRecordStore(sqlite3* db, std::filesystem::path path, SqliteOptions options);
    RecordError error(int code, const char* doing) const;
    RecordStatus exec(const std::string& sql);
    // Runs `work` in one write transaction: committed when it succeeds, rolled
    // back when it or the commit fails.
    RecordStatus in_transaction(const std::function<RecordStatus()>& work);
    bool still_at_path() const;

    sqlite3* db_;
    std::unique_ptr<StatementCache> statements_;
    std::filesystem::path path_;
    SqliteOptions options_;
    // The file open (device and inode), taken when it was opened.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> identity_;
};

}  // namespace lumivex
