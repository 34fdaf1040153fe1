// A station on a line with a shared server: every record is committed to the
// station's own SQLite file first, together with its place in the queue for
// the server, so testing never waits for the network. send_queued() then
// hands the queue to the server in batches, oldest first, each batch one
// server transaction, and takes a batch off the queue (one local
// transaction) only after the server has committed it; the server keeps a
// record sent twice (an acknowledgement lost on the way) once, by its id. A
// record the server refuses for its content is set aside in the station's
// file, and the rest go on. While the server cannot be reached, attempts are
// spaced out by the retry policy.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "adapters/sqlite/sqlite_store.h"

namespace lumivex {

// After a failed attempt the next one waits `first`, then twice as long after
// each further failure, at most `longest`; a server without a free connection
// slot is tried again after `first` each time. A success starts over.
struct RetryPolicy {
    std::chrono::milliseconds first{1000};
    std::chrono::milliseconds longest{4000};
    // Records sent in one server transaction at most.
    int batch = 500;
    // Keeps the server connection between sends (a line whose stations reach
    // the server through a pooler such as PgBouncer). Otherwise a station
    // holds a connection only while it has records to send.
    bool hold_connection = false;
    // Each wait is drawn between half and all of its length, so that stations
    // that lost the server together do not all come back at one instant.
    bool spread = true;

    // A station that keeps its connection reaches the server through a
    // pooler, which answers an attempt for the server at little cost: after
    // an outage such stations come back within 2 s of the server, not 4.
    static RetryPolicy for_line(bool through_pooler) {
        RetryPolicy policy;
        policy.hold_connection = through_pooler;
        if (through_pooler)
            policy.longest = std::chrono::milliseconds{2000};
        return policy;
    }
};

class LineRecordStore : public RecordStore {
  public:
    using Connect = std::function<RecordResult<std::unique_ptr<RecordStore>>()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static RecordResult<std::unique_ptr<LineRecordStore>> open(
        const std::filesystem::path& local_file, Connect connect, RetryPolicy policy = {},
        Clock clock = [] { return std::chrono::steady_clock::now(); },
        JournalMode journal = JournalMode::WalNormal);

    // The local commit (and queueing) only; never touches the network.
    RecordStatus commit(const Record& record) override;
    // The station's own records (the line's are on the server).
    RecordResult<std::vector<Record>> query(const RecordQuery& query) override;

    struct SendReport {
        int sent = 0;                        // records the server took in this attempt
        int set_aside = 0;                   // records the server refused, set aside
        std::optional<RecordError> refused;  // why the last of them was refused
        std::optional<RecordError> error;    // why the attempt stopped early
        bool not_due = false;                // no attempt: the retry time has not come
        // After a failed or early attempt: how long until the next one is due.
        std::optional<std::chrono::milliseconds> retry_in;
    };
    // One attempt to empty the queue, when one is due and records wait:
    // connects when not connected (bounded by the connect timeout), then
    // sends oldest first.
    SendReport send_queued();
    // Logs in now rather than with the first record sent, for a station that
    // keeps its connection (through a pooler): the line's stations log in
    // when they start, not all with their first verdict. A failure is
    // retried as any other.
    RecordStatus connect_now();
    RecordResult<int> queued_count() { return local_->queued_count(); }
    // The error of the last failed attempt, until an attempt succeeds.
    const std::optional<RecordError>& server_error() const { return server_error_; }

  private:
    LineRecordStore(std::unique_ptr<SqliteRecordStore> local, Connect connect, RetryPolicy policy,
                    Clock clock);
    void failed(RecordError error);
    std::optional<std::chrono::milliseconds> retry_in() const;
    std::chrono::milliseconds spread(std::chrono::milliseconds wait);
    // Sends a batch the server refused one record at a time, setting aside
    // those it refuses; false when the attempt has to stop.
    bool send_one_by_one(const std::vector<Record>& batch, SendReport& report);

    std::unique_ptr<SqliteRecordStore> local_;
    Connect connect_;
    std::unique_ptr<RecordStore> server_;
    RetryPolicy policy_;
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> next_attempt_;
    std::chrono::milliseconds delay_{0};
    std::optional<RecordError> server_error_;
    std::minstd_rand random_;
};

// Sends a station's queue from a thread of its own, so that the tester's
// thread only ever commits locally. It keeps its own connection to the local
// file; notify() after each commit wakes it, and it wakes by itself when a
// retry is due (at that moment, not at the next idle check).
class RecordSender {
  public:
    RecordSender(std::unique_ptr<LineRecordStore> store, std::chrono::milliseconds idle_check);
    ~RecordSender();
    RecordSender(const RecordSender&) = delete;
    RecordSender& operator=(const RecordSender&) = delete;

    void notify();
    // The last attempt's error; after a success, that a record was set aside
    // since the start (if one was), else none.
    std::optional<RecordError> server_error() const;

  private:
    void run();

    std::unique_ptr<LineRecordStore> store_;
    std::chrono::milliseconds idle_check_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool notified_ = false;
    bool stopping_ = false;
    std::optional<RecordError> error_;
    std::optional<RecordError> refused_;
    std::thread thread_;
};

}  // namespace lumivex
