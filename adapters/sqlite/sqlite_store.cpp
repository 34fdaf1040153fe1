#include "adapters/sqlite/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <system_error>
#include <unordered_map>

#include "core/records/record_csv.h"
#include "core/records/record_sql.h"

namespace lumivex {

namespace {

using Code = RecordError::Code;

Code code_of(int result) {
    switch (result & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Code::NotADatabase;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Code::ReadOnly;
        case SQLITE_FULL:
            return Code::DiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Code::Busy;
        case SQLITE_CANTOPEN:
            return Code::CannotOpen;
        default:
            return Code::StorageFailed;
    }
}

}  // namespace

// Prepared statements kept for the life of the connection, by their text: a
// station runs the same few statements (commit, queue, dequeue) all day, and
// preparing each one again costs more than running it.
class StatementCache {
  public:
    struct Kept {
        sqlite3_stmt* statement = nullptr;
        bool in_use = false;
    };

    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache() {
        for (auto& [sql, kept] : kept_)
            sqlite3_finalize(kept.statement);
    }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    sqlite3* db() const { return db_; }
    // The kept statement of this text, prepared on first use; null (the
    // caller prepares one of its own) while that one is in use or when it
    // does not prepare.
    Kept* take(const std::string& sql) {
        auto [at, added] = kept_.try_emplace(sql);
        if (added &&
            sqlite3_prepare_v2(db_, sql.c_str(), -1, &at->second.statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(at->second.statement);
            kept_.erase(at);
            return nullptr;
        }
        if (at->second.in_use)
            return nullptr;
        at->second.in_use = true;
        return &at->second;
    }

  private:
    sqlite3* db_;
    std::unordered_map<std::string, Kept> kept_;
};

namespace {

// A prepared statement: its own, finalized when it goes, or one the cache
// keeps, reset and unbound when it goes (so that it holds no read
// transaction open).
class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) {
        result_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr);
    }
    Statement(StatementCache& cache, const std::string& sql) : kept_(cache.take(sql)) {
        if (kept_ != nullptr)
            statement_ = kept_->statement;
        else
            result_ = sqlite3_prepare_v2(cache.db(), sql.c_str(), -1, &statement_, nullptr);
    }
    ~Statement() {
        if (kept_ != nullptr) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
            kept_->in_use = false;
        } else {
            sqlite3_finalize(statement_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return result_; }
    sqlite3_stmt* get() const { return statement_; }
    void bind(int index, const std::variant<std::int64_t, std::string>& value) {
        if (const auto* number = std::get_if<std::int64_t>(&value))
            sqlite3_bind_int64(statement_, index, *number);
        else
            bind(index, std::get<std::string>(value));
    }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    std::string text(int column) const {
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes == nullptr
                   ? std::string()
                   : std::string(
                         reinterpret_cast<const char*>(bytes),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }

  private:
    StatementCache::Kept* kept_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    int result_ = SQLITE_OK;
};

// Reads every row of a SELECT of the kRecordColumns fields.
RecordResult<std::vector<Record>> read_records(Statement& statement,
                                               const std::filesystem::path& path) {
    std::vector<Record> records;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < kRecordColumns.size(); ++i)
            fields.push_back(statement.text(static_cast<int>(i)));
        if (auto added = add_record_row(records, fields, path.string()); !added)
            return added.failure();
    }
    if (step != SQLITE_DONE)
        return RecordError{code_of(step), path.string(), 0, {}, sqlite3_errstr(step)};
    return records;
}

// The device and inode of the file at `path`; none when there is no file (or
// the system gives no inode numbers).
std::optional<std::pair<std::uint64_t, std::uint64_t>> file_identity(
    const std::filesystem::path& path) {
#ifdef _WIN32
    (void)path;
    return std::nullopt;
#else
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{static_cast<std::uint64_t>(info.st_dev),
                                                   static_cast<std::uint64_t>(info.st_ino)};
#endif
}

// The write-ahead log and its index of a file that is no longer at `path`
// (moved away or deleted while open) would be taken for the log of a new
// file made there. The index is removed; an empty log too; a log with
// content is kept aside under another name.
void set_aside_stale_log(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::exists(path, error) || error)
        return;
    std::filesystem::path log = path, index = path;
    log += "-wal";
    index += "-shm";
    std::filesystem::remove(index, error);
    if (std::filesystem::exists(log, error)) {
        if (std::filesystem::file_size(log, error) == 0) {
            std::filesystem::remove(log, error);
        } else {
            std::filesystem::path aside = log;
            aside += ".orphaned";
            std::filesystem::rename(log, aside, error);
        }
    }
}

}  // namespace

SqliteRecordStore::SqliteRecordStore(sqlite3* db, std::filesystem::path path, SqliteOptions options)
    : db_(db),
      statements_(std::make_unique<StatementCache>(db)),
      path_(std::move(path)),
      options_(options) {}

