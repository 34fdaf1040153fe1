// Fixed texts of the windows in both languages: the two menu bars of the main
// window, its caption and the channel label wordings. Texts are UTF-8 and are
// what the windows show, character for character: a trailing blank is part
// of its text.
#pragma once

#include <vector>

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/text/words.h"

namespace lumivex {

// Commands the menu items run. Both bars run the same command per row, except
// the language menu: "中文" of the Chinese bar runs nothing.
enum class MenuCommand {
    None,
    Open,
    Save,
    Exit,
    Channel1,
    Channel2,
    Channel3,
    Channel4,
    ClearWave,
    Tester,
    Zoom100,
    Zoom50,
    Zoom20,
    Zoom10,
    Zoom5,
    Zoom2,
    Zoom1,
    Chinese,
    English,
    About,
};

struct MenuRow {
    bool top_level;            // a menu of the bar, or an item of the menu above it
    std::string_view zh_name;  // item of MainMenu1
    std::string_view zh_caption;
    std::string_view en_name;  // item of MainMenu2
    std::string_view en_caption;
    MenuCommand command;
};

// Both menu bars, in order; each row is one item of each bar.
std::span<const MenuRow> menu_rows();
// The key of a row's English caption in language files: "menu.MenuItem2".
std::string menu_text_key(const MenuRow& row);

inline constexpr std::string_view kApplicationTitle = "Lumivex";
// The main window's caption when it is created, before the language is applied.
inline constexpr std::string_view kMainCaptionAtCreation = "Lumivex--2012企业版 ";
inline constexpr Wording kMainCaption{"main.caption", "Lumivex--2012企业版", "Lumivex--2012"};
// The menu of added languages, after the fixed menus (one item per language file).
inline constexpr Wording kAddedLanguagesMenu{"main.added_languages_menu", "更多语言",
                                             "More languages"};
// Told once at start when language files could not be used, before one line
// per file and its reason.
inline constexpr Wording kLanguageFilesRefused{
    "main.language_files_refused", "以下语言文件无法使用:", "These language files cannot be used:"};
inline constexpr Wording kCoefficientCaption{
    "main.coefficient_caption", "区分编码比例系数(1-60整数,一般设置20左右)",
    "Distinguished Encoding proportional coefficient (1-60 integer,The general value of about "
    "20)"};

// ---- view/ and storage/: texts of the waveform view and the waveform file
// The channel label's message for a waveform file it cannot use.
inline constexpr Wording kWaveDataError{"main.wave_data_error", "波形数据格式不正常",
                                        "Wave data is error!"};
// Memo1's line instead of the decoded lines when Edit1 holds no whole number.
inline constexpr Wording kCoefficientNotWhole{"main.coefficient_not_whole",
                                              "区分编码比例系数不是整数",
                                              "The proportional coefficient is not a whole number"};
// First line of the mouse readout: prefix, channel number, suffix.
inline constexpr Wording kReadoutChannelPrefix{"main.readout_channel_prefix", "第 ", "channel "};
inline constexpr Wording kReadoutChannelSuffix{"main.readout_channel_suffix", " 通道", ""};

// File dialogs of the waveform file (main window) and the test file (tester).
inline constexpr std::string_view kTextFileDefaultExt = "*.txt";
inline constexpr std::string_view kTextFileOpenFilter = "文本文件(*.txt)|*.txt";
inline constexpr std::string_view kTextFileSaveFilter =
    "文本文件(.txt)|*.txt|Word文档|*.doc|所有文件|*.*";
inline constexpr std::string_view kWaveformFileFilter = kTextFileSaveFilter;
inline constexpr std::string_view kWaveformFileDefaultName = "波形";

// Channel label: which channel the next capture fills (channel 1..4).
Wording channel_label(int channel);

// The channel label turned into `to`: the same channel's wording when the
// label shows one of the other language's four texts, else the text unchanged.
std::string_view translate_channel_label(std::string_view label, Language to);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_main_wordings(std::vector<Wording>& into);

}  // namespace lumivex
