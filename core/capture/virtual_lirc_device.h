// An in-memory Linux IR device node for the tests and the command line's
// tests: samples queued to be read, the settings and writes recorded, and
// the kernel's faults injected (EAGAIN, a read cut inside a sample, an
// overrun, EBUSY or EACCES at open, unplugging). Safe to use from several
// threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "core/capture/lirc_backend.h"

namespace lumivex {

// What one write sent, with the settings in force.
struct VirtualLircWrite {
    std::vector<std::uint32_t> values;
    std::optional<std::uint32_t> carrier_hz;
    std::optional<std::uint32_t> duty_percent;
};

class VirtualLircDevice {
  public:
    // A receiver and transmitter that measures the carrier and takes every
    // setting; leave bits out for a lesser device.
    static constexpr std::uint32_t kAllFeatures =
        lirc::kCanRecMode2 | lirc::kCanSetRecTimeout | lirc::kCanMeasureCarrier |
        lirc::kCanSendPulse | lirc::kCanSetSendCarrier | lirc::kCanSetSendDutyCycle;

    explicit VirtualLircDevice(std::uint32_t features = kAllFeatures) : features_(features) {}

    std::uint32_t features() const { return features_; }

    // Queues samples to be read.
    void push(std::span<const std::uint32_t> samples);
    void push(std::initializer_list<std::uint32_t> samples) {
        push(std::span<const std::uint32_t>(samples.begin(), samples.size()));
    }
    // Every later open fails with `code` (0: opens again).
    void fail_open(int code);
    // The next read fails with `code` (EAGAIN: nothing there after all).
    void fail_next_read(int code);
    // The next read gives at most `bytes` bytes (less than a sample: cut).
    void cut_next_read(std::size_t bytes);
    // The next write fails with `code`.
    void fail_next_write(int code);
    // Pulls it out: waits wake, reads, writes and settings fail with ENODEV,
    // opening with ENOENT; what was queued is lost.
    void unplug();
    // Unplugs once every queued byte has been read.
    void unplug_when_read();

    bool plugged() const;
    std::size_t queued_bytes() const;
    // Waits until the queue is read empty (or the device unplugged), at most
    // timeout_ms; true when it is empty.
    bool wait_until_read(int timeout_ms) const;
    // Waits until at least `count` writes were made, at most timeout_ms.
    bool wait_for_writes(std::size_t count, int timeout_ms) const;

    // The last value of each setting, and every write so far.
    std::map<LircControl, std::uint32_t> settings() const;
    std::vector<VirtualLircWrite> writes() const;
    int open_count() const;

  private:
    friend class VirtualLircFile;
    friend class VirtualLircBackend;

    std::optional<LircFault> opened();
    Result<std::uint32_t, LircFault> read_features() const;
    std::optional<LircFault> set(LircControl control, std::uint32_t value);
    Result<std::size_t, LircFault> read(std::span<std::uint8_t> buffer);
    Result<std::size_t, LircFault> write(std::span<const std::uint32_t> values);
    Result<bool, LircFault> wait(int timeout_ms, const bool& interrupted);
    void wake();
    bool readable() const;  // with the lock held

    const std::uint32_t features_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool plugged_ = true;
    bool unplug_when_read_ = false;
    int open_error_ = 0;
    int open_count_ = 0;
    std::deque<std::uint8_t> queue_;
    std::optional<int> next_read_error_;
    std::optional<std::size_t> next_read_limit_;
    std::optional<int> next_write_error_;
    std::map<LircControl, std::uint32_t> settings_;
    std::vector<VirtualLircWrite> writes_;
};

// Device nodes by path, each an in-memory device.
class VirtualLircBackend : public LircBackend {
  public:
    std::shared_ptr<VirtualLircDevice> add(
        const std::string& path, std::uint32_t features = VirtualLircDevice::kAllFeatures);
    Result<std::unique_ptr<LircFile>, LircFault> open(const std::string& path) override;

  private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<VirtualLircDevice>> devices_;
};

}  // namespace lumivex
