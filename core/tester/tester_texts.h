// Texts of the production tester in both languages: the messages of its
// status line and mode title, the report lines and the key views. Texts are
// UTF-8 and are what the window shows and writes, character for character: a
// trailing blank is part of its text.
#pragma once

#include <vector>

#include <string>
#include <string_view>

#include "core/tester/test_file.h"
#include "core/text/words.h"

namespace lumivex {

// --- the window's captions. The language switch sets these in both
// languages; the window is created with the Chinese ones, except where a
// caption is created with a text of its own (below).
struct TesterCaptions {
    Wording window_title;
    Wording mode_title;  // learn mode; a switch always shows the learn-mode texts
    Wording status_line;
    Wording open_button;
    Wording save_button;
    Wording learn_button;
    Wording test_button;
    Wording clear_key_button;
    Wording settings_group;
    Wording stored_data_heading;
    Wording pass_range_caption;
    Wording key_name_caption;
    Wording sound_check;
    Wording level_limit_caption;
};
extern const TesterCaptions kTesterCaptions;

// Texts the window is created with that no switch sets.
inline constexpr std::string_view kTesterTitleAtCreation = "遥控器量产测试仪--2012";
inline constexpr std::string_view kModeTitleAtCreation = "遥控器学习模式 ";
inline constexpr std::string_view kReportHeading = "测试报告:    ";
inline constexpr std::string_view kKeyNameAtCreation = "1";
inline constexpr std::string_view kLevelLimitAtCreation = "72";
inline constexpr std::string_view kPassRangeDefault = "20%";

// --- test file dialogs (their filters and extension: captions.h)
inline constexpr std::string_view kTestFileDefaultName = "测试码";

// --- mode titles and prompts
inline constexpr Wording kLearnModeTitle{"tester.learn_mode_title", "遥控器学习模式",
                                         "Infrared remote controller learn mode"};
inline constexpr Wording kTestModeTitle{"tester.test_mode_title", "遥控器测试模式",
                                        "Infrared remote controller test mode"};
inline constexpr Wording kLearnModePrompt{
    "tester.learn_mode_prompt", "请用鼠标左键选择要学习的键,或打开已保存的文件.",
    "Please use the left mouse button to choose to learn the keys, or open the saved test "
    "file."};
inline constexpr Wording kTestModePrompt{"tester.test_mode_prompt", "请按手中的遥控器按键进行测试",
                                         "Please press the hand button remote control test ."};
inline constexpr Wording kFlashingHint{
    "tester.flashing_hint", "键闪烁时,可以设置:限制检测电平数量,键名称和清除该键数据.",
    "When the key is flashing,Can choose the limit test level number,Key name,or Clear the key "
    "data."};

// --- messages after the key name: name + suffix
inline constexpr Wording kKeyLearnedSuffix{
    "tester.key_learned_suffix", "键已完成学习,可选择其它键或进入测试模式",
    "Keys has finished learning, can choose other keys or enter the test mode"};
inline constexpr Wording kKeyClearedSuffix{"tester.key_cleared_suffix", "键数据已被清除",
                                           "Key data has been cleared "};

// --- test file messages
inline constexpr Wording kTestFileSaved{"tester.test_file_saved", "遥控器测试数据已保存",
                                        "Remote control test data has been saved."};
inline constexpr Wording kTestFileImported{"tester.test_file_imported", "遥控器测试数据已导入",
                                           "Remote control test data has been imported."};

// --- bits view of a key (the hex header is the main window's)
inline constexpr Wording kKeyBitHeader{"tester.key_bit_header", "二进制: (头码)+",
                                       "channel 1:(Lead code)+ "};

// Report line of a passing key: "3:  VOL+键PASS " / "3:  key VOL+ passed ".
std::string pass_report_line(int report_number, std::string_view key_name, Language language);
// Report line of a capture that matches no key: "4:  无 " / "4:  None ".
std::string none_report_line(int report_number, Language language);

// First line of a key's level list:
// "序号:7 键名:VOL+ 电平数量:68" / "number:7  key name:VOL+  Level number:68".
std::string key_data_header(int key, std::string_view key_name, int level_count, Language language);

// The pass range cannot be read as a tolerance; the capture is not judged.
std::string pass_range_unreadable(std::string_view range_text, Language language);

// The test file could not be read or written at all.
std::string test_file_unreadable(std::string_view reason, Language language);
std::string test_file_not_saved(std::string_view reason, Language language);

// A file with no key record and no end line: nothing is loaded.
inline constexpr Wording kNotATestFile{
    "tester.not_a_test_file", "不是测试文件(没有键记录,也没有end_test行),文件未打开.",
    "Not a test file (no key record, no end_test line). The file was not opened."};

// Why a test file was refused: "Test file line 4 cannot be read: ... The file
// was not opened." in the given language.
std::string describe(const TestFileError& error, Language language);
// The same for a record's line and fault (the tester window's call).
std::string test_file_refused(int line_number, TestFileFault fault, Language language);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_tester_wordings(std::vector<Wording>& into);

}  // namespace lumivex
