/*
 * Tests the text form of captured HID reports. parse_report_dump reads one report per line of
 * two-digit hex bytes, skipping "#" comment lines and blank or whitespace-only lines, and fails
 * with a message that names the line. dump_line writes a report in a form the parser reads back.
 */
#include "core/capture/report_dump.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivex {
namespace {

TEST(ReportDump, ParsesReportsAndSkipsCommentsAndBlankLines) {
    // Both "\r\n" and lower-case hex are accepted, and the line of only spaces and a tab yields no
    // report.
    auto reports = parse_report_dump("# a frame\n\n00 1a FF\r\n  \t\n0A\n");
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->size(), 2u);
    EXPECT_EQ((*reports)[0], (ReportBytes{0x00, 0x1A, 0xFF}));
    EXPECT_EQ((*reports)[1], (ReportBytes{0x0A}));
}

TEST(ReportDump, ErrorsNameTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"00 11\n0G\n", "line 2: \"0G\" is not a byte of two hexadecimal digits"},
        {"000\n", "line 1: \"000\" is not a byte of two hexadecimal digits"},
        {"\n\n1\n", "line 3: \"1\" is not a byte of two hexadecimal digits"},
    };
    for (const auto& [text, message] : cases) {
        auto reports = parse_report_dump(text);
        ASSERT_FALSE(reports) << text;
        EXPECT_EQ(reports.error(), message);
    }
    // 1001 bytes on one line is one past the limit of 1000, while exactly 1000 still parses.
    std::string many;
    for (int i = 0; i < 1001; ++i)
        many += "00 ";
    EXPECT_EQ(parse_report_dump(many).error(), "line 1: more than 1000 bytes");
    std::string thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += "00 ";
    EXPECT_TRUE(parse_report_dump(thousand));
}

TEST(ReportDump, DumpLineIsUpperCaseHex) {
    const ReportBytes bytes{0x00, 0xAB, 0x7F};
    EXPECT_EQ(dump_line(bytes), "00 AB 7F");
    // The round trip shows that dump_line's output parses as exactly the same report.
    auto back = parse_report_dump(dump_line(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0], bytes);
}

}  // namespace
}  // namespace lumivex
