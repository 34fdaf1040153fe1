// An in-memory HID bus: simulated devices that are plugged in and out and made
// to send input reports, for the demo, report replay and the tests. Safe to
// use from several threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/capture/hid_backend.h"

namespace lumivex {

struct DeviceDescription {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::string product;
    std::string serial;
    HidReportLengths lengths{65, 65};
    // A device that cannot be opened answers open() with open_error.
    bool openable = true;
    HidError open_error{13, "Permission denied"};
};

class VirtualHidBus;

// One plug-in of a simulated device. Unplugging ends it; plugging the same
// description in again makes a new one.
class SimulatedDevice {
  public:
    // Reports waiting to be read are capped; a sender waits for room.
    static constexpr std::size_t kQueueCapacity = 64;

    SimulatedDevice(DeviceDescription description, std::string path);

    const DeviceDescription& description() const { return description_; }
    const std::string& path() const { return path_; }
    bool plugged() const;

    // Queues an input report: report_id, then `data`. Waits while the queue
    // is full; false when the device is (or gets) unplugged.
    bool send_report(std::span<const std::uint8_t> data, std::uint8_t report_id = 0);

    // The same without waiting: false when the queue is full or the device
    // is unplugged.
    bool try_send_report(std::span<const std::uint8_t> data, std::uint8_t report_id = 0);

    // Reports queued and not yet read.
    std::size_t queued() const;

    // Waits until every queued report has been read, or the device is
    // unplugged, or timeout_ms passed. True when the queue is empty.
    bool wait_until_read(int timeout_ms) const;

    // The next read fails with `error`; reading goes on afterwards.
    void fail_next_read(HidError error);

    // Every later write fails with `error` (or succeeds again: nullopt).
    void fail_writes(std::optional<HidError> error);

    // Output reports written so far, as written (report-ID byte first).
    std::vector<std::vector<std::uint8_t>> written_reports() const;

  private:
    friend class VirtualHidBus;
    friend class VirtualConnection;

    void unplug();
    HidReadResult read(std::span<std::uint8_t> buffer, int timeout_ms, const bool& interrupted);
    std::optional<HidError> write(std::span<const std::uint8_t> report);

    const DeviceDescription description_;
    const std::string path_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool plugged_ = true;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::optional<HidError> next_read_error_;
    std::optional<HidError> write_error_;
    std::vector<std::vector<std::uint8_t>> written_;
};

class VirtualHidBus : public HidBackend {
  public:
    // Plugs in a new simulated device at the end of the bus order.
    std::shared_ptr<SimulatedDevice> plug(DeviceDescription description);
    // Pulls it out: pending and later reads fail, it leaves the enumeration.
    void unplug(const std::shared_ptr<SimulatedDevice>& device);

    std::vector<std::shared_ptr<SimulatedDevice>> devices() const;

    std::vector<HidDeviceInfo> enumerate() override;
    HidOpenResult open(const HidDeviceInfo& device) override;
    bool set_change_callback(std::function<void()> changed) override;

  private:
    void notify_change();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimulatedDevice>> devices_;
    std::function<void()> changed_;
    unsigned next_number_ = 1;
};

// Error code and text of a read from, or a write to, a device that is gone.
HidError device_gone_error();

}  // namespace lumivex
