// The HID device controller of the main window (HidCtl): finds the HID
// devices through a HidBackend, raises the device events on the GUI thread and
// hands out device objects whose reports are read on a thread of their own.
//
// A scan raises OnRemoval for every device that is gone, then OnArrival for
// every new one, then OnDeviceChange once if anything changed; the first scan
// (scheduled for when the message loop runs) always raises OnDeviceChange.
// Scans run when the backend or the system reports a change (udev on Linux,
// WM_DEVICECHANGE on Windows),
// otherwise on a periodic re-enumeration.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>

#include "core/capture/device_rules.h"
#include "core/capture/hid_backend.h"

class QTimer;

namespace lumivex {

class HidDeviceController;
class DeviceChangeMonitor;

// Keys of the devices that are checked out, shared by a controller and its
// device objects (either may go first).
using CheckOutBook = std::set<std::string>;

// A device checked out of the controller. Lives on the GUI thread; freeing it
// stops and joins its read thread and hands the device back.
class HidDevice : public QObject {
    Q_OBJECT
  public:
    using DataHandler = std::function<void(HidDevice& device, std::uint8_t report_id,
                                           const std::uint8_t* data, std::uint16_t size)>;
    using DataErrorHandler = std::function<void(HidDevice& device, const HidError& error)>;

    // How long one read waits, and the pause before a failed read is retried.
    static constexpr int kReadTimeoutMs = 100;
    static constexpr int kReadRetryMs = 250;

    ~HidDevice() override;
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    const HidDeviceInfo& info() const { return info_; }
    const std::string& product_name() const { return info_.product; }
    const std::string& serial_number() const { return info_.serial; }
    std::uint16_t vendor_id() const { return info_.vendor_id; }
    std::uint16_t product_id() const { return info_.product_id; }

    // Opens the device on first use; true when it could be opened for
    // reading and writing. open_error() says why not.
    bool has_read_write_access();
    const std::optional<HidError>& open_error() const { return open_error_; }

    // Report lengths, report-ID byte included; 0 while not open.
    std::size_t input_report_length() const;
    std::size_t output_report_length() const;

    // Attaching a handler starts the read thread, detaching (nullptr) stops
    // and joins it. Each report is handed to the handler on the GUI thread,
    // and the thread reads the next one only after the handler has returned.
    void set_on_data(DataHandler handler);
    bool is_reading() const { return thread_.joinable(); }

    // Reads that cannot be started; reading goes on after a pause.
    DataErrorHandler OnDeviceDataError;

    // Writes one output report; the error when it fails.
    std::optional<HidError> write_report(std::span<const std::uint8_t> report);

  private:
    friend class HidDeviceController;
    struct ReadSession;

    HidDevice(std::shared_ptr<HidBackend> backend, HidDeviceInfo info,
              std::shared_ptr<CheckOutBook> book);
    void start_reading();
    void stop_reading();
    void deliver(const std::shared_ptr<ReadSession>& session);
    void deliver_error(const std::shared_ptr<ReadSession>& session);
    static void read_loop(std::shared_ptr<ReadSession> session, HidConnection* connection,
                          HidDevice* device);

    std::shared_ptr<HidBackend> backend_;
    const HidDeviceInfo info_;
    std::shared_ptr<CheckOutBook> book_;
    std::unique_ptr<HidConnection> connection_;
    std::optional<HidError> open_error_;
    bool open_tried_ = false;
    DataHandler handler_;
    std::shared_ptr<ReadSession> session_;
    std::thread thread_;
};

class HidDeviceController : public QObject {
    Q_OBJECT
  public:
    enum class Watch { Backend, System, Polling };
    static constexpr int kPollIntervalMs = 1000;

    explicit HidDeviceController(std::shared_ptr<HidBackend> backend, QObject* parent = nullptr);
    ~HidDeviceController() override;

    // ---- events, all raised on the GUI thread
    std::function<void(const HidDeviceInfo& device)> OnArrival;
    std::function<void(const HidDeviceInfo& device)> OnRemoval;
    std::function<void()> OnDeviceChange;
    // Offered each device of the last scan with its index; answers true to go on.
    std::function<bool(const HidDeviceInfo& device, int index)> OnEnumerate;
    HidDevice::DataErrorHandler OnDeviceDataError;

    // Offers the devices of the last scan, in order, to OnEnumerate.
    void enumerate();
    // The device object of that index for the caller's own use; nothing when
    // the index is out of range or the device is already checked out.
    std::unique_ptr<HidDevice> check_out_by_index(int index);

    // Scans now (the scheduled scans call this).
    void scan();
    Watch watch() const { return watch_; }
    int device_count() const { return static_cast<int>(scanner_.devices().size()); }

  private:
    struct Relay;
    void schedule_scan();

    std::shared_ptr<HidBackend> backend_;
    DeviceScanner scanner_;
    std::shared_ptr<CheckOutBook> book_;
    std::shared_ptr<Relay> relay_;
    QTimer* scan_timer_ = nullptr;
    QTimer* poll_timer_ = nullptr;
    DeviceChangeMonitor* system_watch_ = nullptr;
    Watch watch_ = Watch::Polling;
};

}  // namespace lumivex
