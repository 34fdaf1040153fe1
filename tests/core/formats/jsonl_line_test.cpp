// The fast JSON-line reader: what it reads it reads as the general parser
// does; everything else it leaves to the general parser.
#include "core/formats/jsonl_line.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/core/formats/jsonl_line_check.h"

namespace lumivex {
namespace {

// Every line here must be taken by the fast reader and match the general parser. The lines cover
// spacing with tabs and CR, an empty list, and escaped and nested ids. Some carrier and duty
// values must come back empty (negative, -0, text, 0, 1.5), some keys are unknown and hold nested
// values, and some numbers have fractions and exponents. The 18-digit integer duration lies above
// 2^53 but below 2^63, so its double must equal the general parser's rounding.
TEST(JsonlLine, ReadsTheUsualShapeAsTheGeneralParser) {
    const std::string kRead[] = {
        R"({"durations_us":[9000,4500,560]})",
        R"(  { "id" : 7 , "durations_us" : [ 9000 , 4500 , 560 ] }  )",
        "{\t\"durations_us\":[1,2]\r}",
        R"({"durations_us":[]})",
        R"({"id":"a/b \"c\" \\ \n","carrier_hz":38000,"durations_us":[9000.5,4.5e3,1E2,0,0.25]})",
        R"({"id":{"k":[1,{"x":null}]},"carrier_hz":null,"durations_us":[5]})",
        R"({"carrier_hz":-38000,"durations_us":[5]})",
        R"({"carrier_hz":-0,"durations_us":[5]})",
        R"({"carrier_hz":"38 kHz","durations_us":[5]})",
        R"({"carrier_hz":3.6e4,"durations_us":[123456789012345678]})",
        R"({"carrier_hz":37950,"duty_cycle":0.33,"durations_us":[5]})",
        R"({"duty_cycle":1,"durations_us":[5]})",
        R"({"duty_cycle":0,"durations_us":[5]})",
        R"({"duty_cycle":1.5,"durations_us":[5]})",
        R"({"duty_cycle":"33 %","durations_us":[5]})",
        R"({"name":"POWER","peer":{"decodeir":{"device":1,"ok":true,"x":false}},"list":[[],{}],)"
        R"("n":-12.5e-3,"durations_us":[9000,4500]})",
        R"({"durations_us":[0.1,0.2,0.30000000000000004,1e-5,123.456e2]})",
    };
    for (const std::string& line : kRead) {
        DurationsLine read;
        // A refusal is fatal here, since the comparison below reads the filled DurationsLine.
        ASSERT_TRUE(read_durations_line(line, read)) << line;
        test::expect_as_general_parser(line, read);
    }
}

TEST(JsonlLine, LeavesEveryOtherLineToTheGeneralParser) {
    // The last line is built with length 21, the 20 characters of the object plus a NUL, because a
    // plain literal would end at the NUL.
    const std::string kLeft[] = {
        "",
        "   ",
        "[1,2]",
        "not json",
        R"({"durations_us":[9000,-1]})",  // a negative duration: the error is worded there
        R"({"durations_us":[-0.0]})",
        R"({"durations_us":"9000"})",
        R"({"durations_us":[9000,]})",
        R"({"durations_us":[9000 4500]})",
        R"({"durations_us":[01]})",
        R"({"durations_us":[1.]})",
        R"({"durations_us":[.5]})",
        R"({"durations_us":[+5]})",
        R"({"durations_us":[1e400]})",                // overflows: the general parser refuses it
        R"({"durations_us":[1234567890123456789]})",  // read through strtod there
        R"({"durations_us":[NaN]})",
        R"({"id":1})",                                 // no durations
        R"({"durations_us":[1],"durations_us":[2]})",  // twice: which one counts is the parser's
        R"({"id":1,"id":2,"durations_us":[1]})",
        R"({"carrier_hz":1,"carrier_hz":2,"durations_us":[1]})",
        R"({"duty_cycle":0.3,"duty_cycle":0.4,"durations_us":[1]})",
        R"({"durations\u005fus":[1]})",
        R"({"dur\nations_us":[1]})",
        R"({"name":"\u00e9","durations_us":[1]})",
        "{\"name\":\"caf\xc3\xa9\",\"durations_us\":[1]}",
        "\xef\xbb\xbf{\"durations_us\":[1]}",
        "{\"name\":\"a\tb\",\"durations_us\":[1]}",
        R"({"name":"x\q","durations_us":[1]})",
        R"({"durations_us":[1]} x)",
        R"({"durations_us":[1]}})",
        R"({"durations_us":[1])",
        R"({"x":tru,"durations_us":[1]})",
        R"({"x":nulls,"durations_us":[1]})",
        R"({"x":[1,],"durations_us":[1]})",
        R"({"x":{"a"},"durations_us":[1]})",
        R"({"x":{"a":1,},"durations_us":[1]})",
        R"({"x":-,"durations_us":[1]})",
        R"({"carrier_hz":1e999,"durations_us":[1]})",
        R"({"carrier_hz":-,"durations_us":[1]})",
        R"({,"durations_us":[1]})",
        R"({"durations_us":[1],})",
        R"({"durations_us" [1]})",
        std::string("{\"durations_us\":[1]}\0", 21),
    };
    for (const std::string& line : kLeft) {
        DurationsLine read;
        EXPECT_FALSE(read_durations_line(line, read)) << line;
    }
}

TEST(JsonlLine, NestingBeyondTheLimitIsLeftToTheGeneralParser) {
    // nested(3) gives {"x":[[]],"durations_us":[1]}: the outer object plus depth-1 arrays puts the
    // deepest array at level depth.
    auto nested = [](int depth) {
        return "{\"x\":" + std::string(static_cast<std::size_t>(depth - 1), '[') +
               std::string(static_cast<std::size_t>(depth - 1), ']') + ",\"durations_us\":[1]}";
    };
    DurationsLine read;
    // Accepted exactly at the limit; one more level is left to the general parser. The same
    // DurationsLine is reused across both calls.
    EXPECT_TRUE(read_durations_line(nested(kMaxJsonDepthForTest), read));
    EXPECT_FALSE(read_durations_line(nested(kMaxJsonDepthForTest + 1), read));
}

}  // namespace
}  // namespace lumivex
