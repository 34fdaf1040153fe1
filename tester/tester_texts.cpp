#include "tester/tester_texts.h"

namespace lumivex {

const TesterCaptions kTesterCaptions{
    .window_title = {kTesterTitleAtCreation, "Infrared remote controller tester--2012"},
    .mode_title = kLearnModeTitle,
    .status_line = kLearnModePrompt,
    .open_button = {"打开测试文件   ", "Open test file"},
    .save_button = {"保存测试文件   ", "Save test file"},
    .learn_button = {"学习模式  ", "Learn Mode"},
    .test_button = {"测试模式  ", "Test Mode"},
    .clear_key_button = {"清除键 ", "Clear key"},
    .settings_group = {" 设置 ", " Settings "},
    .stored_data_heading = {"存储的遥控器数据:", "The remote data storage:"},
    .pass_range_caption = {"测试通过范围:", "Test pass range:"},
    .key_name_caption = {"设置键名: ", "Set key name:"},
    .sound_check = {"声音提示", "Sound"},
    .level_limit_caption = {"限制测试电平数量:", "Limit test level number:"},
};

std::string pass_report_line(int report_number, std::string_view key_name, Language language) {
    std::string line = std::to_string(report_number);
    if (language == Language::English)
        line.append(":  key ").append(key_name).append(" passed ");
    else
        line.append(":  ").append(key_name).append("键PASS ");
    return line;
}

std::string none_report_line(int report_number, Language language) {
    return std::to_string(report_number) + (language == Language::English ? ":  None " : ":  无 ");
}

std::string key_data_header(int key, std::string_view key_name, int level_count,
                            Language language) {
    std::string line;
    if (language == Language::English) {
        line.append("number:").append(std::to_string(key)).append("  key name:");
        line.append(key_name).append("  Level number:").append(std::to_string(level_count));
    } else {
        line.append("序号:").append(std::to_string(key)).append(" 键名:");
        line.append(key_name).append(" 电平数量:").append(std::to_string(level_count));
    }
    return line;
}

std::string pass_range_unreadable(std::string_view range_text, Language language) {
    std::string text;
    if (language == Language::English) {
        text.append("The test pass range \"").append(range_text);
        text.append("\" is not a number followed by %; the key press was not judged.");
    } else {
        text.append("测试通过范围\"").append(range_text);
        text.append("\"不是数字加%,本次按键未判定.");
    }
    return text;
}

std::string test_file_unreadable(std::string_view reason, Language language) {
    std::string text(language == Language::English ? "The test file cannot be read: "
                                                   : "测试文件无法读取: ");
    return text.append(reason);
}

std::string test_file_not_saved(std::string_view reason, Language language) {
    std::string text(language == Language::English ? "The test file was not saved: "
                                                   : "测试文件未保存: ");
    return text.append(reason);
}

namespace {

Wording fault_wording(TestFileFault fault) {
    switch (fault) {
        case TestFileFault::KeyNumber:
            return {"键号不是1到80的整数", "the key number is not a whole number from 1 to 80"};
        case TestFileFault::Header:
            return {"记录头不是\"P键号_test N键名 W数量 MAX限制\"的格式",
                    "the record header is not \"P<key>_test N<name> W<count> MAX<limit>\""};
        case TestFileFault::LevelCount:
            return {"电平数量不是0到301的整数",
                    "the level count is not a whole number from 0 to 301"};
        case TestFileFault::LevelLimit:
            return {"限制测试电平数量不是整数", "the level limit is not a whole number"};
        case TestFileFault::LevelValue:
            return {"电平时间不是数字", "a level duration is not a number"};
        case TestFileFault::MissingLevels:
            return {"电平值少于记录头的电平数量",
                    "the levels line holds fewer values than the level count"};
        case TestFileFault::NotATestFile:
            break;
    }
    return {"", ""};
}

}  // namespace

std::string describe(const TestFileError& error, Language language) {
    if (error.fault == TestFileFault::NotATestFile) {
        return std::string(kNotATestFile.in(language));
    }
    const std::string why(fault_wording(error.fault).in(language));
    const int line_number = error.line;
    if (language == Language::English) {
        return "Test file line " + std::to_string(line_number) + " cannot be read: " + why +
               ". The file was not opened.";
    }
    return "测试文件第" + std::to_string(line_number) + "行无法读取: " + why + ",文件未打开.";
}

std::string test_file_refused(int line_number, TestFileFault fault, Language language) {
    return describe(TestFileError{fault, line_number}, language);
}

}  // namespace lumivex
