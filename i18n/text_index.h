// Every text of the windows that a language file can give: the Wordings of
// the catalogue headers and those kept inside the sources that use them.
// Each area adds its own through the function declared here; the test of
// this list compares it with the keys written in the sources.
#pragma once

#include <span>
#include <vector>

#include "i18n/captions.h"

namespace lumivex {

std::span<const Wording> indexed_wordings();

// The texts an area keeps inside its source file.
void add_main_wordings(std::vector<Wording>& into);           // i18n/captions.cpp
void add_signal_wordings(std::vector<Wording>& into);         // i18n/signal_texts.cpp
void add_tester_wordings(std::vector<Wording>& into);         // tester/tester_texts.cpp
void add_line_wordings(std::vector<Wording>& into);           // tester/line_texts.cpp
void add_record_wordings(std::vector<Wording>& into);         // records/record.cpp
void add_line_settings_wordings(std::vector<Wording>& into);  // records/line_settings.cpp
void add_decoder_wordings(std::vector<Wording>& into);        // view/code_decoder.cpp
void add_wave_file_wordings(std::vector<Wording>& into);      // storage/waveform_file.cpp
void add_catalogue_wordings(std::vector<Wording>& into);      // i18n/text_catalogue.cpp
void add_format_error_wordings(std::vector<Wording>& into);   // formats/signal.cpp
void add_settings_file_wordings(std::vector<Wording>& into);  // storage/settings_file.cpp
void add_text_file_wordings(std::vector<Wording>& into);      // storage/text_file.cpp

}  // namespace lumivex
