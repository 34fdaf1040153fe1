/*
 * Turns udev events for hidraw and lirc devices into one changed() signal per burst, on builds
 * with udev; other builds return nothing from create(), so callers poll. create() builds a udev
 * context and a filtered monitor, then gives the monitor's socket to a QSocketNotifier whose
 * activations run drain(). The destructor releases the notifier, then the monitor, then the
 * context.
 */
#include "adapters/hid/device_change_monitor.h"

#if defined(LUMIVEX_HAVE_UDEV)
#include <libudev.h>
#include <unistd.h>

#include <QSocketNotifier>
#endif

namespace lumivex {

#if defined(LUMIVEX_HAVE_UDEV)

struct DeviceChangeMonitor::Handles {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    QSocketNotifier* notifier = nullptr;
};

DeviceChangeMonitor* DeviceChangeMonitor::create(QObject* parent) {
    // Without the daemon no "udev" events come; polling is the better choice.
    if (access("/run/udev/control", F_OK) != 0)
        return nullptr;
    udev* context = udev_new();
    if (context == nullptr)
        return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    // The filters are added before receiving is enabled; if any step fails, whatever was acquired
    // is released and nullptr is returned.
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        // Linux IR devices too: the source menu lists them again on a change.
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "lirc", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor != nullptr)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    auto* self = new DeviceChangeMonitor(parent);
    self->handles_ = new Handles{context, monitor, nullptr};
    self->handles_->notifier =
        new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, self);
    connect(self->handles_->notifier, &QSocketNotifier::activated, self,
            &DeviceChangeMonitor::drain);
    return self;
}

DeviceChangeMonitor::~DeviceChangeMonitor() {
    if (handles_ == nullptr)
        return;
    // The notifier goes first, so it stops watching the monitor's socket before the monitor is
    // released.
    delete handles_->notifier;
    udev_monitor_unref(handles_->monitor);
    udev_unref(handles_->context);
    delete handles_;
}

void DeviceChangeMonitor::drain() {
    bool any = false;
    // Reading until receive returns null empties the socket, so a burst of events gives one
    // changed() and no unread event triggers the notifier again.
    while (udev_device* device = udev_monitor_receive_device(handles_->monitor)) {
        udev_device_unref(device);
        any = true;
    }
    if (any)
        Q_EMIT changed();
}

#else

struct DeviceChangeMonitor::Handles {};

DeviceChangeMonitor* DeviceChangeMonitor::create(QObject* /*parent*/) {
    return nullptr;
}

DeviceChangeMonitor::~DeviceChangeMonitor() = default;

void DeviceChangeMonitor::drain() {}

#endif

DeviceChangeMonitor::DeviceChangeMonitor(QObject* parent) : QObject(parent) {}

quintptr DeviceChangeMonitor::notification_window() const {
    return 0;
}

}  // namespace lumivex
