#include "adapters/hid/device_change_monitor.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: dbt.h uses its types.
#include <dbt.h>

namespace lumivex {

namespace {

// The HID device interface class (hidclass.h's GUID_DEVINTERFACE_HID).
constexpr GUID kHidInterfaceClass = {
    0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

bool is_arrival_or_removal(WPARAM event) {
    return event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE;
}

}  // namespace

// Windows sends WM_DEVICECHANGE to the windows that registered for a device
// interface class. The messages reach a Qt window's procedure, which hands
// every message to the application's native event filters first.
struct DeviceChangeMonitor::Handles : QAbstractNativeEventFilter {
    DeviceChangeMonitor* owner = nullptr;
    QWindow* window = nullptr;
    HWND hwnd = nullptr;
    HDEVNOTIFY notification = nullptr;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->hwnd == hwnd && msg->message == WM_DEVICECHANGE &&
            is_arrival_or_removal(msg->wParam))
            Q_EMIT owner->changed();
        return false;
    }
};

DeviceChangeMonitor* DeviceChangeMonitor::create(QObject* parent) {
    // Only the native platform has window handles; headless ones poll.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    auto* window = new QWindow();
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint);
    const auto hwnd = reinterpret_cast<HWND>(window->winId());  // creates the window, unshown
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    HDEVNOTIFY notification =
        hwnd == nullptr ? nullptr
                        : RegisterDeviceNotificationW(hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (notification == nullptr) {
        delete window;
        return nullptr;
    }
    auto* self = new DeviceChangeMonitor(parent);
    self->handles_ = new Handles;
    self->handles_->owner = self;
    self->handles_->window = window;
    self->handles_->hwnd = hwnd;
    self->handles_->notification = notification;
    QCoreApplication::instance()->installNativeEventFilter(self->handles_);
    return self;
}

DeviceChangeMonitor::~DeviceChangeMonitor() {
    if (handles_ == nullptr)
        return;
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(handles_);
    UnregisterDeviceNotification(handles_->notification);
    delete handles_->window;
    delete handles_;
}

quintptr DeviceChangeMonitor::notification_window() const {
    return handles_ == nullptr ? 0 : reinterpret_cast<quintptr>(handles_->hwnd);
}

void DeviceChangeMonitor::drain() {}

DeviceChangeMonitor::DeviceChangeMonitor(QObject* parent) : QObject(parent) {}

}  // namespace lumivex
