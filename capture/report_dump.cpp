/*
 * Reads and writes report dumps: text with one report per line, each byte two hexadecimal digits,
 * the bytes separated by blanks. parse_report_dump splits the text at newlines and hands each
 * line, numbered from 1, to parse_dump_line, which passes over empty lines and lines starting with
 * #. The first bad line stops the whole parse with its number in the message. dump_line writes a
 * report back in upper-case digits separated by single spaces.
 */
#include "capture/report_dump.h"

namespace lumivex {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string shown(std::string_view token) {
    constexpr std::size_t kMax = 20;
    if (token.size() <= kMax) return std::string(token);
    return std::string(token.substr(0, kMax)) + "...";
}

}  // namespace

Result<std::optional<ReportBytes>> parse_dump_line(std::string_view line, int line_number) {
    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    // An empty optional marks a line without a report, so the caller skips it instead of storing
    // an empty report.
    if (start == line.size() || line[start] == '#') return std::optional<ReportBytes>{};
    ReportBytes bytes;
    std::size_t i = start;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) break;
        std::size_t end = i;
        while (end < line.size() && !is_blank(line[end])) ++end;
        const std::string_view token = line.substr(i, end - i);
        // Checked before each new token, so a line of exactly kMaxDumpTokens bytes passes and one
        // more token fails.
        if (bytes.size() == kMaxDumpTokens) {
            return Error{"line " + std::to_string(line_number) + ": more than " +
                         std::to_string(kMaxDumpTokens) + " bytes"};
        }
        // Only tokens of exactly two digits pass: "7" and "0x7F" fail, while "7f" gives 127.
        const int hi = token.size() == 2 ? hex_digit(token[0]) : -1;
        const int lo = token.size() == 2 ? hex_digit(token[1]) : -1;
        if (hi < 0 || lo < 0) {
            return Error{"line " + std::to_string(line_number) + ": \"" + shown(token) +
                         "\" is not a byte of two hexadecimal digits"};
        }
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i = end;
    }
    return std::optional<ReportBytes>{std::move(bytes)};
}

Result<std::vector<ReportBytes>> parse_report_dump(std::string_view text) {
    std::vector<ReportBytes> reports;
    int line_number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        ++line_number;
        auto parsed = parse_dump_line(text.substr(pos, end - pos), line_number);
        if (!parsed) return Error{parsed.error()};
        if (parsed.value()) reports.push_back(std::move(*parsed.value()));
        // A final newline ends the loop, since pos then equals the size; a \r before a newline
        // counts as a blank.
        pos = end + 1;
    }
    return reports;
}

std::string dump_line(std::span<const std::uint8_t> report) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(report.size() * 3);
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (i != 0) line += ' ';
        line += kDigits[report[i] >> 4];
        line += kDigits[report[i] & 0xF];
    }
    return line;
}

}  // namespace lumivex
