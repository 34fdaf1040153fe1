/*
 * Implements the controller and the device objects it checks out. The controller learns of changes
 * in one of three ways: a backend callback, a system monitor, or a poll timer. It sends each one
 * through a zero-interval single-shot timer and turns the scanner's result into removal, arrival
 * and change events. check_out_by_index records the device key in a book shared with each
 * HidDevice, and the device erases the key when it is freed. A HidDevice opens lazily and runs a
 * read thread that passes one report at a time to the GUI thread through a ReadSession.
 */
#include "adapters/hid/hid_controller.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "adapters/hid/device_change_monitor.h"

namespace lumivex {

// --- report hand-over between a read thread and the GUI thread
//
// The read thread puts one report into the session and posts a delivery to
// the GUI thread, then waits until the delivery has run or the session is
// cancelled. Freeing the device cancels the session first: the waiting thread
// wakes and ends without the GUI thread's help, and a delivery that runs
// after the cancellation does nothing. So joining never waits on the GUI
// thread, each report is handed over at most once, and none reaches a freed
// device. At most one report and one error are in flight per device.
struct HidDevice::ReadSession {
    // Idle means no report is held, Pending means a report waits for deliver(), and Delivering
    // means deliver() has taken it and is running the handler; the read thread reads again only
    // after Idle.
    enum class Hand { Idle, Pending, Delivering };

    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    Hand hand = Hand::Idle;
    std::vector<std::uint8_t> report;
    bool error_pending = false;
    HidError error;
};

HidDevice::HidDevice(std::shared_ptr<HidBackend> backend, HidDeviceInfo info,
                     std::shared_ptr<CheckOutBook> book)
    : backend_(std::move(backend)), info_(std::move(info)), book_(std::move(book)) {}

// The thread is joined before the connection is freed, because it reads through the raw connection
// pointer; the key is erased last, so the device can be checked out again.
HidDevice::~HidDevice() {
    stop_reading();
    connection_.reset();
    book_->erase(info_.key());
}

// The open is tried once; a failure stays in open_error_, and later calls return false without
// retrying.
bool HidDevice::has_read_write_access() {
    if (!open_tried_) {
        open_tried_ = true;
        HidOpenResult opened = backend_->open(info_);
        if (opened)
            connection_ = std::move(*opened);
        else
            open_error_ = opened.failure();
    }
    return connection_ != nullptr;
}

std::size_t HidDevice::input_report_length() const {
    return connection_ ? connection_->lengths().input : 0;
}

std::size_t HidDevice::output_report_length() const {
    return connection_ ? connection_->lengths().output : 0;
}

void HidDevice::set_on_data(DataHandler handler) {
    handler_ = std::move(handler);
    // A new handler set while reading only replaces handler_; deliver() copies it on the GUI
    // thread, so the next report goes to the new one.
    if (handler_ && !is_reading()) {
        start_reading();
    } else if (!handler_) {
        stop_reading();
    }
}

std::optional<HidError> HidDevice::write_report(std::span<const std::uint8_t> report) {
    if (!has_read_write_access())
        return open_error_;
    return connection_->write(report);
}

void HidDevice::start_reading() {
    if (!has_read_write_access())
        return;
    connection_->resume();
    // Each start gets a fresh session, so a delivery queued by an earlier thread finds its old,
    // cancelled session and does nothing.
    session_ = std::make_shared<ReadSession>();
    thread_ = std::thread(read_loop, session_, connection_.get(), this);
}

void HidDevice::stop_reading() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(session_->mutex);
        session_->cancelled = true;
    }
    session_->wake.notify_all();
    // The flag is set under the lock before interrupting, so the thread sees it whether it is
    // reading, waiting on the condition, or between the two.
    connection_->interrupt();
    thread_.join();
    session_.reset();
}

void HidDevice::read_loop(std::shared_ptr<ReadSession> session, HidConnection* connection,
                          HidDevice* device) {
    using std::chrono::milliseconds;
    // At least 2 bytes, because HidapiConnection::read rejects smaller buffers.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(connection->lengths().input, 2));
    std::unique_lock lock(session->mutex);
    while (!session->cancelled) {
        lock.unlock();
        const HidReadResult result = connection->read(buffer, kReadTimeoutMs);
        lock.lock();
        if (session->cancelled)
            break;
        // Only one error delivery is queued at a time, and later failures before it runs are
        // dropped; every failure waits kReadRetryMs, or until cancelled, before the next read.
        if (!result) {
            if (!session->error_pending) {
                session->error_pending = true;
                session->error = result.failure();
                // The device lives until this thread is joined.
                QMetaObject::invokeMethod(
                    device, [device, session] { device->deliver_error(session); },
                    Qt::QueuedConnection);
            }
            session->wake.wait_for(lock, milliseconds(kReadRetryMs),
                                   [&] { return session->cancelled; });
            continue;
        }
        if (*result == 0)
            continue;
        // For example, a result of 9 copies buffer[0..8]: the report-ID byte and 8 data bytes.
        session->report.assign(buffer.begin(),
                               buffer.begin() + static_cast<std::ptrdiff_t>(*result));
        session->hand = ReadSession::Hand::Pending;
        QMetaObject::invokeMethod(
            device, [device, session] { device->deliver(session); }, Qt::QueuedConnection);
        // Blocks until deliver() sets Idle or the session is cancelled, which keeps at most one
        // report in flight.
        session->wake.wait(
            lock, [&] { return session->cancelled || session->hand == ReadSession::Hand::Idle; });
    }
}

