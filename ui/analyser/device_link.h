// The device link of the main window: finds the capture box among the HID
// devices, shows whether it is connected, and hands the box's reports to the
// window's report handler. It owns the controller (HidCtl), the device
// objects of the device list, the device being read and the output report;
// the window owns the hidden controls and the status controls and hands them
// over here.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/device_rules.h"
#include "core/capture/hid_backend.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumivex {

class HidDevice;
class HidDeviceController;

struct DeviceLinkControls {
    QPushButton* ReadBtn = nullptr;         // read switch: down means reading is wanted
    QLabel* Label1 = nullptr;               // 12 x 12 colour patch of the mode
    QLineEdit* ReportID = nullptr;          // report ID in hexadecimal
    QListWidget* HistoryListBox = nullptr;  // device events and errors
    QListWidget* DevListBox = nullptr;      // one entry per HID device; selected: the box
    QLabel* Label2 = nullptr;               // device status
    QLabel* Image3 = nullptr;               // green ball: connected
    QLabel* Image2 = nullptr;               // red ball: not connected
};

class DeviceLink : public QObject {
    Q_OBJECT
  public:
    // Called on the GUI thread with each report of the device being read.
    using ReportHandler = std::function<void(HidDevice& device, std::uint8_t report_id,
                                             const std::uint8_t* data, std::uint16_t size)>;

    DeviceLink(const DeviceLinkControls& controls, ReportHandler on_report, QObject* parent);
    // Read threads end before the controls they deliver to.
    ~DeviceLink() override;

    // Creates the controller over `backend`; its first scan runs from the
    // message loop. The caller sets the controller's events.
    HidDeviceController* start(std::shared_ptr<HidBackend> backend);

    // The controller's events.
    void arrival(const HidDeviceInfo& device);
    void removal(const HidDeviceInfo& device);
    void device_change();
    bool enumerate(const HidDeviceInfo& device, int index);
    // A read that fails again and again on the device being read (a box
    // pulled out and put back between two scans of a system that does not
    // report changes leaves its old handle failing for ever) counts as a
    // device change after kPersistentReadErrors failures in a row.
    void data_error(HidDevice& device, const HidError& error);
    static constexpr int kPersistentReadErrors = 4;

    // The hidden controls' commands.
    void read_switch_changed();
    void toggle_mode();
    void write_usb();

    bool connected() const { return connected_; }
    // The device object of a device-list entry.
    HidDevice* device_of_entry(int index) const;

    HidDeviceController* HidCtl = nullptr;
    HidDevice* current_device = nullptr;  // the device whose reports are read
    OutReport out_report{};

  private:
    void add_history_line(const std::string& line);
    void free_device_objects();
    void show_status(bool connected);

    DeviceLinkControls c_;
    ReportHandler on_report_;
    bool connected_ = false;
    int read_errors_in_a_row_ = 0;
    bool mode_patch_red_ = false;
    // The device objects of the device-list entries, in list order.
    std::vector<std::unique_ptr<HidDevice>> devices_;
};

}  // namespace lumivex
