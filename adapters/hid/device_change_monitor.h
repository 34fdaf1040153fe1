// The system's notifications that HID devices came or went, for the device
// controller's scans: udev on Linux (hidraw devices, and Linux IR devices
// for the source menu), WM_DEVICECHANGE on
// Windows (HID device interfaces, registered on a hidden window of our own).
#pragma once

#include <QObject>

namespace lumivex {

class DeviceChangeMonitor : public QObject {
    Q_OBJECT
  public:
    // A monitor, or nothing where the system gives no notifications (no udev
    // built in, no udev daemon running, or no native windows, as with the
    // headless platform); the caller then polls.
    static DeviceChangeMonitor* create(QObject* parent);
    ~DeviceChangeMonitor() override;

    // The window that receives the notifications on Windows (its HWND), for
    // tests that send it one; 0 elsewhere.
    quintptr notification_window() const;

  Q_SIGNALS:
    void changed();

  private:
    explicit DeviceChangeMonitor(QObject* parent);
    void drain();

    struct Handles;
    Handles* handles_ = nullptr;
};

}  // namespace lumivex
