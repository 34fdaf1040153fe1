// The device link's rules over plain data: how a device is named, which one
// is the capture box, the lines of the device history, the diagnostic output
// report, and what a device scan reports.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/hid_backend.h"

namespace lumivex {

// The capture box's USB product string, exactly: "Lumivex" and 7 blanks.
inline constexpr std::string_view kRecognitionString = "Lumivex       ";

// The status line before the first device scan, then after each scan.
inline constexpr std::string_view kStatusBeforeFirstScan = "没有检测到USB设备";
inline constexpr std::string_view kStatusConnected = "USB connected";
inline constexpr std::string_view kStatusNotConnected = "USB not connected";

// The product string, or "Device VID=%.4X PID=%.4X" without one; either way
// followed by " (Serial=%s)" when the serial number is not empty.
std::string device_display_name(const HidDeviceInfo& device);

// Index of the first name that is exactly the recognition string, or -1.
int find_capture_box(std::span<const std::string> display_names);

// --- history lines
std::string arrival_line(std::uint16_t vendor_id, std::uint16_t product_id);
std::string removal_line(std::string_view display_name);
std::string read_error_line(const HidError& error);
std::string write_error_line(const HidError& error);
// Why a listed device is not read.
std::string open_error_line(std::string_view display_name, const HidError& error);

// A system error text made fit for one line: at most 256 bytes, control
// characters turned into blanks, trailing blanks and full stops removed.
std::string system_message_text(std::string_view raw);

// --- the diagnostic output report
inline constexpr std::size_t kOutReportBytes = 64;
inline constexpr std::size_t kOutReportModeByte = 9;
inline constexpr std::size_t kOutReportZeroByte = 3;
using OutReport = std::array<std::uint8_t, kOutReportBytes>;

// The report ID typed as hexadecimal; text that is not a hexadecimal number
// (an empty text included) is 0. Its low 8 bits.
std::uint8_t parse_report_id(std::string_view text);
// Two upper-case hexadecimal digits: "00", "1F".
std::string report_id_text(std::uint8_t id);
// The bytes sent: `length` bytes from the start of `out_report`, zero beyond it.
std::vector<std::uint8_t> output_report_bytes(const OutReport& out_report, std::size_t length);

// --- device scans
struct ScanEvents {
    std::vector<HidDeviceInfo> removed;  // in the order they were known
    std::vector<HidDeviceInfo> arrived;  // in enumeration order
    bool device_change = false;          // anything changed, or the first scan
};

// Remembers the device set between scans and tells what a new one changed.
class DeviceScanner {
  public:
    ScanEvents scan(std::vector<HidDeviceInfo> present);
    const std::vector<HidDeviceInfo>& devices() const { return known_; }

  private:
    std::vector<HidDeviceInfo> known_;
    bool scanned_ = false;
};

}  // namespace lumivex
