/*
 * Checks the tester's key table: a fresh KeyTable's defaults, the five panel colours, and how
 * learn_key, clear_key, clear_all_key, compare_color and flash_tick change a Key. Each test tells
 * the fields a step resets from the fields it keeps. The reset fields are the learned flag, the
 * level count, the colour and sometimes the toggle. The kept fields are the name, the limit and
 * the stored level values. Keys are reached through table.key(k) with k from 1 to kKeyCount. Name
 * cleaning and the limit box's key filter are checked beside them.
 */
#include "core/tester/key_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivex {
namespace {

TEST(KeyTable, StartsUnlearnedGreyWithDesignCaptionsAndKey80Selected) {
    const KeyTable table;
    // A fresh table starts with key 80 selected, not key 1.
    EXPECT_EQ(table.selected_key, 80);
    // Keys are numbered from 1, so the loop runs from 1 to kKeyCount inclusive, and each default
    // name is the decimal text of the key's number.
    for (int k = 1; k <= kKeyCount; ++k) {
        const Key& key = table.key(k);
        EXPECT_EQ(key.name, std::to_string(k));
        EXPECT_EQ(key.key_learned, 0);
        EXPECT_EQ(key.key_level_count, 0);
        EXPECT_EQ(key.key_level_limit, 0);
        EXPECT_EQ(key.colour, PanelColour::Grey);
    }
}

TEST(KeyTable, PanelColoursAreTheDesignedOnes) {
    // The RGB triples are exact, so any change to the shade of a panel colour fails here.
    EXPECT_EQ(panel_rgb(PanelColour::Grey), (Rgb{143, 143, 143}));
    EXPECT_EQ(panel_rgb(PanelColour::Yellow), (Rgb{255, 255, 0}));
    EXPECT_EQ(panel_rgb(PanelColour::SkyBlue), (Rgb{166, 202, 240}));
    EXPECT_EQ(panel_rgb(PanelColour::LightBlue), (Rgb{163, 199, 248}));
    EXPECT_EQ(panel_rgb(PanelColour::Red), (Rgb{255, 23, 23}));
}

TEST(KeyTable, ClearAllKeyKeepsNamesLevelsAndLimits) {
    KeyTable table;
    Key& key = table.key(12);
    // Learning two levels with a count of 2 gives a learned key whose stored values can still be
    // checked after the clear.
    learn_key(key, std::vector<double>{9000, 4500}, 2);
    key.name = "POWER";
    key.key_level_limit = 60;
    key.key_toggle = 1;
    key.colour = PanelColour::Red;
    // Unlike clear_key, clear_all_key also zeroes the toggle. The levels array is not wiped, so
    // key_levels[1] still reads 4500 while the count is 0.
    clear_all_key(table);
    EXPECT_EQ(key.key_learned, 0);
    EXPECT_EQ(key.key_level_count, 0);
    EXPECT_EQ(key.key_toggle, 0);
    EXPECT_EQ(key.colour, PanelColour::Grey);
    EXPECT_EQ(key.name, "POWER");
    EXPECT_EQ(key.key_level_limit, 60);
    EXPECT_EQ(key.key_levels[1], 4500);
}

TEST(KeyTable, CompareColorRecoloursOnlyTheSelectedKey) {
    KeyTable table;
    learn_key(table.key(5), std::vector<double>{1, 2}, 2);
    table.key(5).colour = PanelColour::Yellow;
    table.key(6).colour = PanelColour::Yellow;
    table.selected_key = 5;
    // With learned key 5 selected, compare_color turns it light blue and leaves key 6 yellow.
    compare_color(table);
    EXPECT_EQ(table.key(5).colour, PanelColour::LightBlue);
    EXPECT_EQ(table.key(6).colour, PanelColour::Yellow);
    table.selected_key = 6;
    // Selecting the unlearned key 6 turns it grey instead of light blue.
    compare_color(table);
    EXPECT_EQ(table.key(6).colour, PanelColour::Grey);
}

TEST(KeyTable, LearningCopiesTheCaptureAndKeepsLimitNameAndToggle) {
    Key key;
    key.key_level_limit = 68;
    key.name = "OK";
    key.key_toggle = 1;
    std::array<double, kMaxLevels> capture{};
    // Every capture slot holds 7, but only the first 4 are taken. key_levels[4] reads 0, so
    // positions past the count are not copied from the capture.
    capture.fill(7);
    learn_key(key, capture, 4);
    EXPECT_EQ(key.key_learned, 1);
    EXPECT_EQ(key.key_level_count, 4);
    EXPECT_EQ(key.colour, PanelColour::SkyBlue);
    EXPECT_EQ(key.key_level_limit, 68);
    EXPECT_EQ(key.name, "OK");
    EXPECT_EQ(key.key_toggle, 1);
    EXPECT_EQ(key.key_levels[3], 7);
    EXPECT_EQ(key.key_levels[4], 0);
}

TEST(KeyTable, ClearKeyKeepsLevelsLimitNameAndToggle) {
    Key key;
    learn_key(key, std::vector<double>{9000, 4500}, 2);
    key.key_level_limit = 30;
    key.key_toggle = 1;
    // Unlike clear_all_key, clear_key keeps the toggle at 1.
    clear_key(key);
    EXPECT_EQ(key.key_learned, 0);
    EXPECT_EQ(key.key_level_count, 0);
    EXPECT_EQ(key.colour, PanelColour::Grey);
    EXPECT_EQ(key.key_levels[0], 9000);
    EXPECT_EQ(key.key_level_limit, 30);
    EXPECT_EQ(key.key_toggle, 1);
}

TEST(FlashTick, NameAndLimitFromTheBoxesAndTheColourAlternates) {
    Key key;
    // The first text is the limit box and the second is the name box. The first tick on a grey key
    // turns it yellow, and the second turns it back to grey.
    flash_tick(key, "60", "VOL+");
    EXPECT_EQ(key.key_level_limit, 60);
    EXPECT_EQ(key.name, "VOL+");
    EXPECT_EQ(key.colour, PanelColour::Yellow);
    flash_tick(key, "61", "VOL+");
    EXPECT_EQ(key.colour, PanelColour::Grey);
    EXPECT_EQ(key.key_level_limit, 61);
    // A learned key (sky blue, light blue or red) goes grey at the first tick.
    for (PanelColour c : {PanelColour::SkyBlue, PanelColour::LightBlue, PanelColour::Red}) {
        key.colour = c;
        flash_tick(key, "61", "x");
        EXPECT_EQ(key.colour, PanelColour::Grey);
    }
}

// Line breaks and other control characters never reach a key's name.
TEST(FlashTick, ANameLosesItsLineBreaksAndControlCharacters) {
    struct Case {
        const char* typed;
        const char* name;
    };
    const Case cases[] = {
        {"VOL\r\n+", "VOL+"},
        {"\tPOWER\x1B\x7F", "POWER"},
        {"A\xC2\x85"
         "B\xC2\x9F",
         "AB"},                                              // NEL and another C1 control
        {"上\xE2\x80\xA8下\xE2\x80\xA9", "上下"},            // line and paragraph separators
        {"音量 W加 MAX", "音量 W加 MAX"},                    // blanks and letters stay
        {"\xC2\xA0x\xE2\x80\xA6", "\xC2\xA0x\xE2\x80\xA6"},  // no-break space, ellipsis
        {"\r\n", ""},
    };
    for (const Case& c : cases) {
        // clean_key_name and flash_tick must give the same name, so the name box goes through the
        // same cleaning. On failure, PrintToString shows the typed bytes escaped.
        EXPECT_EQ(clean_key_name(c.typed), c.name) << testing::PrintToString(c.typed);
        Key key;
        flash_tick(key, "72", c.typed);
        EXPECT_EQ(key.name, c.name);
    }
}

TEST(FlashTick, ALimitTextThatIsNoWholeNumberLeavesTheLimit) {
    // "99999999999" lies beyond the range of an int and " " holds no digit, so neither counts as a
    // whole number. The name is still taken from its box whatever the limit text holds.
    for (const char* text : {"", "abc", "7a", "1.5", "99999999999", " "}) {
        Key key;
        key.key_level_limit = 44;
        flash_tick(key, text, "n");
        EXPECT_EQ(key.key_level_limit, 44) << '"' << text << '"';
        EXPECT_EQ(key.name, "n");
    }
}

TEST(LimitBox, LetsOnlyDigitsAndBackspaceThrough) {
    for (char32_t c = U'0'; c <= U'9'; ++c)
        EXPECT_TRUE(limit_key_allowed(c));
    // 8 is the backspace code, the only non-digit let through.
    EXPECT_TRUE(limit_key_allowed(8));
    // The fullwidth zero is refused: only the ASCII digits 0 to 9 pass.
    for (char32_t c : {U'a', U'-', U'+', U'.', U' ', U'\r', U'\t', U'０', U'中'})
        EXPECT_FALSE(limit_key_allowed(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace lumivex
