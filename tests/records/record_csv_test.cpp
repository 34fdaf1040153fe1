/*
 * Checks that write_csv and read_csv carry records through CSV text unchanged. Records taken from
 * sample_record are given commas, quotes, line breaks, non-ASCII text and long fractions, and must
 * read back equal. The exact header and row text with CRLF endings is pinned down for a
 * spreadsheet. Malformed files must fail with an error code, a line number and a column name. A
 * leading byte order mark and blank lines must be skipped.
 */
#include "records/record_csv.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/records/records_support.h"

namespace lumivex {
namespace {

using test::sample_record;

// Records with every field in use, and the awkward texts a factory types.
std::vector<Record> awkward_records() {
    // The station holds both a quote and a comma, and the serial holds a comma, so the writer has
    // to quote both fields.
    Record capture = sample_record("Line \"A\", bench 3", 1714552200123, "SN,0001", Verdict::Pass,
                                   RecordKind::Capture);
    // A line break inside a field only survives when the field is quoted; the row test below looks
    // for it verbatim.
    capture.operator_name = "王 伟\nnight shift";
    capture.test_file = "遥控器 W MAX.txt";
    capture.key_expected = KeyRef{3, "VOL+"};
    // A key name holding ';' and '=' must still come back intact from a key list in the round
    // trip.
    capture.keys_matched = {{3, "VOL+"}, {9, "a;b=c"}};
    // The round trip compares with EXPECT_EQ, so 1.0 / 3 and the 17-digit deviation below must be
    // written with enough digits to read back bit for bit.
    capture.levels = {9000, 4500.5, 562.4, 1.0 / 3};
    capture.worst_deviation_percent = -12.345678901234567;
    Record unit = sample_record("S2", 1714552200999, "", Verdict::Fail);
    // An offset of -300 minutes shows in the unit row below: time_utc 08:30:00.999Z becomes
    // time_local 03:30:00.999-05:00.
    unit.time.utc_offset_minutes = -300;
    unit.keys_matched = {{1, "POWER"}};
    // A key with an empty name is written as "2=", and list entries are joined with ';', as the
    // row test shows ("2=;80=OK").
    unit.keys_missing = {{2, ""}, {80, "OK"}};
    return {capture, unit};
}

TEST(RecordCsv, RoundTripKeepsEveryField) {
    const std::vector<Record> records = awkward_records();
    std::stringstream file;
    write_csv(file, records);
    const auto read = read_csv(file);
    // On failure the message carries the read error in English, so a broken round trip names its
    // line and column.
    ASSERT_TRUE(read) << describe(read.failure(), Language::English);
    EXPECT_EQ(*read, records);
}

TEST(RecordCsv, HeaderAndRowsAsASpreadsheetSeesThem) {
    const std::vector<Record> records = awkward_records();
    std::stringstream file;
    // Only the unit record is written, so the second line read is its row.
    write_csv(file, {records[1]});
    std::string header, row;
    std::getline(file, header);
    std::getline(file, row);
    // Each line ends in "\r" because getline drops only the '\n' of the CRLF line ending.
    EXPECT_EQ(header,
              "id,kind,time_utc,time_local,station,operator,serial,test_file,test_file_sha256,"
              "key_expected,keys_matched,keys_missing,verdict,worst_deviation_percent,"
              "worst_level,judged_key,pass_range_percent,levels\r");
    // The empty serial gives two adjacent commas, and the unset expected key gives an empty field;
    // deviation and worst level default to 0, the pass range is 20 and levels are empty, so the
    // row ends in ",\r".
    EXPECT_EQ(row, records[1].id +
                       ",unit,2024-05-01T08:30:00.999Z,2024-05-01T03:30:00.999-05:00,S2,Li Wei,,"
                       "TV-remote.txt," +
                       std::string(64, 'a') + ",,1=POWER,2=;80=OK,FAIL,0,0,,20,\r");
    // Quoted fields: a comma, a quote, a line break.
    const std::string capture_row = csv_row(records[0]);
    // Quotes inside a quoted field are doubled: Line "A" is written as "Line ""A""".
    EXPECT_NE(capture_row.find(",\"Line \"\"A\"\", bench 3\","), std::string::npos);
    // The line break stays inside the quotes, so a single record may span two physical lines of
    // the file.
    EXPECT_NE(capture_row.find(",\"王 伟\nnight shift\","), std::string::npos);
    EXPECT_NE(capture_row.find(",\"SN,0001\","), std::string::npos);
}

TEST(RecordCsv, BadFilesNameTheLineAndColumn) {
    const Record good = sample_record("S1", 1714552200123, "A", Verdict::Pass);
    const std::string good_row = csv_row(good);
    struct Case {
        std::string text;
        RecordError::Code code;
        int line;
        std::string item;
    };
    using C = RecordError::Code;
    std::string bad_verdict = good_row;
    // The six characters ",PASS," become ",MAYBE,", so the third line holds a verdict that cannot
    // be read and the error names the verdict column.
    bad_verdict.replace(bad_verdict.find(",PASS,"), 6, ",MAYBE,");
    std::string bad_time = good_row;
    bad_time.replace(bad_time.find("T08:30"), 6, "T25:30");
    const Case cases[] = {
        {"", C::CsvHeader, 1, ""},
        {"id,kind\r\n", C::CsvHeader, 1, ""},
        {csv_header() + good_row + bad_verdict, C::BadField, 3, "verdict"},
        {csv_header() + bad_time, C::BadField, 2, "time_utc"},
        {csv_header() + "a,b,c\r\n", C::BadField, 2, ""},
        {csv_header() + good_row + "\"open", C::BadField, 3, ""},
    };
    for (const Case& c : cases) {
        std::stringstream file(c.text);
        const auto read = read_csv(file);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.failure().code, c.code) << c.text;
        EXPECT_EQ(read.failure().line, c.line) << c.text;
        EXPECT_EQ(read.failure().item, c.item) << c.text;
    }
}

TEST(RecordCsv, ByteOrderMarkAndBlankLinesAreAccepted) {
    const Record good = sample_record("S1", 1714552200123, "A", Verdict::Pass);
    // The three bytes EF BB BF are a UTF-8 byte order mark; the blank lines after the header and
    // after the row must be skipped.
    std::stringstream file("\xEF\xBB\xBF" + csv_header() + "\r\n" + csv_row(good) + "\r\n");
    const auto read = read_csv(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::vector<Record>{good});
}

}  // namespace
}  // namespace lumivex
