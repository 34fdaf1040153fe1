#include "adapters/sqlite/line_store.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace lumivex {

namespace {

// Logging in (a key derived over thousands of rounds) is the heaviest work of
// a station's sender; on a busy station, or a machine that runs many
// stations, the tester's thread, whose verdict waits on the local commit,
// goes first. The login runs on a thread of its own at a lower priority,
// holding no lock of the station's file: lowering the sender's own thread
// would make the tester wait on its file lock behind a thread that barely
// runs.
RecordResult<std::unique_ptr<RecordStore>> log_in(const LineRecordStore::Connect& connect) {
    std::optional<RecordResult<std::unique_ptr<RecordStore>>> result;
    std::thread login([&] {
#ifdef _WIN32
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#else
        pthread_setname_np(pthread_self(), "records login");
        // Linux gives each thread its own nice value: 10 below the program's.
        const auto self = static_cast<id_t>(gettid());
        (void)setpriority(PRIO_PROCESS, self, std::min(getpriority(PRIO_PROCESS, self) + 10, 19));
        // And in the idle class: it runs when no thread of the usual class
        // wants the processor. Measured with 2,000 stations after an outage,
        // the verdict's p99 went from 0.39-3.2 ms to 0.35-0.55 ms (three runs each).
        sched_param idle{};
        (void)pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
#endif
        result.emplace(connect());
    });
    login.join();
    return std::move(*result);
}

}  // namespace

LineRecordStore::LineRecordStore(std::unique_ptr<SqliteRecordStore> local, Connect connect,
                                 RetryPolicy policy, Clock clock)
    : local_(std::move(local)),
      connect_(std::move(connect)),
      policy_(policy),
      clock_(std::move(clock)),
      random_(std::random_device{}()) {}

RecordResult<std::unique_ptr<LineRecordStore>> LineRecordStore::open(
    const std::filesystem::path& local_file, Connect connect, RetryPolicy policy, Clock clock,
    JournalMode journal) {
    SqliteOptions options;
    options.journal = journal;
    options.queue_for_server = true;
    auto local = SqliteRecordStore::open(local_file, options);
    if (!local)
        return local.failure();
    return std::unique_ptr<LineRecordStore>(new LineRecordStore(
        std::move(local.value()), std::move(connect), policy, std::move(clock)));
}

RecordStatus LineRecordStore::commit(const Record& record) {
    return local_->commit(record);
}

RecordResult<std::vector<Record>> LineRecordStore::query(const RecordQuery& query) {
    return local_->query(query);
}

std::chrono::milliseconds LineRecordStore::spread(std::chrono::milliseconds wait) {
    if (!policy_.spread || wait.count() < 2)
        return wait;
    std::uniform_int_distribution<std::int64_t> draw(wait.count() / 2, wait.count());
    return std::chrono::milliseconds{draw(random_)};
}

void LineRecordStore::failed(RecordError error) {
    server_.reset();
    if (error.code == RecordError::Code::NoConnectionSlot) {
        // The server is there but busy: soon again, not after a minute.
        delay_ = policy_.first;
    } else {
        delay_ = delay_.count() == 0 ? policy_.first : std::min(delay_ * 2, policy_.longest);
    }
    next_attempt_ = clock_() + spread(delay_);
    server_error_ = std::move(error);
}

std::optional<std::chrono::milliseconds> LineRecordStore::retry_in() const {
    if (!next_attempt_)
        return std::nullopt;
    return std::max(std::chrono::milliseconds{0},
                    std::chrono::ceil<std::chrono::milliseconds>(*next_attempt_ - clock_()));
}

RecordStatus LineRecordStore::connect_now() {
    if (server_)
        return Ok{};
    auto connected = log_in(connect_);
    if (!connected) {
        failed(connected.failure());
        return connected.failure();
    }
    server_ = std::move(connected.value());
    return Ok{};
}

