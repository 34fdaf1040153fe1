/*
 * Defines the About window's words as wordings, each with a key, a Chinese text and an English
 * text. It also builds the rows that tie each caption a language switch sets to its window and
 * control object names. make_rows combines the tester captions, the main window captions and the
 * About captions, and adds one row per feature line using kFeatureLabels at the same index.
 * language_rows builds that list once and returns views of it, and add_about_wordings passes the
 * same About texts to the index of every text.
 */
#include "core/languages/language_table.h"

#include "core/tester/tester_texts.h"
#include "core/words/captions.h"

namespace lumivex {

// Designated initializers in declaration order; each Wording holds a key, then the Chinese text,
// then the English text.
const AboutCaptions kAboutCaptions{
    .window_title = {"about.window_title", "关于本产品", "About"},
    .product_name = {"about.product_name", "Lumivex", "Lumivex"},
    .features_heading = {"about.features_heading", "产品功能特点:", "Features:"},
    .product_paragraph =
        {"about.product_paragraph",
         "Lumivex 是面向研发工程师和生产线的红外遥控器分析仪。它通过小巧的 USB "
         "采集盒采集遥控器发出的信号,显示波形,测量每个电平的时间并解码;"
         "量产测试仪按已学习的参考遥控器逐"
         "键检测生产线上的遥控器。",
         "Lumivex is an infrared remote-control analyser for product engineers and production "
         "lines. It captures the signal of a remote through a small USB box, draws its waveform, "
         "measures every level and decodes the code; its production tester checks remotes key by "
         "key against a learned reference remote."},
    .feature_lines = {{
        {"about.feature_1", "1、通过 USB 采集盒采集红外遥控信号,无需安装驱动。",
         "1. Captures infrared remote signals through the USB capture box; no driver needed."},
        {"about.feature_2", "2、测量每个高、低电平的时间,精确到 0.1 微秒。",
         "2. Measures every high and low level to 0.1 microsecond."},
        {"about.feature_3", "3、最多同时保存四个通道的波形。",
         "3. Keeps up to four captures side by side as channels 1 to 4."},
        {"about.feature_4", "4、以方波显示波形,带网格和时间刻度。",
         "4. Draws each capture as a square wave with a grid and a time scale."},
        {"about.feature_5", "5、七级缩放,每格 1 毫秒到 100 毫秒。",
         "5. Seven zoom steps, from 1 ms to 100 ms per scale division."},
        {"about.feature_6", "6、可左右滚动浏览长达 12.5 秒的波形。",
         "6. Scrolls sideways through up to 12.5 seconds of signal."},
        {"about.feature_7", "7、鼠标停留处显示电平的序号和时间。",
         "7. Shows the number and duration of the level under the mouse pointer."},
        {"about.feature_8", "8、把波形解码为头码、二进制位和 16 进制字节。",
         "8. Decodes each capture into lead code, bits and hexadecimal bytes."},
        {"about.feature_9", "9、区分编码的比例系数可以调整。",
         "9. The coefficient that tells 0 and 1 bits apart can be adjusted."},
        {"about.feature_10", "10、波形可保存为文本文件并重新打开。",
         "10. Saves captures to text files and opens them again."},
        {"about.feature_11", "11、量产测试仪可学习参考遥控器的 80 个键。",
         "11. The production tester learns up to 80 keys of a reference remote."},
        {"about.feature_12", "12、可为每个键命名并限制比较的电平数量。",
         "12. Each key gets a name and a limit on the levels compared."},
        {"about.feature_13", "13、按 1% 到 50% 的通过范围,把每次采集与所有已学习的键比较。",
         "13. Judges every capture against all learned keys within 1% to 50%."},
        {"about.feature_14", "14、测试报告带序号,列出通过的键和无匹配的结果。",
         "14. A numbered test report lists passed keys and captures that match none."},
        {"about.feature_15", "15、每个通过的键可以发出提示音。",
         "15. An optional tone sounds for every passing key."},
        {"about.feature_16", "16、学习的键表可保存为测试文件并重新打开。",
         "16. Saves the learned keys to a test file and opens it again."},
        {"about.feature_17", "17、界面可随时在简体中文和英文之间切换。",
         "17. The interface switches between simplified Chinese and English at any time."},
        {"about.feature_18", "18、记住语言、通过范围、声音开关和比例系数。",
         "18. Remembers the language, pass range, sound switch and coefficient."},
    }},
};

namespace {

// Entry i names the label that shows feature line i + 1. The labels are not numbered in feature
// order, so this list is the only mapping between the two. It has as many entries as
// feature_lines, and make_rows indexes both together.
constexpr std::string_view kFeatureLabels[] = {
    "Label13", "Label23", "Label15", "Label16", "Label17", "Label18",
    "Label19", "Label20", "Label21", "Label22", "Label24", "Label14",
    "Label25", "Label26", "Label27", "Label28", "Label29", "Label30",
};

std::vector<CaptionRow> make_rows() {
    const TesterCaptions& t = kTesterCaptions;
    const AboutCaptions& a = kAboutCaptions;
    // Rows with an empty control name the window's own caption.
    std::vector<CaptionRow> rows = {
        {"Form1", "Label7", t.mode_title},
        {"Form1", "Label3", t.status_line},
        {"Form1", "Button1", t.open_button},
        {"Form1", "Button2", t.save_button},
        {"Form1", "Button3", t.learn_button},
        {"Form1", "Button4", t.test_button},
        {"Form1", "Button5", t.clear_key_button},
        {"Form1", "GroupBox3", t.settings_group},
        {"Form1", "Label5", t.stored_data_heading},
        {"Form1", "Label1", t.pass_range_caption},
        {"Form1", "Label2", t.key_name_caption},
        {"Form1", "CheckBox1", t.sound_check},
        {"Form1", "Label111", t.level_limit_caption},
        {"Form1", "", t.window_title},
        {"mainForm", "", kMainCaption},
        {"Form2", "", a.window_title},
        {"Form2", "Label1", a.product_name},
        {"Form2", "Label12", a.features_heading},
        {"mainForm", "Label3", kCoefficientCaption},
        {"Form2", "Label9", a.product_paragraph},
    };
    // i stays below 18, the size of both feature_lines and kFeatureLabels.
    for (std::size_t i = 0; i < a.feature_lines.size(); ++i)
        rows.push_back({"Form2", kFeatureLabels[i], a.feature_lines[i]});
    return rows;
}

}  // namespace

std::span<const CaptionRow> language_rows() {
    // A function-local static is built on the first call only, with the thread-safe initialisation
    // the language gives it; the returned span views it for the rest of the program.
    static const std::vector<CaptionRow> rows = make_rows();
    return rows;
}

// The array converts to a span over all of its entries.
std::span<const std::string_view> about_feature_labels() {
    return kFeatureLabels;
}

// Four single wordings, then the 18 feature lines in line order.
void add_about_wordings(std::vector<Wording>& into) {
    const AboutCaptions& a = kAboutCaptions;
    for (const Wording* w :
         {&a.window_title, &a.product_name, &a.features_heading, &a.product_paragraph})
        into.push_back(*w);
    into.insert(into.end(), a.feature_lines.begin(), a.feature_lines.end());
}

}  // namespace lumivex
