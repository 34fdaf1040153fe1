/*
 * Checks the fixed words of the interface. These are the coefficient message, the caption table
 * keyed by window and control, the numbering of Form2's feature lines, and the translation of the
 * channel selection label.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/languages/language_table.h"
#include "core/words/captions.h"

namespace lumivex {
namespace {

// No range is checked, so the message claims none.
TEST(Captions, TheCoefficientMessageSaysOnlyNotAWholeNumber) {
    EXPECT_EQ(kCoefficientNotWhole.en, "The proportional coefficient is not a whole number");
    EXPECT_EQ(kCoefficientNotWhole.zh, "区分编码比例系数不是整数");
}

// Keys join window and control with a dot; a repeated key, or a row missing either language,
// fails.
TEST(LanguageTable, ThirtyEightDistinctRowsWithBothTexts) {
    const auto rows = language_rows();
    EXPECT_EQ(rows.size(), 38u);
    std::set<std::string> keys;
    for (const CaptionRow& row : rows) {
        const std::string key = std::string(row.window) + "." + std::string(row.control);
        EXPECT_TRUE(keys.insert(key).second) << "twice: " << key;
        EXPECT_FALSE(row.text.zh.empty()) << key;
        EXPECT_FALSE(row.text.en.empty()) << key;
    }
}

// Each label must match a Form2 row whose English starts with "n." and whose Chinese starts with n
// and then the enumeration comma, which takes three bytes in UTF-8, hence the length 3.
TEST(LanguageTable, FeatureLinesAreNumberedOneToEighteenInLabelOrder) {
    const auto labels = about_feature_labels();
    ASSERT_EQ(labels.size(), 18u);
    int number = 0;
    for (std::string_view label : labels) {
        ++number;
        const CaptionRow* found = nullptr;
        for (const CaptionRow& row : language_rows()) {
            if (row.window == "Form2" && row.control == label)
                found = &row;
        }
        ASSERT_NE(found, nullptr) << label;
        const std::string prefix = std::to_string(number);
        EXPECT_EQ(found->text.en.substr(0, prefix.size() + 1), prefix + ".") << label;
        EXPECT_EQ(found->text.zh.substr(0, prefix.size()), prefix) << label;
        EXPECT_EQ(found->text.zh.substr(prefix.size(), 3), "、") << label;
    }
}

// Only the channel selection caption is translated, keeping its number; any other text, in either
// language, comes back unchanged.
TEST(ChannelLabel, TranslatesOnlyItsOwnFourTexts) {
    EXPECT_EQ(translate_channel_label("显示通道 3", Language::English), "select channel 3");
    EXPECT_EQ(translate_channel_label("select channel 4", Language::Chinese), "显示通道 4");
    EXPECT_EQ(translate_channel_label("select channel 4", Language::English), "select channel 4");
    EXPECT_EQ(translate_channel_label("波形数据格式不正常", Language::English),
              "波形数据格式不正常");
    EXPECT_EQ(translate_channel_label("Wave data is error!", Language::Chinese),
              "Wave data is error!");
}

}  // namespace
}  // namespace lumivex
