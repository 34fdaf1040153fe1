// The HID layer beneath the device link: a small interface over whatever
// reaches the USB HID devices of the computer. Two implementations: hidapi
// (real boxes) and the in-memory virtual bus (simulated boxes for the demo,
// report replay and the tests).
//
// Reports cross this interface in one form only: the report-ID byte first
// (0 for a device without numbered reports), then the report's data bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/text/result.h"

namespace lumivex {

// One HID device as enumeration sees it. Strings are UTF-8; empty when the
// device has none.
struct HidDeviceInfo {
    std::string path;      // what open() takes
    std::string instance;  // tells two plug-ins at the same path apart
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::string product;
    std::string serial;

    // The identity of one plug-in of one device.
    std::string key() const { return instance.empty() ? path : path + '\n' + instance; }
};

// A failure of the layer beneath: the system's error code and its text.
struct HidError {
    std::uint32_t code = 0;
    std::string message;
};

// What one read gave: the size of the report in bytes (report-ID byte
// included; 0 when the wait timed out), or an error.
using HidReadResult = Result<std::size_t, HidError>;

// Report lengths in bytes, report-ID byte included.
struct HidReportLengths {
    std::size_t input = 0;
    std::size_t output = 0;
};

// An opened device. read() runs on the device's read thread; write() and
// interrupt() on the owner's thread, concurrently with read().
class HidConnection {
  public:
    virtual ~HidConnection() = default;

    virtual HidReportLengths lengths() const = 0;

    // Waits up to timeout_ms for one input report.
    virtual HidReadResult read(std::span<std::uint8_t> buffer, int timeout_ms) = 0;

    // Writes one output report; nothing on success.
    virtual std::optional<HidError> write(std::span<const std::uint8_t> report) = 0;

    // Makes a read that is waiting, and every later one, return at once
    // until resume(). A connection that cannot be woken relies on the read
    // timeout.
    virtual void interrupt() {}
    virtual void resume() {}
};

// The opened device (never null), or why it could not be opened.
using HidOpenResult = Result<std::unique_ptr<HidConnection>, HidError>;

class HidBackend {
  public:
    virtual ~HidBackend() = default;

    // The devices present, in the backend's order.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;

    // Opens a device for reading and writing.
    virtual HidOpenResult open(const HidDeviceInfo& device) = 0;

    // A backend that knows itself when its device set changes calls `changed`
    // (from any thread) on every change and answers true. One that does not
    // answers false; the caller then watches the system or polls.
    virtual bool set_change_callback(std::function<void()> changed) {
        (void)changed;
        return false;
    }

    // True when the devices are the computer's own (the system can tell us
    // about changes), false for a simulated bus.
    virtual bool is_system_bus() const { return false; }
};

}  // namespace lumivex
