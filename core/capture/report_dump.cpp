/*
 * Converts between report dumps and byte vectors. parse_report_dump removes a leading UTF-8
 * byte-order mark, splits the text into lines and hands each to parse_dump_line with its 1-based
 * number. It stops at the first error, and a skipped line adds no report. dump_line writes one
 * report back in the same form, with uppercase digits.
 */
#include "core/capture/report_dump.h"

#include "core/text/text_file.h"

namespace lumivex {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // parse_dump_line reads a -1 as a token that is not a byte.
    return -1;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The token as it may be shown in a message: bytes that are not printable
// ASCII (a byte-order mark, control characters) as \xNN, so none is hidden.
std::string shown(std::string_view token) {
    // A token longer than 20 bytes is cut and gets "..." appended; a byte 0x07 shows as \x07.
    constexpr std::size_t kMax = 20;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < token.size() && i < kMax; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            text.append("\\x").append(1, kDigits[c >> 4]).append(1, kDigits[c & 0xF]);
        }
    }
    if (token.size() > kMax)
        text += "...";
    return text;
}

}  // namespace

Result<std::optional<ReportBytes>> parse_dump_line(std::string_view line, int line_number) {
    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start]))
        ++start;
    // A '#' starts a comment only as the first character after leading blanks; a '#' later in the
    // line is a bad token.
    if (start == line.size() || line[start] == '#')
        return std::optional<ReportBytes>{};
    ReportBytes bytes;
    std::size_t i = start;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::size_t end = i;
        while (end < line.size() && !is_blank(line[end]))
            ++end;
        const std::string_view token = line.substr(i, end - i);
        // The check comes before the token is parsed, so exactly 1000 bytes are accepted and any
        // 1001st token is refused, whatever it holds.
        if (bytes.size() == kMaxDumpTokens) {
            return Error{"line " + std::to_string(line_number) + ": more than " +
                         std::to_string(kMaxDumpTokens) + " bytes"};
        }
        // A token must be exactly two hex digits in either case. "A" and "0A0" fail, and "1f"
        // gives 1 * 16 + 15 = 31.
        const int hi = token.size() == 2 ? hex_digit(token[0]) : -1;
        const int lo = token.size() == 2 ? hex_digit(token[1]) : -1;
        if (hi < 0 || lo < 0) {
            return Error{"line " + std::to_string(line_number) + ": \"" + shown(token) +
                         "\" is not a byte of two hexadecimal digits"};
        }
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i = end;
    }
    // Blank and comment lines have already returned, so the report here holds at least one byte.
    return std::optional<ReportBytes>{std::move(bytes)};
}

Result<std::vector<ReportBytes>> parse_report_dump(std::string_view text) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    // The mark is removed only at the very start of the text. Anywhere else it shows up in an
    // error as \xEF\xBB\xBF.
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        text.remove_prefix(kUtf8Mark.size());
    std::vector<ReportBytes> reports;
    int line_number = 0;
    for (const std::string& line : split_lines(text)) {
        // Skipped lines are counted too, so the numbers in error messages match the lines of the
        // text.
        ++line_number;
        auto parsed = parse_dump_line(line, line_number);
        if (!parsed)
            return Error{parsed.error()};
        if (parsed.value())
            reports.push_back(std::move(*parsed.value()));
    }
    return reports;
}

std::string dump_line(std::span<const std::uint8_t> report) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line;
    // Three characters per byte covers the two digits plus a separator, one more than the line
    // needs.
    line.reserve(report.size() * 3);
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (i != 0)
            line += ' ';
        line += kDigits[report[i] >> 4];
        line += kDigits[report[i] & 0xF];
    }
    return line;
}

}  // namespace lumivex
