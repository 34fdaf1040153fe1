/*
 * Defines the tester's texts in both languages and the functions that fill their %1, %2 and %3
 * places: the report lines, the key data header, and the messages for an unreadable pass range and
 * for test files that cannot be read or saved or are refused. The reason for a refusal is looked
 * up by fault in a table of wordings. add_tester_wordings gathers the wordings declared here and
 * in the header into one list for the text index.
 */
#include "core/tester/tester_texts.h"

#include "core/text/words.h"

namespace lumivex {

// The window title's Chinese side is the title the window is created with, so switching to Chinese
// shows the same title, while mode title and status line reuse the learn-mode wordings.
const TesterCaptions kTesterCaptions{
    .window_title = {"tester.window_title", kTesterTitleAtCreation,
                     "Infrared remote controller tester--2012"},
    .mode_title = kLearnModeTitle,
    .status_line = kLearnModePrompt,
    .open_button = {"tester.open_button", "打开测试文件   ", "Open test file"},
    .save_button = {"tester.save_button", "保存测试文件   ", "Save test file"},
    .learn_button = {"tester.learn_button", "学习模式  ", "Learn Mode"},
    .test_button = {"tester.test_button", "测试模式  ", "Test Mode"},
    .clear_key_button = {"tester.clear_key_button", "清除键 ", "Clear key"},
    .settings_group = {"tester.settings_group", " 设置 ", " Settings "},
    .stored_data_heading = {"tester.stored_data_heading",
                            "存储的遥控器数据:", "The remote data storage:"},
    .pass_range_caption = {"tester.pass_range_caption", "测试通过范围:", "Test pass range:"},
    .key_name_caption = {"tester.key_name_caption", "设置键名: ", "Set key name:"},
    .sound_check = {"tester.sound_check", "声音提示", "Sound"},
    .level_limit_caption = {"tester.level_limit_caption",
                            "限制测试电平数量:", "Limit test level number:"},
};

namespace {

constexpr Wording kPassReportLine{"tester.pass_report_line", "%1:  %2键PASS ",
                                  "%1:  key %2 passed "};
constexpr Wording kNoneReportLine{"tester.none_report_line", "%1:  无 ", "%1:  None "};
constexpr Wording kKeyDataHeader{"tester.key_data_header", "序号:%1 键名:%2 电平数量:%3",
                                 "number:%1  key name:%2  Level number:%3"};
// %1 is the pass range exactly as typed; e.g. "20x" gives "The test pass range "20x" is not a
// number followed by %; the key press was not judged."
constexpr Wording kPassRangeUnreadable{
    "tester.pass_range_unreadable", "测试通过范围\"%1\"不是数字加%,本次按键未判定.",
    "The test pass range \"%1\" is not a number followed by %; the key press was not judged."};
constexpr Wording kTestFileUnreadable{"tester.test_file_unreadable", "测试文件无法读取: %1",
                                      "The test file cannot be read: %1"};
constexpr Wording kTestFileNotSaved{"tester.test_file_not_saved", "测试文件未保存: %1",
                                    "The test file was not saved: %1"};
constexpr Wording kTestFileRefused{
    "tester.test_file_refused", "测试文件第%1行无法读取: %2,文件未打开.",
    "Test file line %1 cannot be read: %2. The file was not opened."};

// Pairs a fault with its reason, so describe finds the text by matching the fault, not by the
// enum's position.
struct FaultWording {
    TestFileFault fault;
    Wording words;
};

// NotATestFile has no row, since describe answers it with a whole message of its own before any
// lookup.
constexpr FaultWording kFaultWords[] = {
    {TestFileFault::KeyNumber,
     {"tester.fault_key_number", "键号不是1到80的整数",
      "the key number is not a whole number from 1 to 80"}},
    {TestFileFault::Header,
     {"tester.fault_header", "记录头不是\"P键号_test N键名 W数量 MAX限制\"的格式",
      "the record header is not \"P<key>_test N<name> W<count> MAX<limit>\""}},
    {TestFileFault::LevelCount,
     {"tester.fault_level_count", "电平数量不是0到301的整数",
      "the level count is not a whole number from 0 to 301"}},
    {TestFileFault::LevelLimit,
     {"tester.fault_level_limit", "限制测试电平数量不是整数",
      "the level limit is not a whole number"}},
    {TestFileFault::LevelValue,
     {"tester.fault_level_value", "电平时间不是数字", "a level duration is not a number"}},
    {TestFileFault::MissingLevels,
     {"tester.fault_missing_levels", "电平值少于记录头的电平数量",
      "the levels line holds fewer values than the level count"}},
};

}  // namespace

std::string pass_report_line(int report_number, std::string_view key_name, Language language) {
    // report_number goes to %1 and key_name to %2; e.g. 3 and "VOL+" give "3:  key VOL+ passed "
    // in English.
    return fill_in(kPassReportLine.in(language), {std::to_string(report_number), key_name});
}

std::string none_report_line(int report_number, Language language) {
    return fill_in(kNoneReportLine.in(language), {std::to_string(report_number)});
}

std::string key_data_header(int key, std::string_view key_name, int level_count,
                            Language language) {
    // The level count appears as passed in, without clamping.
    return fill_in(kKeyDataHeader.in(language),
                   {std::to_string(key), key_name, std::to_string(level_count)});
}

std::string pass_range_unreadable(std::string_view range_text, Language language) {
    return fill_in(kPassRangeUnreadable.in(language), {range_text});
}

std::string test_file_unreadable(std::string_view reason, Language language) {
    return fill_in(kTestFileUnreadable.in(language), {reason});
}

std::string test_file_not_saved(std::string_view reason, Language language) {
    return fill_in(kTestFileNotSaved.in(language), {reason});
}

std::string describe(const TestFileError& error, Language language) {
    // This fault names no line, so it gets its own text instead of the line-numbered refusal.
    if (error.fault == TestFileFault::NotATestFile)
        return std::string(kNotATestFile.in(language));
    std::string_view why;
    for (const FaultWording& row : kFaultWords) {
        if (row.fault == error.fault)
            why = row.words.in(language);
    }
    return fill_in(kTestFileRefused.in(language), {std::to_string(error.line), why});
}

std::string test_file_refused(int line_number, TestFileFault fault, Language language) {
    // Builds the error from its parts, so the window's message shares describe's wording.
    return describe(TestFileError{fault, line_number}, language);
}

// Appends copies of the wordings in four groups: the header's messages, the window captions, this
// file's message formats and the fault reasons; nothing is de-duplicated, so a second call adds
// them all again.
void add_tester_wordings(std::vector<Wording>& into) {
    // kNotATestFile is listed here because it has no fault row, so this is how its text reaches
    // the index.
    for (const Wording* w : {&kLearnModeTitle, &kTestModeTitle, &kLearnModePrompt, &kTestModePrompt,
                             &kFlashingHint, &kKeyLearnedSuffix, &kKeyClearedSuffix,
                             &kTestFileSaved, &kTestFileImported, &kKeyBitHeader, &kNotATestFile})
        into.push_back(*w);
    const TesterCaptions& t = kTesterCaptions;
    for (const Wording* w : {&t.window_title, &t.mode_title, &t.status_line, &t.open_button,
                             &t.save_button, &t.learn_button, &t.test_button, &t.clear_key_button,
                             &t.settings_group, &t.stored_data_heading, &t.pass_range_caption,
                             &t.key_name_caption, &t.sound_check, &t.level_limit_caption})
        into.push_back(*w);
    for (const Wording* w :
         {&kPassReportLine, &kNoneReportLine, &kKeyDataHeader, &kPassRangeUnreadable,
          &kTestFileUnreadable, &kTestFileNotSaved, &kTestFileRefused})
        into.push_back(*w);
    for (const FaultWording& row : kFaultWords)
        into.push_back(row.words);
}

}  // namespace lumivex
