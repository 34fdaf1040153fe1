/*
 * VirtualLircDevice holds a byte queue of samples, the recorded settings and writes, and one-shot
 * injected faults, all behind one mutex with a condition variable notified on each change. The
 * public methods queue data and set up faults. The private ones are reached through the
 * VirtualLircFile that VirtualLircBackend::open returns, and they answer like a kernel node:
 * checks in a fixed order and errno codes in LircFault. Files opened on one path share one device,
 * each with its own interrupt flag.
 */
#include "core/capture/virtual_lirc_device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace lumivex {

namespace {

// Maps each control to the feature bit it needs; set() answers ENOTTY when that bit is absent. A
// value outside the enum gives false.
bool supported(std::uint32_t features, LircControl control) {
    switch (control) {
        case LircControl::RecMode:
            return (features & lirc::kCanRecMode2) != 0;
        case LircControl::RecTimeout:
            return (features & lirc::kCanSetRecTimeout) != 0;
        case LircControl::MeasureCarrierMode:
            return (features & lirc::kCanMeasureCarrier) != 0;
        case LircControl::SendCarrier:
            return (features & lirc::kCanSetSendCarrier) != 0;
        case LircControl::SendDutyCycle:
            return (features & lirc::kCanSetSendDutyCycle) != 0;
    }
    return false;
}

}  // namespace

// --- the device, as tests drive it

void VirtualLircDevice::push(std::span<const std::uint32_t> samples) {
    std::lock_guard lock(mutex_);
    for (const std::uint32_t sample : samples) {
        // Each sample goes in as its four bytes in host byte order. A read can therefore stop
        // inside a sample; pushing two samples adds 8 bytes.
        std::uint8_t bytes[sizeof sample];
        std::memcpy(bytes, &sample, sizeof sample);
        queue_.insert(queue_.end(), std::begin(bytes), std::end(bytes));
    }
    changed_.notify_all();
}

void VirtualLircDevice::fail_open(int code) {
    std::lock_guard lock(mutex_);
    // The fault stays until fail_open(0). A failed open does not count in open_count.
    open_error_ = code;
}

void VirtualLircDevice::fail_next_read(int code) {
    std::lock_guard lock(mutex_);
    next_read_error_ = code;
    // Wakes waiters, because wait() counts a pending error as readable.
    changed_.notify_all();
}

void VirtualLircDevice::cut_next_read(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // No notify: the limit only changes how much the next read takes.
    next_read_limit_ = bytes;
}

void VirtualLircDevice::fail_next_write(int code) {
    std::lock_guard lock(mutex_);
    next_write_error_ = code;
}

void VirtualLircDevice::unplug() {
    std::lock_guard lock(mutex_);
    plugged_ = false;
    queue_.clear();
    changed_.notify_all();
}

void VirtualLircDevice::unplug_when_read() {
    std::lock_guard lock(mutex_);
    unplug_when_read_ = true;
    // With nothing queued the device is unplugged at once; otherwise read() unplugs it when it
    // drains the queue.
    if (queue_.empty())
        plugged_ = false;
    changed_.notify_all();
}

bool VirtualLircDevice::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::size_t VirtualLircDevice::queued_bytes() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool VirtualLircDevice::wait_until_read(int timeout_ms) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [&] { return queue_.empty() || !plugged_; });
    // This returns the queue state, not the wait result. Since unplug clears the queue, an unplug
    // also gives true.
    return queue_.empty();
}

bool VirtualLircDevice::wait_for_writes(std::size_t count, int timeout_ms) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return writes_.size() >= count; });
}

std::map<LircControl, std::uint32_t> VirtualLircDevice::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<VirtualLircWrite> VirtualLircDevice::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

int VirtualLircDevice::open_count() const {
    std::lock_guard lock(mutex_);
    return open_count_;
}

// --- the device, as an opened node sees it

std::optional<LircFault> VirtualLircDevice::opened() {
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return LircFault{ENOENT};
    if (open_error_ != 0)
        return LircFault{open_error_};
    ++open_count_;
    return std::nullopt;
}

Result<std::uint32_t, LircFault> VirtualLircDevice::read_features() const {
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return LircFault{ENODEV};
    return features_;
}

std::optional<LircFault> VirtualLircDevice::set(LircControl control, std::uint32_t value) {
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return LircFault{ENODEV};
    if (!supported(features_, control))
        return LircFault{ENOTTY};
    settings_[control] = value;
    return std::nullopt;
}

// Callers hold mutex_. An unplugged device counts as readable so a wait ends and the next read
// reports ENODEV.
bool VirtualLircDevice::readable() const {
    return !plugged_ || next_read_error_.has_value() || !queue_.empty();
}

