// The tester's key table: 80 keys of a reference remote, each with one learned
// capture, a name, a limit on the levels compared and the colour of its panel.
// The window's panels only mirror the name and colour held here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/capture/channel_store.h"

namespace lumivex {

inline constexpr int kKeyCount = 80;

// --- panel colours of a key's state
enum class PanelColour {
    Grey,       // not learned; one phase of flashing
    Yellow,     // the other phase of flashing
    SkyBlue,    // just learned, loaded from a file, or a pass with the toggle off
    LightBlue,  // learned key recoloured when its flashing ends
    Red,        // a pass with the toggle on
};

struct Rgb {
    int red;
    int green;
    int blue;
    bool operator==(const Rgb&) const = default;
};

Rgb panel_rgb(PanelColour colour);

struct Key {
    std::array<double, kMaxLevels> key_levels{};
    std::int32_t key_level_count = 0;  // valid entries of key_levels (0..301)
    std::int32_t key_level_limit = 0;  // most levels compared in test mode
    std::uint8_t key_learned = 0;
    std::uint8_t key_toggle = 0;  // flipped by every pass
    std::string name;             // the caption of the key's panel
    PanelColour colour = PanelColour::Grey;

    std::span<const double> levels() const {
        return {key_levels.data(), static_cast<std::size_t>(key_level_count)};
    }
};

struct KeyTable {
    KeyTable();

    std::array<Key, kKeyCount> keys{};
    std::int32_t selected_key = kKeyCount;  // 1..80

    static bool is_key(int k) { return k >= 1 && k <= kKeyCount; }
    Key& key(int k) { return keys.at(static_cast<std::size_t>(k - 1)); }
    const Key& key(int k) const { return keys.at(static_cast<std::size_t>(k - 1)); }
    Key& selected() { return key(selected_key); }
};

// Every key grey, not learned, no levels, toggle off. Names, levels and
// limits stay.
void clear_all_key(KeyTable& table);

// Recolours the selected key only: light blue when learned, grey otherwise.
// Ends the flashing of that key.
void compare_color(KeyTable& table);

// The capture becomes key k's reference: learned, sky blue, its count and
// first `count` levels. The limit, name and toggle stay.
void learn_key(Key& key, std::span<const double> levels, int count);

// The clear-key command: grey, not learned, no levels. Levels, limit, name
// and toggle stay.
void clear_key(Key& key);

// A key name as it may be kept and saved: line breaks, tabs and every other
// control character (C0, DEL, C1 and the Unicode line and paragraph
// separators) removed, so that a pasted "VOL\r\n+" becomes "VOL+" and a
// name can never break its line of the test file.
std::string clean_key_name(std::string_view typed);

// One flash tick of the selected key: the limit from the limit box (kept as
// it was when that text is not a whole number), the name from the name box
// (cleaned, see clean_key_name), grey turns yellow and every other colour
// grey.
void flash_tick(Key& key, std::string_view limit_text, std::string_view name_text);

// The characters the level limit box lets through when typed: 0-9 and
// backspace (8).
bool limit_key_allowed(char32_t typed);

}  // namespace lumivex
