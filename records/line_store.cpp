#include "records/line_store.h"

#include <algorithm>

namespace lumivex {

namespace {

constexpr int kSendBatch = 100;

}  // namespace

LineRecordStore::LineRecordStore(std::unique_ptr<SqliteRecordStore> local, Connect connect,
                                 RetryPolicy policy, Clock clock)
    : local_(std::move(local)),
      connect_(std::move(connect)),
      policy_(policy),
      clock_(std::move(clock)) {}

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

void LineRecordStore::failed(RecordError error) {
    server_.reset();
    delay_ = delay_.count() == 0 ? policy_.first : std::min(delay_ * 2, policy_.longest);
    next_attempt_ = clock_() + delay_;
    server_error_ = std::move(error);
}

LineRecordStore::SendReport LineRecordStore::send_queued() {
    SendReport report;
    // Nothing waiting: no connection is needed.
    if (const auto waiting = local_->queued_count(); waiting && *waiting == 0 && !server_)
        return report;
    if (next_attempt_ && clock_() < *next_attempt_) {
        report.not_due = true;
        report.error = server_error_;
        return report;
    }
    if (!server_) {
        auto connected = connect_();
        if (!connected) {
            failed(connected.failure());
            report.error = server_error_;
            return report;
        }
        server_ = std::move(connected.value());
    }
    for (;;) {
        auto batch = local_->queued(kSendBatch);
        if (!batch) {
            report.error = batch.failure();  // the local file: no retry delay
            return report;
        }
        for (const Record& record : *batch) {
            if (auto sent = server_->commit(record); !sent) {
                failed(sent.failure());
                report.error = server_error_;
                return report;
            }
            if (auto taken = local_->dequeue(record.id); !taken) {
                report.error = taken.failure();
                return report;
            }
            ++report.sent;
        }
        if (batch->size() < static_cast<std::size_t>(kSendBatch))
            break;
    }
    delay_ = std::chrono::milliseconds{0};
    next_attempt_.reset();
    server_error_.reset();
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
    return error_;
}

void RecordSender::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, idle_check_, [this] { return notified_ || stopping_; });
        if (stopping_)
            return;
        notified_ = false;
        lock.unlock();
        const LineRecordStore::SendReport report = store_->send_queued();
        lock.lock();
        if (!report.not_due)
            error_ = report.error;
    }
}

}  // namespace lumivex
