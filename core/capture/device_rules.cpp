/*
 * Builds the device link's texts and data from plain HID records: display names, history lines
 * carrying a trimmed system text and a hex error code, the report ID parsed from typed text, the
 * padded output report, and the changes between device scans. DeviceScanner's only state is the
 * last scan's list and whether a scan has happened. Each scan is therefore compared with the one
 * before, and the first scan reports a change even when no device is present.
 */
#include "core/capture/device_rules.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace lumivex {

namespace {

std::string hex4(std::uint16_t value) {
    char text[8];
    // %.4X gives four upper-case digits: 0x4D2 becomes "04D2".
    std::snprintf(text, sizeof text, "%.4X", static_cast<unsigned>(value));
    return text;
}

std::string error_suffix(const HidError& error) {
    char code[16];
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(error.code));
    // A message "Access denied." with code 5 gives "Access denied (5)".
    return system_message_text(error.message) + " (" + code + ")";
}

}  // namespace

std::string device_display_name(const HidDeviceInfo& device) {
    // Cut at the first NUL, so a NUL-padded product string can still equal the recognition string;
    // a leading NUL leaves it empty and the VID/PID name is used.
    std::string name = device.product.substr(0, device.product.find('\0'));
    if (name.empty()) {
        name = "Device VID=" + hex4(device.vendor_id) + " PID=" + hex4(device.product_id);
    }
    if (!device.serial.empty())
        name += " (Serial=" + device.serial + ")";
    return name;
}

int find_capture_box(std::span<const std::string> display_names) {
    for (std::size_t i = 0; i < display_names.size(); ++i) {
        if (display_names[i] == kRecognitionString)
            return static_cast<int>(i);
    }
    return -1;
}

std::string arrival_line(std::uint16_t vendor_id, std::uint16_t product_id) {
    return "Device VID=" + hex4(vendor_id) + " PID=" + hex4(product_id);
}

std::string removal_line(std::string_view display_name) {
    return "Removal of " + std::string(display_name);
}

std::string read_error_line(const HidError& error) {
    return "READ ERROR: " + error_suffix(error);
}

std::string write_error_line(const HidError& error) {
    return "WRITE ERROR: " + error_suffix(error);
}

std::string open_error_line(std::string_view display_name, const HidError& error) {
    return "OPEN ERROR: " + std::string(display_name) + ": " + error_suffix(error);
}

std::string system_message_text(std::string_view raw) {
    constexpr std::size_t kMaxBytes = 256;
    std::string text(raw.substr(0, kMaxBytes));
    // Do not leave half a UTF-8 sequence at the cut.
    if (raw.size() > kMaxBytes) {
        std::size_t end = text.size();
        std::size_t start = end;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last sequence.
        while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(text[start - 1]);
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // A lead of 0xE2 needs 3 bytes; if only 2 remain before the cut, the partial sequence
            // is dropped.
            if (end - (start - 1) < need)
                text.resize(start - 1);
        }
    }
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    // Blanks made from control characters go too: "Denied.\r\n" ends as "Denied".
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

std::uint8_t parse_report_id(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // More than 8 digits could overflow 32 bits, so such text gives 0.
    if (text.empty() || text.size() > 8)
        return 0;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // "1FF" gives 0xFF.
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::string report_id_text(std::uint8_t id) {
    char text[4];
    std::snprintf(text, sizeof text, "%.2X", static_cast<unsigned>(id));
    return text;
}

std::vector<std::uint8_t> output_report_bytes(const OutReport& out_report, std::size_t length) {
    std::vector<std::uint8_t> bytes(length, 0);
    // A length above 64 is zero-padded; a shorter one sends only the first bytes.
    std::copy_n(out_report.begin(), std::min(length, out_report.size()), bytes.begin());
    return bytes;
}

ScanEvents DeviceScanner::scan(std::vector<HidDeviceInfo> present) {
    ScanEvents events;
    std::unordered_set<std::string> now;
    for (const HidDeviceInfo& d : present)
        now.insert(d.key());
    std::unordered_set<std::string> before;
    for (const HidDeviceInfo& d : known_) {
        before.insert(d.key());
        // Devices are matched by key, so one whose key is unchanged is neither removed nor
        // arrived.
        if (!now.contains(d.key()))
            events.removed.push_back(d);
    }
    for (const HidDeviceInfo& d : present) {
        if (!before.contains(d.key()))
            events.arrived.push_back(d);
    }
    events.device_change = !scanned_ || !events.removed.empty() || !events.arrived.empty();
    scanned_ = true;
    // The next scan lists removals in this scan's enumeration order.
    known_ = std::move(present);
    return events;
}

}  // namespace lumivex
