// The system's notifications that hidraw devices came or went (udev on
// Linux), for the device controller's scans.
#pragma once

#include <QObject>

namespace lumivex {

class UdevMonitor : public QObject {
    Q_OBJECT
  public:
    // A monitor, or nothing where the system gives no notifications (no udev
    // built in, or no udev daemon running); the caller then polls.
    static UdevMonitor* create(QObject* parent);
    ~UdevMonitor() override;

  Q_SIGNALS:
    void changed();

  private:
    explicit UdevMonitor(QObject* parent);
    void drain();

    struct Handles;
    Handles* handles_ = nullptr;
};

}  // namespace lumivex
