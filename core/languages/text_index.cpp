#include "core/languages/text_index.h"

#include "core/decoding/code_decoder.h"
#include "core/formats/signal.h"
#include "core/formats/waveform_file.h"
#include "core/languages/language_table.h"
#include "core/languages/text_catalogue.h"
#include "core/protocols/generate_texts.h"
#include "core/records/line_settings.h"
#include "core/records/line_texts.h"
#include "core/records/record.h"
#include "core/tester/tester_texts.h"
#include "core/text/settings_file.h"
#include "core/text/text_file.h"
#include "core/words/aircon_texts.h"
#include "core/words/analysis_texts.h"
#include "core/words/captions.h"
#include "core/words/signal_texts.h"
#include "core/words/source_texts.h"

namespace lumivex {

namespace {

using AddWordings = void (*)(std::vector<Wording>&);

// Each area's texts, from the bottom of the core up; an area lists its own
// next to the code that uses them.
constexpr AddWordings kAreas[] = {
    add_text_file_wordings, add_settings_file_wordings, add_main_wordings,
    add_signal_wordings,    add_analysis_wordings,      add_format_error_wordings,
    add_wave_file_wordings, add_decoder_wordings,       add_tester_wordings,
    add_line_wordings,      add_record_wordings,        add_line_settings_wordings,
    add_about_wordings,     add_catalogue_wordings,     add_source_wordings,
    add_aircon_wordings,    add_generate_wordings,
};

std::vector<Wording> make_index() {
    std::vector<Wording> all;
    for (const AddWordings add : kAreas)
        add(all);
    // A text named twice (a caption that is also a message) is listed once.
    std::vector<Wording> unique;
    for (const Wording& w : all) {
        bool seen = false;
        for (const Wording& u : unique)
            seen = seen || u.key == w.key;
        if (!seen)
            unique.push_back(w);
    }
    return unique;
}

}  // namespace

std::span<const Wording> indexed_wordings() {
    static const std::vector<Wording> index = make_index();
    return index;
}

}  // namespace lumivex
