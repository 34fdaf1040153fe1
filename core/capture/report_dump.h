// Report dumps: a text form of input reports, one report per line, its data
// bytes as two-digit hexadecimal separated by blanks. Blank lines and lines
// starting with '#' are skipped. Used by the command line, the replaying
// simulated box and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/result.h"

namespace lumivex {

inline constexpr std::size_t kMaxDumpTokens = 1000;

using ReportBytes = std::vector<std::uint8_t>;

// One line of a dump: the report it holds, nothing for a skipped line, or an
// error naming the line.
Result<std::optional<ReportBytes>> parse_dump_line(std::string_view line, int line_number);

// A whole dump.
Result<std::vector<ReportBytes>> parse_report_dump(std::string_view text);

// "1A 00 FF ..." for one report.
std::string dump_line(std::span<const std::uint8_t> report);

}  // namespace lumivex
