// Windows only: arrivals and removals of HID devices reach the device
// controller through WM_DEVICECHANGE on the monitor's own hidden window. Needs
// the native platform (-platform windows; scripts/windows.sh runs them so under
// Wine); headless platforms have no window handles and poll instead.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <memory>

#include "adapters/hid/device_change_monitor.h"
#include "adapters/hid/hid_controller.h"
#include "adapters/hid/hidapi_backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: dbt.h uses its types.
#include <dbt.h>

namespace lumivex {
namespace {

bool native_platform() {
    return QGuiApplication::platformName() == QLatin1String("windows");
}

TEST(WindowsDeviceChanges, ArrivalAndRemovalStartAScanOtherEventsDoNot) {
    if (!native_platform())
        GTEST_SKIP() << "needs the windows platform, not "
                     << QGuiApplication::platformName().toStdString();
    std::unique_ptr<DeviceChangeMonitor> monitor(DeviceChangeMonitor::create(nullptr));
    ASSERT_NE(monitor, nullptr);
    const auto hwnd = reinterpret_cast<HWND>(monitor->notification_window());
    ASSERT_NE(hwnd, nullptr);
    QSignalSpy changed(monitor.get(), &DeviceChangeMonitor::changed);

    DEV_BROADCAST_DEVICEINTERFACE_W device{};
    device.dbcc_size = sizeof device;
    device.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    const struct {
        WPARAM event;
        int scans;
    } cases[] = {
        {DBT_DEVICEARRIVAL, 1},       {DBT_DEVICEREMOVECOMPLETE, 1}, {DBT_DEVICEQUERYREMOVE, 0},
        {DBT_DEVICEREMOVEPENDING, 0}, {DBT_CONFIGCHANGED, 0},
    };
    for (const auto& c : cases) {
        changed.clear();
        SendMessageW(hwnd, WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(&device));
        EXPECT_EQ(changed.count(), c.scans) << "event " << c.event;
    }
    // Another window's notification is not ours.
    changed.clear();
    QWindow other;
    SendMessageW(reinterpret_cast<HWND>(other.winId()), WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                 reinterpret_cast<LPARAM>(&device));
    EXPECT_EQ(changed.count(), 0);
}

TEST(WindowsDeviceChanges, TheControllerOfRealDevicesWatchesTheSystem) {
    if (!native_platform())
        GTEST_SKIP() << "needs the windows platform, not "
                     << QGuiApplication::platformName().toStdString();
    HidDeviceController controller(std::make_shared<HidapiBackend>());
    EXPECT_EQ(controller.watch(), HidDeviceController::Watch::System);
}

}  // namespace
}  // namespace lumivex
