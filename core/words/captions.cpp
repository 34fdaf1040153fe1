/*
 * Holds the two menu bars as one table of rows, plus the four channel label Wordings. Each row
 * pairs the Chinese bar's item with the English bar's item and the command both run. Menu keys for
 * language files are built from a row's English object name. add_main_wordings turns each row into
 * a Wording and must keep that key's string alive, since Wording only holds views.
 */
#include "core/words/captions.h"

#include <deque>

namespace lumivex {

namespace {

// Row order is the order of both bars. A top_level row opens a menu, and the rows after it, up to
// the next top_level row, are its items.
constexpr MenuRow kMenuRows[] = {
    {true, "N1", "文件", "MenuItem1", "File ", MenuCommand::None},
    {false, "N2", "打开", "MenuItem2", "Open", MenuCommand::Open},
    {false, "N3", "保存", "MenuItem3", "Save", MenuCommand::Save},
    {false, "N4", "退出", "MenuItem4", "Exit", MenuCommand::Exit},
    {true, "N5", "显示通道", "MenuItem5", "Channel ", MenuCommand::None},
    {false, "N11", "选择通道 1", "MenuItem6", "Channel 1", MenuCommand::Channel1},
    {false, "N21", "选择通道 2", "MenuItem7", "Channel 2", MenuCommand::Channel2},
    {false, "N31", "选择通道 3", "MenuItem8", "Channel 3", MenuCommand::Channel3},
    {false, "N41", "选择通道 4", "MenuItem9", "Channel 4", MenuCommand::Channel4},
    {true, "N15", "功能", "MenuItem10", "Function ", MenuCommand::None},
    {false, "N16", "清除波形", "MenuItem11", "Clear wave", MenuCommand::ClearWave},
    {false, "N9", "遥控器量产测试", "MenuItem12", "IR tester for factory", MenuCommand::Tester},
    {true, "N6", "视图", "MenuItem13", "View ", MenuCommand::None},
    {false, "N1001", "100%", "MenuItem14", "100%", MenuCommand::Zoom100},
    {false, "N501", "50%", "MenuItem15", "50%", MenuCommand::Zoom50},
    {false, "N251", "20%", "MenuItem16", "20%", MenuCommand::Zoom20},
    {false, "N101", "10%", "MenuItem17", "10%", MenuCommand::Zoom10},
    {false, "N51", "5%", "MenuItem18", "5%", MenuCommand::Zoom5},
    {false, "N22", "2%", "MenuItem19", "2%", MenuCommand::Zoom2},
    {false, "N12", "1%", "MenuItem20", "1%", MenuCommand::Zoom1},
    {true, "N7", "语言", "MenuItem21", "Language ", MenuCommand::None},
    {false, "N8", "中文", "MenuItem22", "Chinese", MenuCommand::Chinese},
    {false, "English1", "English", "MenuItem23", "English", MenuCommand::English},
    {true, "N10", "帮助", "MenuItem24", "Help", MenuCommand::None},
    {false, "N13", "关于", "MenuItem25", "About", MenuCommand::About},
};

constexpr std::array<Wording, 4> kChannelLabels{{
    {"main.channel_label_1", "显示通道 1", "select channel 1"},
    {"main.channel_label_2", "显示通道 2", "select channel 2"},
    {"main.channel_label_3", "显示通道 3", "select channel 3"},
    {"main.channel_label_4", "显示通道 4", "select channel 4"},
}};

}  // namespace

std::span<const MenuRow> menu_rows() {
    return kMenuRows;
}

std::string menu_text_key(const MenuRow& row) {
    return "menu." + std::string(row.en_name);
}

// A channel outside 1..4, such as 0 or 5, falls back to channel 1's label.
Wording channel_label(int channel) {
    if (channel < 1 || channel > 4)
        channel = 1;
    return kChannelLabels[static_cast<std::size_t>(channel - 1)];
}

std::string_view translate_channel_label(std::string_view label, Language to) {
    // The label is matched only against the other language's texts. A label already in `to`, or
    // any other text, is returned as it is.
    const Language from = to == Language::English ? Language::Chinese : Language::English;
    for (const Wording& w : kChannelLabels) {
        if (label == w.in(from))
            return w.in(to);
    }
    return label;
}

void add_main_wordings(std::vector<Wording>& into) {
    for (const Wording* w :
         {&kMainCaption, &kAddedLanguagesMenu, &kLanguageFilesRefused, &kCoefficientCaption,
          &kWaveDataError, &kCoefficientNotWhole, &kReadoutChannelPrefix, &kReadoutChannelSuffix})
        into.push_back(*w);
    // The items of the fixed English menu bar, by their object names.
    static std::deque<std::string> menu_keys;
    // The deque keeps each key string at its address as more are pushed, so the Wording views into
    // it stay valid. Being static, it outlives the call, and each further call appends a fresh
    // copy of every key.
    for (const MenuRow& row : menu_rows()) {
        menu_keys.push_back(menu_text_key(row));
        into.emplace_back(menu_keys.back(), row.zh_caption, row.en_caption);
    }
    into.insert(into.end(), kChannelLabels.begin(), kChannelLabels.end());
}

}  // namespace lumivex
