/*
 * Implements the in-memory bus. VirtualHidBus keeps the list of plugged SimulatedDevice objects
 * and hands out VirtualConnection objects that pass reads and writes to the shared device. Each
 * device guards its queue, injected errors and written reports with one mutex, and it notifies one
 * condition variable on each change. That single signal wakes blocked senders, readers,
 * wait_until_read and interrupted reads alike. Unplugging clears the queue and ends all of those
 * waits. The bus runs its change callback outside its own lock after each plug or unplug.
 */
#include "core/capture/virtual_hid_bus.h"

#include <algorithm>
#include <chrono>

namespace lumivex {

// Errno-style code 19. It is returned for reads and writes on an unplugged device and for opening
// a path no longer on the bus.
HidError device_gone_error() {
    return HidError{19, "No such device"};
}

// --- SimulatedDevice

SimulatedDevice::SimulatedDevice(DeviceDescription description, std::string path)
    : description_(std::move(description)), path_(std::move(path)) {}

bool SimulatedDevice::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

// The report is built before the lock is taken. The ID byte comes first even when it is 0.
bool SimulatedDevice::send_report(std::span<const std::uint8_t> data, std::uint8_t report_id) {
    std::vector<std::uint8_t> report;
    report.reserve(data.size() + 1);
    report.push_back(report_id);
    report.insert(report.end(), data.begin(), data.end());
    std::unique_lock lock(mutex_);
    // The wait ends when there is room or the device is unplugged. The plugged check after it
    // decides between those two.
    changed_.wait(lock, [&] { return !plugged_ || queue_.size() < kQueueCapacity; });
    if (!plugged_)
        return false;
    queue_.push_back(std::move(report));
    changed_.notify_all();
    return true;
}

bool SimulatedDevice::try_send_report(std::span<const std::uint8_t> data, std::uint8_t report_id) {
    std::vector<std::uint8_t> report;
    report.reserve(data.size() + 1);
    report.push_back(report_id);
    report.insert(report.end(), data.begin(), data.end());
    std::lock_guard lock(mutex_);
    if (!plugged_ || queue_.size() >= kQueueCapacity)
        return false;
    queue_.push_back(std::move(report));
    changed_.notify_all();
    return true;
}

std::size_t SimulatedDevice::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool SimulatedDevice::wait_until_read(int timeout_ms) const {
    std::unique_lock lock(mutex_);
    // Because unplug clears the queue, an unplug also ends this wait with true. Only a timeout
    // with reports still queued gives false.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return !plugged_ || queue_.empty();
    }) && queue_.empty();
}

void SimulatedDevice::fail_next_read(HidError error) {
    std::lock_guard lock(mutex_);
    next_read_error_ = std::move(error);
    // Wakes a blocked read so it returns the error at once rather than waiting for a report.
    changed_.notify_all();
}

void SimulatedDevice::fail_writes(std::optional<HidError> error) {
    std::lock_guard lock(mutex_);
    write_error_ = std::move(error);
}

std::vector<std::vector<std::uint8_t>> SimulatedDevice::written_reports() const {
    std::lock_guard lock(mutex_);
    return written_;
}

// Reachable only through VirtualHidBus::unplug. Reports not yet read are dropped.
void SimulatedDevice::unplug() {
    std::lock_guard lock(mutex_);
    plugged_ = false;
    queue_.clear();
    changed_.notify_all();
}

// Checks run in this order: an injected error first, even when unplugged or interrupted; then a
// missing device; then interruption or timeout, which return 0 bytes. A 65-byte report read into a
// 64-byte buffer copies 64 bytes, drops the last one and still removes the report.
HidReadResult SimulatedDevice::read(std::span<std::uint8_t> buffer, int timeout_ms,
                                    const bool& interrupted) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return interrupted || !plugged_ || next_read_error_ || !queue_.empty();
    });
    if (next_read_error_) {
        HidError error = std::move(*next_read_error_);
        next_read_error_.reset();
        return error;
    }
    if (!plugged_)
        return device_gone_error();
    if (interrupted || queue_.empty())
        return std::size_t{0};
    const std::vector<std::uint8_t> report = std::move(queue_.front());
    queue_.pop_front();
    // Wakes senders waiting for room and wait_until_read.
    changed_.notify_all();
    const std::size_t n = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), n, buffer.begin());
    return n;
}

