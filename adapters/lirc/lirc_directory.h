// The Linux IR devices of the computer: every /sys/class/rc/rc*/lirc* node,
// with the name and driver the kernel gives its rc device, what it can do,
// and why it cannot be used (not permitted, busy).
//
// The list is made anew on every call: the window that shows it lists again
// when the system reports a device change (the udev monitor of adapters/hid
// watches the "lirc" subsystem too).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adapters/lirc/lirc_capture.h"
#include "core/capture/capture_source.h"
#include "core/capture/lirc_backend.h"

namespace lumivex {

struct LircDeviceEntry {
    SourceDevice device;                 // id: the node's path ("/dev/lirc0")
    std::string name;                    // the rc device's name ("rc-core loopback device")
    std::string driver;                  // its driver ("rc-loopback", "mceusb")
    std::optional<SourceError> problem;  // why it could not be opened (and its abilities unknown)
};

class LircDirectory : public SourceDirectory {
  public:
    // `sysfs_rc` is where the rc devices are listed, `dev` where their nodes
    // are (a scratch tree in the tests).
    explicit LircDirectory(LircBackend& backend, std::string sysfs_rc = "/sys/class/rc",
                           std::string dev = "/dev", LircReceiveSettings receive = {});

    // Every device by node number, with its problem where it has one.
    std::vector<LircDeviceEntry> entries();

    std::vector<SourceDevice> devices() override;
    std::unique_ptr<CaptureSource> open_capture(const std::string& id) override;
    // A sender for a device that sends, or whose abilities cannot be read (its
    // send then says why); nullptr for one that cannot send.
    std::unique_ptr<SignalSender> open_sender(const std::string& id) override;

  private:
    LircBackend& backend_;
    const std::string sysfs_rc_;
    const std::string dev_;
    const LircReceiveSettings receive_;
};

// The values of a sysfs uevent file ("DRV_NAME=mceusb" lines) by key.
std::optional<std::string> uevent_value(const std::string& uevent_text, const std::string& key);

}  // namespace lumivex