SqliteRecordStore::~SqliteRecordStore() {
    // A file moved away or deleted while open: SQLite does not write its
    // log back into a moved file when it closes it, and would leave the log
    // at the old path for the next file made there. Written back now, the
    // moved file is whole and the log left behind empty.
    if (db_ != nullptr && !options_.read_only && identity_ && !still_at_path())
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    statements_.reset();
    sqlite3_close_v2(db_);
}

RecordError SqliteRecordStore::error(int code, const char* doing) const {
    std::string detail = doing;
    detail += ": ";
    detail += sqlite3_errmsg(db_);
    return RecordError{code_of(code), path_.string(), 0, {}, std::move(detail)};
}

RecordStatus SqliteRecordStore::exec(const std::string& sql) {
    const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        return error(result, sql.substr(0, sql.find(' ', 8)).c_str());
    return Ok{};
}

RecordResult<std::unique_ptr<SqliteRecordStore>> SqliteRecordStore::open(
    const std::filesystem::path& path, const SqliteOptions& options) {
    // SQLite would only say "disk I/O error" about a folder.
    if (std::error_code ignored; std::filesystem::is_directory(path, ignored)) {
        return RecordError{Code::CannotOpen,
                           path.string(),
                           0,
                           {},
                           std::make_error_code(std::errc::is_a_directory).message()};
    }
    if (!options.read_only)
        set_aside_stale_log(path);
    // SQLite's count of the memory it holds takes one lock shared by every
    // connection of the process; a station's two connections (tester and
    // sender) need no count, and the lock made one wait on the other.
    static const bool configured = [] {
        (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // refused once SQLite started: harmless
        return true;
    }();
    (void)configured;
    sqlite3* db = nullptr;
    const int flags =
        options.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int opened =
        sqlite3_open_v2(path.string().c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<SqliteRecordStore> store(new SqliteRecordStore(db, path, options));
    if (opened != SQLITE_OK)
        return store->error(opened, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busy_timeout_ms);

    // The first read of the file finds out whether it is a database at all.
    Statement tables(db, "SELECT count(*) FROM sqlite_master");
    if (tables.prepared() != SQLITE_OK)
        return store->error(tables.prepared(), "read");
    if (const int step = sqlite3_step(tables.get()); step != SQLITE_ROW)
        return store->error(step, "read");
    const bool empty = sqlite3_column_int(tables.get(), 0) == 0;
    sqlite3_reset(tables.get());

    // A file with tables must carry our mark; another program's database
    // is refused before anything is written to it.
    const auto ours = [&] {
        Statement format(db, "SELECT value FROM lumivex_meta WHERE name = 'format'");
        return format.prepared() == SQLITE_OK && sqlite3_step(format.get()) == SQLITE_ROW &&
               format.text(0) == kRecordsFormat;
    };
    if (empty ? options.read_only : !ours()) {
        return RecordError{Code::NotADatabase,
                           path.string(),
                           0,
                           {},
                           empty ? "no records in it" : "tables of another program"};
    }
    if (!options.read_only) {
        std::string pragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=";
        pragmas += options.journal == JournalMode::WalFull ? "FULL" : "NORMAL";
        if (options.max_pages)
            pragmas.append("; PRAGMA max_page_count=").append(std::to_string(*options.max_pages));
        if (auto done = store->exec(pragmas); !done)
            return done.failure();
        if (auto begun = store->exec("BEGIN IMMEDIATE"); !begun)
            return begun.failure();
        for (const std::string& sql : schema_sql(SqlDialect::Sqlite)) {
            if (auto made = store->exec(sql); !made) {
                (void)store->exec("ROLLBACK");
                return made.failure();
            }
        }
        if (auto done = store->exec("COMMIT"); !done)
            return done.failure();
        store->identity_ = file_identity(path);
    }
    return store;
}

bool SqliteRecordStore::still_at_path() const {
#ifdef _WIN32
    // Windows refuses to delete or rename a file that is open.
    return true;
#else
    return identity_ && file_identity(path_) == identity_;
#endif
}

RecordStatus SqliteRecordStore::commit(const Record& record) {
    Statement insert(*statements_, insert_sql(SqlDialect::Sqlite));
    if (insert.prepared() != SQLITE_OK)
        return error(insert.prepared(), "commit");
    insert.bind(1, record.time.utc_ms);
    const std::vector<std::string> fields = record_fields(record);
    for (std::size_t i = 0; i < fields.size(); ++i)
        insert.bind(static_cast<int>(i + 2), fields[i]);

    if (!options_.read_only && !still_at_path()) {
        return RecordError{
            Code::FileMoved, path_.string(), 0, {}, "the file open is no longer at this path"};
    }
    if (auto begun = exec("BEGIN IMMEDIATE"); !begun)
        return begun;
    int step = sqlite3_step(insert.get());
    // Queued only when it is new here: a record already kept (taken in
    // again, or carried over from a moved file) is never sent twice.
    if (step == SQLITE_DONE && options_.queue_for_server && sqlite3_changes(db_) == 1) {
        Statement queue(*statements_,
                        "INSERT INTO outbox (id) VALUES (?1) ON CONFLICT (id) DO NOTHING");
        queue.bind(1, record.id);
        step = queue.prepared() == SQLITE_OK ? sqlite3_step(queue.get()) : queue.prepared();
    }
    if (step != SQLITE_DONE) {
        RecordError failure = error(step, "commit");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    }
    if (const int done = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        done != SQLITE_OK) {
        RecordError failure = error(done, "commit");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    }
    return Ok{};
}

RecordResult<std::vector<Record>> SqliteRecordStore::query(const RecordQuery& query) {
    const SqlStatement sql = select_sql(SqlDialect::Sqlite, query);
    Statement select(db_, sql.text);
    if (select.prepared() != SQLITE_OK)
        return error(select.prepared(), "query");
    for (std::size_t i = 0; i < sql.parameters.size(); ++i)
        select.bind(static_cast<int>(i + 1), sql.parameters[i]);
    return read_records(select, path_);
}

RecordResult<std::vector<Record>> SqliteRecordStore::queued(int limit) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < kRecordColumns.size(); ++i)
        sql += (i > 0 ? ", records." : "records.") + std::string(kRecordColumns[i]);
    sql += " FROM outbox JOIN records ON records.id = outbox.id ORDER BY outbox.seq LIMIT ?1";
    Statement select(*statements_, sql);
    if (select.prepared() != SQLITE_OK)
        return error(select.prepared(), "queue");
    sqlite3_bind_int(select.get(), 1, limit);
    return read_records(select, path_);
}