std::optional<HidError> SimulatedDevice::write(std::span<const std::uint8_t> report) {
    std::lock_guard lock(mutex_);
    // An unplugged device answers before any injected write error. A successful write is stored
    // whole, its first byte included.
    if (!plugged_)
        return device_gone_error();
    if (write_error_)
        return write_error_;
    written_.emplace_back(report.begin(), report.end());
    return std::nullopt;
}

// --- VirtualConnection

class VirtualConnection : public HidConnection {
  public:
    explicit VirtualConnection(std::shared_ptr<SimulatedDevice> device)
        : device_(std::move(device)) {}

    HidReportLengths lengths() const override { return device_->description().lengths; }

    HidReadResult read(std::span<std::uint8_t> buffer, int timeout_ms) override {
        // The flag is passed by reference and read in the wait predicate under the device mutex,
        // so a later interrupt() is seen by a read already blocked.
        return device_->read(buffer, timeout_ms, interrupted_);
    }

    std::optional<HidError> write(std::span<const std::uint8_t> report) override {
        return device_->write(report);
    }

    void interrupt() override {
        // Setting the flag under the device mutex before notifying means a blocked read cannot
        // miss it. Until resume(), every read returns 0 bytes at once.
        std::lock_guard lock(device_->mutex_);
        interrupted_ = true;
        device_->changed_.notify_all();
    }

    void resume() override {
        std::lock_guard lock(device_->mutex_);
        interrupted_ = false;
    }

  private:
    std::shared_ptr<SimulatedDevice> device_;
    bool interrupted_ = false;  // guarded by the device's mutex
};

// --- VirtualHidBus

std::shared_ptr<SimulatedDevice> VirtualHidBus::plug(DeviceDescription description) {
    std::shared_ptr<SimulatedDevice> device;
    {
        std::lock_guard lock(mutex_);
        // The counter is never reused, so plugging the same description again gives a new path:
        // the first device is "virtual:1".
        device = std::make_shared<SimulatedDevice>(std::move(description),
                                                   "virtual:" + std::to_string(next_number_++));
        devices_.push_back(device);
    }
    // Runs after the lock is released, because the callback may call enumerate(), which takes the
    // same non-recursive mutex.
    notify_change();
    return device;
}

void VirtualHidBus::unplug(const std::shared_ptr<SimulatedDevice>& device) {
    if (!device)
        return;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find(devices_.begin(), devices_.end(), device);
        if (it != devices_.end()) {
            devices_.erase(it);
            found = true;
        }
    }
    // A device already unplugged, or never on this bus, changes nothing and fires no callback.
    if (!found)
        return;
    // The device's lock is taken only after the bus lock is released, so the two are never held
    // together.
    device->unplug();
    notify_change();
}

std::vector<std::shared_ptr<SimulatedDevice>> VirtualHidBus::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

std::vector<HidDeviceInfo> VirtualHidBus::enumerate() {
    std::lock_guard lock(mutex_);
    std::vector<HidDeviceInfo> infos;
    infos.reserve(devices_.size());
    // Devices are listed in plug order.
    for (const auto& d : devices_) {
        const DeviceDescription& s = d->description();
        infos.push_back(
            HidDeviceInfo{d->path(), {}, s.vendor_id, s.product_id, s.product, s.serial});
    }
    return infos;
}

HidOpenResult VirtualHidBus::open(const HidDeviceInfo& info) {
    std::shared_ptr<SimulatedDevice> device;
    {
        std::lock_guard lock(mutex_);
        for (const auto& d : devices_) {
            if (d->path() == info.path)
                device = d;
        }
    }
    // The device was unplugged after it was enumerated.
    if (!device)
        return device_gone_error();
    // The device answers with its configured open error, which by default is code 13.
    if (!device->description().openable)
        return device->description().open_error;
    return std::unique_ptr<HidConnection>(std::make_unique<VirtualConnection>(device));
}

bool VirtualHidBus::set_change_callback(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
    return true;
}

void VirtualHidBus::notify_change() {
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        // The callback is copied under the lock and run without it. A set_change_callback made
        // during the run affects only later changes.
        changed = changed_;
    }
    if (changed)
        changed();
}

}  // namespace lumivex
