/*
 * Checks the test file that stores a key table, written by test_file_text and read by
 * parse_test_file. parse_test_file gives either records with an imported flag, or a TestFileError
 * naming a fault and a line. open_test_file applies the parsed file to a TesterState and switches
 * the TesterMode. Each learned key takes a header line "P<key>_test N<name> W<count> MAX<limit>"
 * and a levels line. "end_test" closes the list, and every line ends in CR LF. A refused file must
 * leave the table, its colours and the mode as they were.
 */
#include "core/tester/test_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/tester/judging.h"
#include "core/tester/tester_texts.h"
#include "core/text/text_file.h"

namespace lumivex {
namespace {

// The refusal in English, for failure messages ("" when the file was read).
std::string why(const Result<TestFileContent, TestFileError>& content) {
    // failure() is asked for only when the Result holds no content.
    return content ? std::string() : describe(content.failure(), Language::English);
}

void teach(KeyTable& table, int k, const std::vector<double>& levels, int limit,
           const std::string& name) {
    Key& key = table.key(k);
    // The count is the vector's size, so every given level is counted. Limit and name are set
    // after learning, which keeps whatever values they had.
    learn_key(key, levels, static_cast<int>(levels.size()));
    key.key_level_limit = limit;
    key.name = name;
}

// What a test file carries of a table: per key learned, name, count, limit,
// levels. (Colours differ for the selected key, recoloured after an import.)
void expect_same_keys(const KeyTable& a, const KeyTable& b) {
    for (int k = 1; k <= kKeyCount; ++k) {
        const Key& x = a.key(k);
        const Key& y = b.key(k);
        // ASSERT ends the whole comparison at the first key whose learned flag differs.
        ASSERT_EQ(x.key_learned, y.key_learned) << "key " << k;
        // Only learned keys are written to a file, so an unlearned key's other fields carry
        // nothing to compare.
        if (x.key_learned != 1)
            continue;
        EXPECT_EQ(x.name, y.name) << "key " << k;
        EXPECT_EQ(x.key_level_count, y.key_level_count) << "key " << k;
        EXPECT_EQ(x.key_level_limit, y.key_level_limit) << "key " << k;
        // Only the levels within the count are compared.
        for (int i = 0; i < x.key_level_count; ++i)
            EXPECT_EQ(x.key_levels[static_cast<std::size_t>(i)],
                      y.key_levels[static_cast<std::size_t>(i)])
                << "key " << k << " level " << i;
    }
}

// Saves `table` and opens the text into a fresh tester state.
TesterState round_trip(const KeyTable& table, bool& imported) {
    TesterState state;
    TesterMode mode = TesterMode::Learn;
    // A successful result holds whether the file was imported; error() gives the refusal text.
    auto result = open_test_file(state, mode, test_file_text(table), Language::English);
    EXPECT_TRUE(result) << result.error();
    imported = result && *result;
    // The mode turns to Test only when the file was imported, and stays Learn otherwise.
    EXPECT_EQ(mode, imported ? TesterMode::Test : TesterMode::Learn);
    return state;
}

TEST(TestFile, TheWrittenFormatOfTwoKeys) {
    KeyTable table;
    teach(table, 1, {9000, 4500, 562.5, 40000.1}, 72, "1");
    teach(table, 7, {9000, 2250, 562.5, 96000}, 60, "VOL+");
    // Only learned keys appear, in key order. Each value is written as its shortest decimal text,
    // and every level item ends with a space, the last included.
    EXPECT_EQ(test_file_text(table),
              "P1_test N1 W4 MAX72\r\n"
              "1H_9000 2L_4500 3H_562.5 4L_40000.1 \r\n"
              "P7_test NVOL+ W4 MAX60\r\n"
              "1H_9000 2L_2250 3H_562.5 4L_96000 \r\n"
              "end_test\r\n");
}

TEST(TestFile, AnEmptyTableIsTheEndLineAloneAndOpensAsAnImport) {
    const KeyTable table;
    // With no learned key, the text is the end line alone, and it still opens as an import.
    EXPECT_EQ(test_file_text(table), "end_test\r\n");
    bool imported = false;
    const TesterState state = round_trip(table, imported);
    EXPECT_TRUE(imported);
    expect_same_keys(table, state.table);
}

TEST(TestFile, AllEightyKeysRoundTrip) {
    KeyTable table;
    for (int k = 1; k <= kKeyCount; ++k) {
        std::vector<double> levels;
        for (int i = 0; i < 2 * k; ++i)
            levels.push_back((1001.0 * (i + 1) + 10.0 * k) / 10);  // captured: tenths
        teach(table, k, levels, k + 5, std::string("K").append(std::to_string(k)));
    }
    const auto lines = split_lines(test_file_text(table));
    // Eighty keys at two lines each plus the end line make 161 lines; key 80 alone holds 160
    // levels.
    ASSERT_EQ(lines.size(), 161u);
    EXPECT_EQ(lines.back(), "end_test");
    bool imported = false;
    const TesterState state = round_trip(table, imported);
    EXPECT_TRUE(imported);
    expect_same_keys(table, state.table);
    EXPECT_EQ(state.table.key(1).colour, PanelColour::SkyBlue);
    EXPECT_EQ(state.table.key(80).colour, PanelColour::LightBlue);  // the selected key
}

TEST(TestFile, ALearnedKeyWithNoLevelsRoundTrips) {
    KeyTable table;
    teach(table, 4, {}, 72, "4");
    // A count of 0 is written with an empty levels line. That empty line is read as the record's
    // levels, not as the end of the records.
    EXPECT_EQ(test_file_text(table), "P4_test N4 W0 MAX72\r\n\r\nend_test\r\n");
    bool imported = false;
    const TesterState state = round_trip(table, imported);
    EXPECT_TRUE(imported);
    EXPECT_EQ(state.table.key(4).key_learned, 1);
    EXPECT_EQ(state.table.key(4).key_level_count, 0);
}

TEST(TestFile, AnyNameReadsBackExactly) {
    // These names contain the header's own markers "N", "W", "MAX" and "_test", and also blanks at
    // either end, an empty name and Chinese text. Each must read back exactly, so the parser
    // cannot end a name at the first W or MAX it meets.
    const std::vector<std::string> names{"VOL+",
                                         "two words",
                                         " lead and trail ",
                                         "W",
                                         "MAX",
                                         "W5",
                                         "A W5 MAX3",
                                         "POWER MAX",
                                         "电源",
                                         "音量 W加 MAX",
                                         "",
                                         "N",
                                         "x_test N",
                                         "MAX72",
                                         "WW  W",
                                         "键W",
                                         " W",
                                         "W0 MAX"};
    KeyTable table;
    for (std::size_t i = 0; i < names.size(); ++i)
        teach(table, static_cast<int>(i) + 1, {9000, 4500}, 70 + static_cast<int>(i), names[i]);
    bool imported = false;
    const TesterState state = round_trip(table, imported);
    EXPECT_TRUE(imported);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Key& key = state.table.key(static_cast<int>(i) + 1);
        EXPECT_EQ(key.name, names[i]);
        EXPECT_EQ(key.key_level_count, 2) << names[i];
        EXPECT_EQ(key.key_level_limit, 70 + static_cast<int>(i)) << names[i];
    }
}

TEST(TestFile, ALevelsLineLongerThanItsCountStoresEveryValueUpTo301) {
    // Built with append: gcc 12 warns wrongly on chains of string +.
    auto item = [](std::string& line, int i, const std::string& value) {
        line.append(std::to_string(i)).append(i % 2 ? "H_" : "L_").append(value).append(" ");
    };
    std::string line;
    for (int i = 1; i <= 70; ++i)
        item(line, i, std::to_string(i * 10));
    // The header counts 68 levels but its line holds 70. All 70 values are kept, while level_count
    // stays 68.
    auto content = parse_test_file("P2_test Nx W68 MAX72\r\n" + line + "\r\nend_test\r\n");
    ASSERT_TRUE(content) << why(content);
    ASSERT_EQ(content->records.size(), 1u);
    EXPECT_EQ(content->records[0].level_count, 68);
    ASSERT_EQ(content->records[0].levels.size(), 70u);
    EXPECT_EQ(content->records[0].levels[69], 700);

    line.clear();
    for (int i = 1; i <= 320; ++i)
        item(line, i, std::to_string(i) + ".5");
    // Of 320 values on the line only 301 are kept; the 301st, 301.5, is the last.
    content = parse_test_file("P2_test Nx W301 MAX72\r\n" + line + "\r\nend_test\r\n");
    ASSERT_TRUE(content) << why(content);
    ASSERT_EQ(content->records[0].levels.size(), 301u);
    EXPECT_EQ(content->records[0].levels[300], 301.5);
}

TEST(TestFile, TheLastValueRunsToTheEndOfTheLine) {
    struct Case {
        const char* line;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {"1H_9000 2L_4500 ", {9000, 4500}},
        {"1H_9000 2L_4500", {9000, 4500}},
        {"1H_9000 2L_4500 3H_560   ", {9000, 4500, 560}},
        {"1H_9000", {9000}},
        {"   ", {}},
    };
    // The W count matches each case, so no case is refused for missing levels. An all-blank line
    // with W0 gives no levels.
    for (const Case& c : cases) {
        const std::string header = "P1_test N1 W" + std::to_string(c.levels.size()) + " MAX72\r\n";
        auto content = parse_test_file(header + c.line + "\r\nend_test\r\n");
        ASSERT_TRUE(content) << c.line << ": " << why(content);
        EXPECT_EQ(content->records.at(0).levels, c.levels) << c.line;
    }
}

TEST(TestFile, OpeningGreysKeysNotInTheFileButKeepsTheirNamesLevelsAndLimits) {
    TesterState state;
    teach(state.table, 3, {1, 2}, 9, "old");
    state.table.key(3).key_toggle = 1;
    TesterMode mode = TesterMode::Learn;
    auto result = open_test_file(
        state, mode, "P5_test Nnew W2 MAX60\r\n1H_9000 2L_4500 \r\nend_test", Language::English);
    ASSERT_TRUE(result) << result.error();
    const Key& old = state.table.key(3);
    EXPECT_EQ(old.key_learned, 0);
    EXPECT_EQ(old.key_level_count, 0);
    EXPECT_EQ(old.key_toggle, 0);
    EXPECT_EQ(old.colour, PanelColour::Grey);
    EXPECT_EQ(old.name, "old");
    EXPECT_EQ(old.key_level_limit, 9);
    EXPECT_EQ(old.key_levels[1], 2);
    // Key 5 turns sky blue, not light blue, because the selected key is still 80.
    EXPECT_EQ(state.table.key(5).colour, PanelColour::SkyBlue);
}

TEST(TestFile, TheLineThatEndsTheRecordsDecidesTheImport) {
    struct Case {
        const char* text;
        std::size_t records;
        bool imported;
    };
    // A record is kept whatever line follows it, but imported is true only when that line counts
    // as an end line. The table shows a bare "e" counting as one, while "xyz" and an empty line do
    // not.
    const Case cases[] = {
        {"P1_test N1 W2 MAX72\r\n1H_1 2L_2 \r\nend_test\r\n", 1, true},
        {"P1_test N1 W2 MAX72\r\n1H_1 2L_2 \r\n", 1, false},              // end of file
        {"P1_test N1 W2 MAX72\r\n1H_1 2L_2 \r\n\r\nend_test", 1, false},  // empty line
        {"P1_test N1 W2 MAX72\r\n1H_1 2L_2 \r\nxyz\r\n", 1, false},
        {"P1_test N1 W2 MAX72\r\n1H_1 2L_2 \r\ne\r\n", 1, true},
        {"P1_test N1 W0 MAX72", 1, false},  // no levels line: none counted
        {"end_test", 0, true},
    };
    for (const Case& c : cases) {
        auto content = parse_test_file(c.text);
        ASSERT_TRUE(content) << c.text << ": " << why(content);
        EXPECT_EQ(content->records.size(), c.records) << c.text;
        EXPECT_EQ(content->imported, c.imported) << c.text;
    }
}

TEST(TestFile, AfterEightyRecordsTheNextLineEndsThem) {
    std::string text;
    // Keys 1 to 80 come first and then key 1 again, so the 81st header is the line after eighty
    // records.
    for (int i = 0; i < 81; ++i)
        text.append("P")
            .append(std::to_string(i % 80 + 1))
            .append("_test Nk W2 MAX72\r\n1H_1 2L_2 \r\n");
    auto content = parse_test_file(text + "end_test\r\n");
    ASSERT_TRUE(content) << why(content);
    EXPECT_EQ(content->records.size(), 80u);
    EXPECT_FALSE(content->imported);  // the 81st "P" line ended them
}

TEST(TestFile, ARecordThatCannotBeReadRefusesTheFileNamingItsLine) {
    struct Case {
        std::string bad_header;
        std::string bad_levels;
        const char* english;
    };
    const std::string good = "1H_9000 2L_4500 ";
    const Case cases[] = {
        {"P0_test N1 W2 MAX72", good, "Test file line 3 cannot be read: the key number"},
        {"P81_test N1 W2 MAX72", good, "Test file line 3 cannot be read: the key number"},
        {"Px_test N1 W2 MAX72", good, "Test file line 3 cannot be read: the key number"},
        {"P1 N1 W2 MAX72", good, "Test file line 3 cannot be read: the key number"},
        {"P1_test N1 W2", good, "Test file line 3 cannot be read: the record header"},
        {"P1_test 1 W2 MAX72", good, "Test file line 3 cannot be read: the record header"},
        {"P1_test N1 W2x MAX72", good, "Test file line 3 cannot be read: the level count"},
        {"P1_test N1 W302 MAX72", good, "Test file line 3 cannot be read: the level count"},
        {"P1_test N1 W-2 MAX72", good, "Test file line 3 cannot be read: the level count"},
        {"P1_test N1 W2 MAX", good, "Test file line 3 cannot be read: the level limit"},
        {"P1_test N1 W2 MAX7x", good, "Test file line 3 cannot be read: the level limit"},
        {"P1_test N1 W2 MAX72", "1H_9000 2L_45x00 ", "Test file line 4 cannot be read: a level"},
        {"P1_test N1 W2 MAX72", "1H_ 2L_4500 ", "Test file line 4 cannot be read: a level"},
        {"P1_test N1 W2 MAX72", "1H_9,5 2L_4500 ", "Test file line 4 cannot be read: a level"},
        {"P1_test N1 W2 MAX72", "garbage", "Test file line 4 cannot be read: a level"},
        // Every level a record counts must be on its line.
        {"P1_test N1 W3 MAX72", good, "Test file line 4 cannot be read: the levels line holds"},
        {"P1_test N1 W2 MAX72", "", "Test file line 4 cannot be read: the levels line holds"},
        {"P1_test N1 W2 MAX72", "   ", "Test file line 4 cannot be read: the levels line holds"},
    };
    for (const Case& c : cases) {
        TesterState state;
        teach(state.table, 30, {1, 2}, 9, "kept");
        state.table.key(30).colour = PanelColour::Red;
        state.table.selected_key = 30;
        // A copy of the state before opening, to check that the refusal changed nothing.
        const TesterState before = state;
        TesterMode mode = TesterMode::Learn;
        const std::string text = "P2_test Nfine W2 MAX72\r\n" + good + "\r\n" + c.bad_header +
                                 "\r\n" + c.bad_levels + "\r\nend_test\r\n";
        auto result = open_test_file(state, mode, text, Language::English);
        ASSERT_FALSE(result) << c.bad_header << " / " << c.bad_levels;
        // rfind from position 0 tests only that the message starts with the expected text; the
        // rest of each message is not checked here.
        EXPECT_EQ(result.error().rfind(c.english, 0), 0u) << result.error();
        EXPECT_EQ(mode, TesterMode::Learn);
        expect_same_keys(before.table, state.table);
        EXPECT_EQ(state.table.key(30).colour, PanelColour::Red);
        // Key 2's good record is not applied either, so a refusal is all or nothing.
        EXPECT_EQ(state.table.key(2).key_learned, 0);
    }
    auto chinese = parse_test_file("P99_test N1 W2 MAX72\r\n\r\nend_test");
    ASSERT_FALSE(chinese);
    EXPECT_EQ(describe(chinese.failure(), Language::Chinese),
              "测试文件第1行无法读取: 键号不是1到80的整数,文件未打开.");
    auto missing = parse_test_file("P9_test N1 W2 MAX72\r\n1H_1 \r\nend_test");
    ASSERT_FALSE(missing);
    EXPECT_EQ(describe(missing.failure(), Language::English),
              "Test file line 2 cannot be read: the levels line holds fewer values than the level "
              "count. The file was not opened.");
    EXPECT_EQ(describe(missing.failure(), Language::Chinese),
              "测试文件第2行无法读取: 电平值少于记录头的电平数量,文件未打开.");
}

// What holds no record and no end line is no test file: opening it leaves
// the table, its colours and the mode as they were.
TEST(TestFile, AFileWithNoRecordAndNoEndLineIsRefused) {
    const char* const texts[] = {
        "",
        "\r\n\r\n",
        "save_1\r\n1H_9000 2L_4500 \r\nend_save\r\n",  // a waveform file
        "\x7F\x45\x4C\x46\x02\x01\x01\x00\xFF\xFE",    // random bytes
        "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n",
    };
    for (const char* text : texts) {
        TesterState state;
        teach(state.table, 12, {9000, 4500}, 72, "POWER");
        state.table.key(12).colour = PanelColour::Red;
        const TesterState before = state;
        TesterMode mode = TesterMode::Learn;
        // Opened without a language argument.
        auto opened = open_test_file(state, mode, text);
        ASSERT_FALSE(opened) << text;
        // These texts are refused with the NotATestFile fault rather than with the fault of a
        // single line.
        EXPECT_EQ(opened.failure().fault, TestFileFault::NotATestFile);
        EXPECT_EQ(mode, TesterMode::Learn);
        expect_same_keys(before.table, state.table);
        EXPECT_EQ(state.table.key(12).colour, PanelColour::Red);
    }
    EXPECT_EQ(test_file_refused(0, TestFileFault::NotATestFile, Language::English),
              "Not a test file (no key record, no end_test line). The file was not opened.");
    EXPECT_EQ(describe(TestFileError{TestFileFault::NotATestFile, 0}, Language::Chinese),
              "不是测试文件(没有键记录,也没有end_test行),文件未打开.");
}

// Opening a file after another leaves exactly what opening it alone gives:
// no level of the earlier table survives in a loaded key, and saving writes
// the second file's keys only.
TEST(TestFile, NothingOfTheTableOpenedBeforeSurvivesAnOpen) {
    const std::string first =
        "P5_test Nold W6 MAX72\r\n1H_1 2L_2 3H_3 4L_4 5H_5 6L_6 \r\nend_test\r\n";
    const std::string second = "P5_test Nnew W2 MAX72\r\n1H_9000 2L_4500 \r\nend_test\r\n";
    TesterState in_turn;
    TesterMode mode = TesterMode::Learn;
    ASSERT_TRUE(open_test_file(in_turn, mode, first));
    ASSERT_TRUE(open_test_file(in_turn, mode, second));
    TesterState alone;
    ASSERT_TRUE(open_test_file(alone, mode, second));
    // Key 5's whole level array, including the part past its count, must match. So values 3 to 6
    // from the first file are gone after the second open.
    EXPECT_EQ(in_turn.table.key(5).key_levels, alone.table.key(5).key_levels);
    // Saving gives back the second file byte for byte.
    EXPECT_EQ(test_file_text(in_turn.table), second);

    // A record counting more levels than its line holds is refused and
    // borrows nothing.
    TesterState refused;
    ASSERT_TRUE(open_test_file(refused, mode, first));
    const TesterState before = refused;
    auto truncated =
        open_test_file(refused, mode, "P5_test Nnew W6 MAX72\r\n1H_9 2L_8 \r\nend_test");
    ASSERT_FALSE(truncated);
    EXPECT_EQ(truncated.failure().fault, TestFileFault::MissingLevels);
    EXPECT_EQ(truncated.failure().line, 2);
    EXPECT_EQ(refused.table.key(5).key_levels, before.table.key(5).key_levels);
    // The table still saves as the first file, so the refused record left no trace.
    EXPECT_EQ(test_file_text(refused.table), first);
}

// A name that came in with a line break is saved on its one line.
TEST(TestFile, ANameIsSavedWithoutLineBreaks) {
    KeyTable table;
    teach(table, 3, {9000, 4500}, 72, "VOL\r\n+");
    // The CR LF inside the name is dropped to give "VOL+", the same result clean_key_name gives.
    EXPECT_EQ(test_file_text(table), "P3_test NVOL+ W2 MAX72\r\n1H_9000 2L_4500 \r\nend_test\r\n");
}

TEST(TestFile, AGbkFileReadsItsChineseNames) {
    // "P1_test N电源 W2 MAX72" with the name in GBK (电 = B5 E7, 源 = D4 B4).
    const std::string gbk =
        "P1_test N\xB5\xE7\xD4\xB4 W2 MAX72\r\n1H_9000 2L_4500 \r\nend_test\r\n";
    const auto path = std::filesystem::temp_directory_path() / "lumivex_gbk_test_file.txt";
    {
        // Binary mode keeps the bytes exactly as written on every system.
        std::ofstream out(path, std::ios::binary);
        out << gbk;
    }
    auto text = read_text_file(path);
    // The file is removed before the assertions, so a failing ASSERT leaves nothing behind in the
    // temporary folder.
    std::filesystem::remove(path);
    ASSERT_TRUE(text) << text.error();
    auto content = parse_test_file(*text);
    ASSERT_TRUE(content) << why(content);
    // The name is compared as UTF-8 text, so the file's GBK bytes come back converted.
    EXPECT_EQ(content->records.at(0).name, "电源");
    EXPECT_TRUE(content->imported);
}

TEST(TestFile, AFileWrittenWithAByteOrderMarkReadsItsRecords) {
    const auto path = std::filesystem::temp_directory_path() / "lumivex_bom_test_file.txt";
    {
        std::ofstream out(path, std::ios::binary);
        // The three byte-order-mark bytes come before the first record header.
        out << "\xEF\xBB\xBFP1_test N1 W2 MAX72\r\n1H_9000 2L_4500 \r\nend_test\r\n";
    }
    auto text = read_text_file(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(text) << text.error();
    auto content = parse_test_file(*text);
    ASSERT_TRUE(content) << why(content);
    ASSERT_EQ(content->records.size(), 1u);
    // Key 1 is found, so the mark did not stay attached to the "P" of the first header.
    EXPECT_EQ(content->records[0].key, 1);
}

}  // namespace
}  // namespace lumivex