RecordResult<std::vector<Record>> SqliteRecordStore::unsent() {
    if (!options_.queue_for_server)
        return std::vector<Record>{};
    return queued(INT_MAX);
}

RecordResult<int> SqliteRecordStore::queued_count() {
    Statement count(*statements_, "SELECT count(*) FROM outbox");
    if (count.prepared() != SQLITE_OK)
        return error(count.prepared(), "queue");
    if (const int step = sqlite3_step(count.get()); step != SQLITE_ROW)
        return error(step, "queue");
    return sqlite3_column_int(count.get(), 0);
}

RecordStatus SqliteRecordStore::in_transaction(const std::function<RecordStatus()>& work) {
    if (auto begun = exec("BEGIN IMMEDIATE"); !begun)
        return begun;
    RecordStatus done = work();
    if (done)
        done = exec("COMMIT");
    if (!done)
        (void)exec("ROLLBACK");
    return done;
}

RecordStatus SqliteRecordStore::dequeue_all(std::span<const Record> sent) {
    return in_transaction([&]() -> RecordStatus {
        for (const Record& record : sent) {
            if (auto taken = dequeue(record.id); !taken)
                return taken;
        }
        return Ok{};
    });
}

RecordStatus SqliteRecordStore::set_aside(const std::string& id, const std::string& reason) {
    return in_transaction([&]() -> RecordStatus {
        Statement keep(
            db_, "INSERT INTO set_aside (id, reason) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING");
        keep.bind(1, id);
        keep.bind(2, reason);
        const int step = keep.prepared() == SQLITE_OK ? sqlite3_step(keep.get()) : keep.prepared();
        if (step != SQLITE_DONE)
            return error(step, "set aside");
        return dequeue(id);
    });
}

RecordResult<std::vector<SqliteRecordStore::SetAside>> SqliteRecordStore::set_aside_records() {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < kRecordColumns.size(); ++i)
        sql += (i > 0 ? ", records." : "records.") + std::string(kRecordColumns[i]);
    sql +=
        ", set_aside.reason FROM set_aside JOIN records ON records.id = set_aside.id "
        "ORDER BY set_aside.seq";
    Statement select(db_, sql);
    if (select.prepared() != SQLITE_OK) {
        // A file of a version without the table has nothing set aside.
        if (sqlite3_errmsg(db_) == std::string_view("no such table: set_aside"))
            return std::vector<SetAside>{};
        return error(select.prepared(), "set aside");
    }
    std::vector<SetAside> kept;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < kRecordColumns.size(); ++i)
            fields.push_back(select.text(static_cast<int>(i)));
        auto record = record_from_fields(fields);
        if (!record)
            return record.failure();
        kept.push_back(
            {std::move(record.value()), select.text(static_cast<int>(kRecordColumns.size()))});
    }
    if (step != SQLITE_DONE)
        return error(step, "set aside");
    return kept;
}

RecordStatus SqliteRecordStore::dequeue(const std::string& id) {
    Statement remove(*statements_, "DELETE FROM outbox WHERE id = ?1");
    if (remove.prepared() != SQLITE_OK)
        return error(remove.prepared(), "queue");
    remove.bind(1, id);
    if (const int step = sqlite3_step(remove.get()); step != SQLITE_DONE)
        return error(step, "queue");
    return Ok{};
}

}  // namespace lumivex
