/*
 * Keeps the state of the 80 keys and the few ways it changes: learning a capture, clearing one key
 * or all of them, recolouring the selected key, and the flash tick that copies the limit and name
 * boxes into a key and swaps its colour between grey and yellow. panel_rgb turns each colour into
 * the fixed RGB triple its panel is painted with.
 */
#include "core/tester/key_table.h"

#include "core/capture/level_line.h"
#include "core/text/text_file.h"

#include <algorithm>
#include <charconv>

namespace lumivex {

Rgb panel_rgb(PanelColour colour) {
    switch (colour) {
        case PanelColour::Grey:
            return {143, 143, 143};
        case PanelColour::Yellow:
            return {255, 255, 0};
        case PanelColour::SkyBlue:
            return {166, 202, 240};
        case PanelColour::LightBlue:
            return {163, 199, 248};
        case PanelColour::Red:
            return {255, 23, 23};
    }
    // Reached only for a value outside the enumerators; such a value is painted in the grey of an
    // unlearned key.
    return {143, 143, 143};
}

KeyTable::KeyTable() {
    // Captions at creation: the key numbers.
    for (int k = 1; k <= kKeyCount; ++k)
        key(k).name = std::to_string(k);
}

void clear_all_key(KeyTable& table) {
    for (Key& key : table.keys) {
        key.colour = PanelColour::Grey;
        key.key_learned = 0;
        key.key_level_count = 0;
        key.key_toggle = 0;
    }
}

void compare_color(KeyTable& table) {
    Key& key = table.selected();
    key.colour = key.key_learned == 1 ? PanelColour::LightBlue : PanelColour::Grey;
}

void learn_key(Key& key, std::span<const double> levels, int count) {
    // The count is clamped to 0..min(kMaxLevels, levels.size()), so copy_n never reads past the
    // capture or writes past key_levels; e.g. a count of 400 with a 68-value span stores 68.
    count = std::clamp(count, 0, std::min(kMaxLevels, static_cast<int>(levels.size())));
    key.colour = PanelColour::SkyBlue;
    key.key_learned = 1;
    key.key_level_count = count;
    std::copy_n(levels.begin(), count, key.key_levels.begin());
}

void clear_key(Key& key) {
    key.colour = PanelColour::Grey;
    key.key_learned = 0;
    key.key_level_count = 0;
}

std::string clean_key_name(std::string_view typed) {
    return without_control_characters(typed);
}

void flash_tick(Key& key, std::string_view limit_text, std::string_view name_text) {
    std::int32_t limit = 0;
    // A limit that does not parse leaves the previous one in place, while the name is replaced on
    // every tick.
    if (parse_whole_number(limit_text, limit))
        key.key_level_limit = limit;
    key.name = clean_key_name(name_text);
    // Every colour other than grey turns grey, so a sky blue or red key greys on its first tick
    // and turns yellow on the next.
    key.colour = key.colour == PanelColour::Grey ? PanelColour::Yellow : PanelColour::Grey;
}

bool limit_key_allowed(char32_t typed) {
    return (typed >= U'0' && typed <= U'9') || typed == 8;
}

}  // namespace lumivex
