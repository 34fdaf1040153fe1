#include "core/capture/report_descriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivex {
namespace {

// Vendor-defined page, 64-byte input and output reports, no report IDs: the
// capture box's kind of descriptor.
const std::vector<std::uint8_t> kUnnumbered{0x06, 0x00, 0xFF,        // usage page (vendor)
                                            0x09, 0x01,              // usage
                                            0xA1, 0x01,              // collection (application)
                                            0x15, 0x00,              //   logical minimum 0
                                            0x26, 0xFF, 0x00,        //   logical maximum 255
                                            0x75, 0x08,              //   report size 8
                                            0x95, 0x40,              //   report count 64
                                            0x09, 0x01, 0x81, 0x02,  // input
                                            0x95, 0x40,              // report count 64
                                            0x09, 0x01, 0x91, 0x02,  // output
                                            0xC0};

TEST(ReportDescriptor, LengthsIncludeTheReportIdByte) {
    const auto layout = parse_report_descriptor(kUnnumbered);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->numbered);
    EXPECT_EQ(layout->input, 65u);
    EXPECT_EQ(layout->output, 65u);
}

TEST(ReportDescriptor, NumberedReportsTakeTheLongestAndPushPopRestores) {
    const std::vector<std::uint8_t> d{
        0x85, 0x01, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02,  // id 1: 3 input bytes
        0x75, 0x01, 0x95, 0x05, 0x81, 0x02,              // + 5 bits -> 4 bytes
        0xA4,                                            // push
        0x85, 0x02, 0x75, 0x10, 0x95, 0x04, 0x81, 0x02,  // id 2: 8 input bytes
        0xB4,                                            // pop: id 1, size 1, count 5
        0x91, 0x02,                                      // id 1 output: 5 bits -> 1 byte
        0xFE, 0x02, 0x00, 0xAA, 0xBB,                    // a long item, skipped
    };
    const auto layout = parse_report_descriptor(d);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->numbered);
    EXPECT_EQ(layout->input, 9u);
    EXPECT_EQ(layout->output, 2u);
}

TEST(ReportDescriptor, MalformedOrMissingParts) {
    EXPECT_FALSE(parse_report_descriptor(std::vector<std::uint8_t>{0x95}));  // cut short
    EXPECT_FALSE(parse_report_descriptor(std::vector<std::uint8_t>{0xB4}));  // pop, no push
    EXPECT_FALSE(
        parse_report_descriptor(std::vector<std::uint8_t>{0xFE, 0x05, 0}));  // long item cut
    const auto no_output =
        parse_report_descriptor(std::vector<std::uint8_t>{0x75, 0x08, 0x95, 0x02, 0x81, 0x02});
    ASSERT_TRUE(no_output);
    EXPECT_EQ(no_output->input, 3u);
    EXPECT_EQ(no_output->output, 0u);
}

}  // namespace
}  // namespace lumivex