bool LineRecordStore::send_one_by_one(const std::vector<Record>& batch, SendReport& report) {
    for (const Record& record : batch) {
        auto sent = server_->commit(record);
        if (!sent && sent.failure().code == RecordError::Code::RecordRefused) {
            if (auto kept = local_->set_aside(record.id, sent.failure().detail); !kept) {
                report.error = kept.failure();
                return false;
            }
            ++report.set_aside;
            report.refused = sent.failure();
            continue;
        }
        if (!sent) {
            failed(sent.failure());
            report.error = server_error_;
            return false;
        }
        if (auto taken = local_->dequeue(record.id); !taken) {
            report.error = taken.failure();
            return false;
        }
        ++report.sent;
    }
    return true;
}

LineRecordStore::SendReport LineRecordStore::send_queued() {
    SendReport report;
    // Nothing waiting: no connection is needed.
    if (const auto waiting = local_->queued_count(); waiting && *waiting == 0) {
        if (!policy_.hold_connection)
            server_.reset();
        if (!server_)
            return report;
    }
    if (next_attempt_ && clock_() < *next_attempt_) {
        report.not_due = true;
        report.error = server_error_;
        report.retry_in = retry_in();
        return report;
    }
    if (!server_) {
        auto connected = log_in(connect_);
        if (!connected) {
            failed(connected.failure());
            report.error = server_error_;
            report.retry_in = retry_in();
            return report;
        }
        server_ = std::move(connected.value());
    }
    const auto batch_size = static_cast<std::size_t>(std::max(policy_.batch, 1));
    for (;;) {
        auto batch = local_->queued(static_cast<int>(batch_size));
        if (!batch) {
            report.error = batch.failure();  // the local file: no retry delay
            return report;
        }
        if (batch->empty())
            break;
        if (auto sent = server_->commit_all(*batch); !sent) {
            if (sent.failure().code != RecordError::Code::RecordRefused) {
                failed(sent.failure());
                report.error = server_error_;
                report.retry_in = retry_in();
                return report;
            }
            if (!send_one_by_one(*batch, report)) {
                report.retry_in = retry_in();
                return report;
            }
        } else {
            // Should this fail, the batch stays queued and goes again: the
            // server keeps it once.
            if (auto taken = local_->dequeue_all(*batch); !taken) {
                report.error = taken.failure();
                return report;
            }
            report.sent += static_cast<int>(batch->size());
        }
        if (batch->size() < batch_size)
            break;
    }
    delay_ = std::chrono::milliseconds{0};
    next_attempt_.reset();
    server_error_.reset();
    if (!policy_.hold_connection)
        server_.reset();
    return report;
}

RecordSender::RecordSender(std::unique_ptr<LineRecordStore> store,
                           std::chrono::milliseconds idle_check)
    : store_(std::move(store)), idle_check_(idle_check), thread_([this] { run(); }) {}

RecordSender::~RecordSender() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RecordSender::notify() {
    {
        const std::lock_guard lock(mutex_);
        notified_ = true;
    }
    wake_.notify_one();
}

std::optional<RecordError> RecordSender::server_error() const {
    const std::lock_guard lock(mutex_);
    return error_ ? error_ : refused_;
}

void RecordSender::run() {
    std::unique_lock lock(mutex_);
    std::chrono::milliseconds wait = idle_check_;
    for (;;) {
        wake_.wait_for(lock, wait, [this] { return notified_ || stopping_; });
        if (stopping_)
            return;
        notified_ = false;
        lock.unlock();
        const LineRecordStore::SendReport report = store_->send_queued();
        lock.lock();
        if (!report.not_due)
            error_ = report.error;
        if (report.refused)
            refused_ = report.refused;
        wait = report.retry_in
                   ? std::min(std::max(*report.retry_in, std::chrono::milliseconds{1}), idle_check_)
                   : idle_check_;
    }
}

}  // namespace lumivex
