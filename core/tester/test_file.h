// The test file: the learned keys of the table, two lines per key in key
// order, then "end_test". Lines end with CR LF.
//
//   P1_test N1 W4 MAX72
//   1H_9000 2L_4500 3H_562.5 4L_40000.1
//   P7_test NVOL+ W4 MAX60
//   1H_9000 2L_2250 3H_562.5 4L_96000
//   end_test
//
// (every levels line ends with a blank). The header fields are found from the
// end of the line, " W<count> MAX<limit>", so a name may hold any characters,
// "W", "MAX" and blanks included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/tester/key_table.h"
#include "core/text/result.h"

namespace lumivex {

inline constexpr std::string_view kTestFileEnd = "end_test";

// The whole file text of the table's learned keys, lines ended by CR LF.
std::string test_file_text(const KeyTable& table);

struct TestFileRecord {
    int key = 0;
    std::string name;
    std::int32_t level_count = 0;  // the header's count (0..301)
    std::int32_t level_limit = 0;
    std::vector<double> levels;  // the values of the levels line, at most 301
};

struct TestFileContent {
    std::vector<TestFileRecord> records;
    // The records were ended by the "end_test" line (a line starting with
    // "e"); any other line or the end of the file leaves this false.
    bool imported = false;
};

// Why a test file is refused, and where.
enum class TestFileFault {
    KeyNumber,      // not a whole number from 1 to 80
    Header,         // "_test N", " W" or " MAX" missing
    LevelCount,     // not a whole number from 0 to 301
    LevelLimit,     // not a whole number
    LevelValue,     // a duration that is not a number
    MissingLevels,  // the levels line holds fewer values than the header counts
    NotATestFile,   // no key record and no "end_test" line (line 0)
};
struct TestFileError {
    TestFileFault fault = TestFileFault::Header;
    int line = 0;  // from 1; 0 for the whole file
};

// Reads the whole text before anything is changed. A record that cannot be
// read, or carries fewer levels than it counts, refuses the file naming its
// line; so does a text with no record and no end line (an empty file, a
// waveform file, anything else).
Result<TestFileContent, TestFileError> parse_test_file(std::string_view text);

// Clears the table (clear_all_key) and loads the records: each key learned,
// sky blue, with its name, count, limit and exactly the levels of its record
// (the rest of its levels zero), so nothing of the table opened before is
// left in a loaded key. Mode and selection are the caller's.
void load_test_file(KeyTable& table, const TestFileContent& content);

}  // namespace lumivex
