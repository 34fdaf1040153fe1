// The captions that a language switch sets in all three windows, each with
// its Chinese and English text. `window` is the window's object name
// ("mainForm", "Form1", "Form2"); `control` the control's designed name, or
// empty for the window's own caption.
#pragma once

#include <span>
#include <string_view>

#include "i18n/captions.h"

namespace lumivex {

struct CaptionRow {
    std::string_view window;
    std::string_view control;
    Wording text;
};

std::span<const CaptionRow> language_rows();

// The About window's feature labels, in the order of the lines 1 to 18.
std::span<const std::string_view> about_feature_labels();

}  // namespace lumivex
