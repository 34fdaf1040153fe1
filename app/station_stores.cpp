/*
 * Provides the record stores of a station. With the databases built in, open gives a local SQLite
 * file and, when server settings are given, a sender that forwards the file's queue to the line's
 * PostgreSQL server. The reader prefers the server and falls back to the file. Without the
 * databases, records are kept in memory.
 */
#include "app/station_stores.h"

#ifdef LUMIVEX_HAVE_DATABASES
#include <chrono>
#include <system_error>

#include "adapters/postgres/postgres_store.h"
#include "adapters/sqlite/line_store.h"
#include "adapters/sqlite/sqlite_store.h"
#endif

namespace lumivex {

#ifdef LUMIVEX_HAVE_DATABASES

namespace {

// The interval passed to each RecordSender for its idle check.
constexpr std::chrono::milliseconds kSenderIdleCheck{5000};

// Adapts RecordSender to the StationStores::Sender interface by forwarding both calls.
class QueueSender : public StationStores::Sender {
  public:
    explicit QueueSender(std::unique_ptr<LineRecordStore> store)
        : sender_(std::move(store), kSenderIdleCheck) {}
    void notify() override { sender_.notify(); }
    std::optional<RecordError> server_error() const override { return sender_.server_error(); }

  private:
    RecordSender sender_;
};

class DatabaseStores : public StationStores {
  public:
    RecordResult<Opened> open(const std::filesystem::path& file,
                              const std::optional<ServerSettings>& server) override {
        SqliteOptions options;
        // The SQLite file keeps a queue for the server only when there is a server to send to.
        options.queue_for_server = server.has_value();
        // A failure to make the folder is not reported by itself; the open that follows decides
        // the result.
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        auto local = SqliteRecordStore::open(file, options);
        if (!local)
            return local.failure();
        Opened opened;
        // A line store that fails to open does not fail this open. The local store is still
        // returned, with the failure in server_error and no sender.
        if (server) {
            const RetryPolicy policy = RetryPolicy::for_line(server->through_pooler);
            auto line = LineRecordStore::open(
                file,
                [server = *server]() -> RecordResult<std::unique_ptr<RecordStore>> {
                    auto connected = PostgresRecordStore::connect(server);
                    if (!connected)
                        return connected.failure();
                    return std::unique_ptr<RecordStore>(std::move(connected.value()));
                },
                policy);
            if (line) {
                opened.sender = std::make_unique<QueueSender>(std::move(line.value()));
                // Notified once at open, without waiting for a new record.
                opened.sender->notify();
            } else {
                opened.server_error = line.failure();
            }
        }
        opened.store = std::move(local.value());
        return opened;
    }

    Reader reader(const std::filesystem::path& file,
                  const std::optional<ServerSettings>& server) override {
        return [server,
                file](const std::atomic<bool>& cancelled) -> RecordResult<std::vector<Record>> {
            // The server is tried first. If it cannot be connected, the reader falls through to
            // the local file. A failed query on a connected server is returned as an error marked
            // as reading.
            if (server) {
                if (auto line = PostgresRecordStore::connect(*server)) {
                    auto read = line.value()->query({});
                    if (!read) {
                        RecordError error = read.failure();
                        error.reading = true;  // nothing waits on the station because of it
                        return error;
                    }
                    return read;
                }
            }
            // Cancellation is checked only between the server attempt and the local read.
            if (cancelled)
                return RecordError{RecordError::Code::Cancelled, {}, 0, {}, {}};
            SqliteOptions reading;
            // Opened read-only, as this path only queries.
            reading.read_only = true;
            auto local = SqliteRecordStore::open(file, reading);
            if (!local)
                return local.failure();
            return local.value()->query({});
        };
    }
};

}  // namespace

std::unique_ptr<StationStores> make_station_stores() {
    return std::make_unique<DatabaseStores>();
}

#else

std::unique_ptr<StationStores> make_station_stores() {
    return std::make_unique<MemoryStationStores>();
}

#endif

}  // namespace lumivex
