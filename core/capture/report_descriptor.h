// What the device link needs from a HID report descriptor: whether reports
// carry a report-ID byte, and the longest input and output report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lumivex {

struct ReportLayout {
    bool numbered = false;   // the descriptor declares report IDs
    std::size_t input = 0;   // longest input report in bytes, report-ID byte included
    std::size_t output = 0;  // longest output report in bytes, report-ID byte included
};

// Nothing for a descriptor that is cut short or otherwise malformed. A report
// kind the descriptor does not declare has length 0.
std::optional<ReportLayout> parse_report_descriptor(std::span<const std::uint8_t> descriptor);

}  // namespace lumivex