Result<std::size_t, LircFault> VirtualLircDevice::read(std::span<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    // The order is: unplugged, then an injected error (so it fires even without kCanRecMode2),
    // then the receive feature, then EAGAIN. A read never blocks.
    if (!plugged_)
        return LircFault{ENODEV};
    if (next_read_error_) {
        const int code = *next_read_error_;
        next_read_error_.reset();
        return LircFault{code};
    }
    if ((features_ & lirc::kCanRecMode2) == 0)
        return LircFault{EINVAL};
    if (queue_.empty())
        return LircFault{EAGAIN};
    // With 8 bytes queued, a 16-byte buffer and a cut of 3, the read gives 3 bytes and leaves 5,
    // splitting the first sample. The cut applies once.
    std::size_t count = std::min(buffer.size(), queue_.size());
    if (next_read_limit_) {
        count = std::min(count, *next_read_limit_);
        next_read_limit_.reset();
    }
    std::copy_n(queue_.begin(), count, buffer.begin());
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    // Completes unplug_when_read once the queue is drained.
    if (queue_.empty() && unplug_when_read_)
        plugged_ = false;
    changed_.notify_all();
    return count;
}

Result<std::size_t, LircFault> VirtualLircDevice::write(std::span<const std::uint32_t> values) {
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return LircFault{ENODEV};
    if (next_write_error_) {
        const int code = *next_write_error_;
        next_write_error_.reset();
        return LircFault{code};
    }
    // The kernel's checks: a device that sends, pulse ... pulse, no zero.
    if ((features_ & lirc::kCanSendPulse) == 0 || values.size() % 2 == 0 ||
        std::find(values.begin(), values.end(), 0u) != values.end())
        return LircFault{EINVAL};
    // Carrier and duty cycle are the settings in force at the moment of the write; a setting never
    // made stays empty.
    VirtualLircWrite write{{values.begin(), values.end()}, {}, {}};
    if (const auto it = settings_.find(LircControl::SendCarrier); it != settings_.end())
        write.carrier_hz = it->second;
    if (const auto it = settings_.find(LircControl::SendDutyCycle); it != settings_.end())
        write.duty_percent = it->second;
    writes_.push_back(std::move(write));
    changed_.notify_all();
    // The count is in bytes, so three values give 12.
    return values.size() * sizeof(std::uint32_t);
}

Result<bool, LircFault> VirtualLircDevice::wait(int timeout_ms, const bool& interrupted) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [&] { return interrupted || readable(); });
    // Interruption wins over readable data. Nothing in this file clears the flag, so every later
    // wait on the same file also returns false at once.
    if (interrupted)
        return false;
    return readable();
}

void VirtualLircDevice::wake() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

// --- an opened node

class VirtualLircFile : public LircFile {
  public:
    explicit VirtualLircFile(std::shared_ptr<VirtualLircDevice> device)
        : device_(std::move(device)) {}

    Result<std::uint32_t, LircFault> features() override { return device_->read_features(); }
    std::optional<LircFault> set(LircControl control, std::uint32_t value) override {
        return device_->set(control, value);
    }
    Result<std::size_t, LircFault> read(std::span<std::uint8_t> buffer) override {
        return device_->read(buffer);
    }
    Result<std::size_t, LircFault> write(std::span<const std::uint32_t> values) override {
        return device_->write(values);
    }
    Result<bool, LircFault> wait(int timeout_ms) override {
        return device_->wait(timeout_ms, interrupted_);
    }
    void interrupt() override {
        {
            // The flag is set under the device mutex and wake() notifies afterwards. A waiter
            // either sees the flag before sleeping or gets the notify.
            std::lock_guard lock(device_->mutex_);
            interrupted_ = true;
        }
        device_->wake();
    }

  private:
    std::shared_ptr<VirtualLircDevice> device_;
    bool interrupted_ = false;  // guarded by the device's mutex
};

std::shared_ptr<VirtualLircDevice> VirtualLircBackend::add(const std::string& path,
                                                           std::uint32_t features) {
    // The device is made before the lock is taken.
    auto device = std::make_shared<VirtualLircDevice>(features);
    std::lock_guard lock(mutex_);
    // Adding an existing path replaces its device, but files already open keep the old one through
    // their shared_ptr.
    devices_[path] = device;
    return device;
}

Result<std::unique_ptr<LircFile>, LircFault> VirtualLircBackend::open(const std::string& path) {
    std::shared_ptr<VirtualLircDevice> device;
    {
        std::lock_guard lock(mutex_);
        const auto it = devices_.find(path);
        if (it == devices_.end())
            return LircFault{ENOENT};
        device = it->second;
    }
    // Runs after the backend lock is released. It applies the unplugged and open-fault checks and
    // counts each successful open.
    if (auto fault = device->opened())
        return *fault;
    return std::unique_ptr<LircFile>(std::make_unique<VirtualLircFile>(std::move(device)));
}

}  // namespace lumivex
