// The About window's words, and every caption that a language switch sets in
// the three windows as one list of rows. Each window sets its own captions
// from its catalogue (main window: captions.h, tester: tester_texts.h, About:
// here); the rows name the same texts by window and control, for checking
// and documentation. `window` is the window's object name ("mainForm",
// "Form1", "Form2"); `control` the control's object name, or empty for the
// window's own caption.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "core/text/words.h"

namespace lumivex {

struct CaptionRow {
    std::string_view window;
    std::string_view control;
    Wording text;
};

std::span<const CaptionRow> language_rows();

struct AboutCaptions {
    Wording window_title;
    Wording product_name;
    Wording features_heading;
    Wording product_paragraph;
    std::array<Wording, 18> feature_lines;  // numbered 1 to 18
};
extern const AboutCaptions kAboutCaptions;

// The About window's feature labels, in the order of the lines 1 to 18.
std::span<const std::string_view> about_feature_labels();

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_about_wordings(std::vector<Wording>& into);

}  // namespace lumivex