void HidDevice::deliver(const std::shared_ptr<ReadSession>& session) {
    std::vector<std::uint8_t> report;
    {
        std::lock_guard lock(session->mutex);
        if (session->cancelled || session->hand != ReadSession::Hand::Pending)
            return;
        session->hand = ReadSession::Hand::Delivering;
        report.swap(session->report);
    }
    // The handler may free this device; only the session is touched after it.
    const DataHandler handler = handler_;
    if (handler && !report.empty()) {
        // The first byte is the report ID, and the rest is capped at 0xFFFF to fit the size type;
        // a 65-byte report gives size 64, and a 1-byte report gives size 0.
        const std::size_t size = std::min<std::size_t>(report.size() - 1, 0xFFFF);
        handler(*this, report[0], report.data() + 1, static_cast<std::uint16_t>(size));
    }
    {
        std::lock_guard lock(session->mutex);
        // Idle is set and notified even with no handler or an empty report; otherwise the read
        // thread would wait forever.
        session->hand = ReadSession::Hand::Idle;
    }
    session->wake.notify_all();
}

void HidDevice::deliver_error(const std::shared_ptr<ReadSession>& session) {
    HidError error;
    {
        std::lock_guard lock(session->mutex);
        if (session->cancelled || !session->error_pending)
            return;
        // Clearing the flag lets the read thread queue the next failure.
        session->error_pending = false;
        error = session->error;
    }
    if (OnDeviceDataError)
        OnDeviceDataError(*this, error);
}

// --- controller

// Lets a backend call in from any thread while the controller may be going.
struct HidDeviceController::Relay {
    std::mutex mutex;
    HidDeviceController* controller = nullptr;

    // The post happens under the mutex, so the destructor cannot clear controller between the
    // check and the post; Qt drops the queued call if the controller is destroyed first.
    void changed() {
        std::lock_guard lock(mutex);
        if (controller == nullptr)
            return;
        HidDeviceController* c = controller;
        QMetaObject::invokeMethod(
            c, [c] { c->schedule_scan(); }, Qt::QueuedConnection);
    }
};

HidDeviceController::HidDeviceController(std::shared_ptr<HidBackend> backend, QObject* parent)
    : QObject(parent),
      backend_(std::move(backend)),
      book_(std::make_shared<CheckOutBook>()),
      relay_(std::make_shared<Relay>()) {
    relay_->controller = this;
    scan_timer_ = new QTimer(this);
    scan_timer_->setSingleShot(true);
    scan_timer_->setInterval(0);
    connect(scan_timer_, &QTimer::timeout, this, &HidDeviceController::scan);

    // The callback holds only a weak pointer, so a call after the relay is gone does nothing.
    std::weak_ptr<Relay> relay = relay_;
    // The order of preference is the backend's own callback, then a system monitor for backends on
    // the real bus, then polling every kPollIntervalMs.
    if (backend_->set_change_callback([relay] {
            if (auto r = relay.lock())
                r->changed();
        })) {
        watch_ = Watch::Backend;
    } else if (backend_->is_system_bus() &&
               (system_watch_ = DeviceChangeMonitor::create(this)) != nullptr) {
        watch_ = Watch::System;
        connect(system_watch_, &DeviceChangeMonitor::changed, this,
                &HidDeviceController::schedule_scan);
    } else {
        watch_ = Watch::Polling;
        poll_timer_ = new QTimer(this);
        poll_timer_->setInterval(kPollIntervalMs);
        connect(poll_timer_, &QTimer::timeout, this, &HidDeviceController::scan);
        poll_timer_->start();
    }
    // The first scan runs from the message loop.
    schedule_scan();
}

// The callback is detached first; clearing the pointer under the relay's mutex waits for any call
// already posting on another thread.
HidDeviceController::~HidDeviceController() {
    if (watch_ == Watch::Backend)
        (void)backend_->set_change_callback(nullptr);
    std::lock_guard lock(relay_->mutex);
    relay_->controller = nullptr;
}

// Any number of requests before the timer fires give a single scan.
void HidDeviceController::schedule_scan() {
    if (!scan_timer_->isActive())
        scan_timer_->start();
}

void HidDeviceController::scan() {
    const ScanEvents events = scanner_.scan(backend_->enumerate());
    for (const HidDeviceInfo& d : events.removed) {
        if (OnRemoval)
            OnRemoval(d);
    }
    for (const HidDeviceInfo& d : events.arrived) {
        if (OnArrival)
            OnArrival(d);
    }
    if (events.device_change && OnDeviceChange)
        OnDeviceChange();
}

void HidDeviceController::enumerate() {
    // A copy: the handler may cause another scan.
    const std::vector<HidDeviceInfo> devices = scanner_.devices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Stops at the first false answer, or at once when no handler is set.
        if (!OnEnumerate || !OnEnumerate(devices[i], static_cast<int>(i)))
            break;
    }
}

std::unique_ptr<HidDevice> HidDeviceController::check_out_by_index(int index) {
    const auto& devices = scanner_.devices();
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return nullptr;
    const HidDeviceInfo& info = devices[static_cast<std::size_t>(index)];
    // The insert fails for a key already in the book, so a device cannot be checked out twice at
    // once.
    if (!book_->insert(info.key()).second)
        return nullptr;
    std::unique_ptr<HidDevice> device(new HidDevice(backend_, info, book_));
    QPointer<HidDeviceController> self(this);
    // The QPointer lets the device outlive the controller; errors raised after the controller is
    // gone are dropped.
    device->OnDeviceDataError = [self](HidDevice& d, const HidError& error) {
        if (self && self->OnDeviceDataError)
            self->OnDeviceDataError(d, error);
    };
    return device;
}

}  // namespace lumivex
