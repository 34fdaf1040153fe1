// Added interface languages. Chinese and English are compiled in; any other
// language is a language file: JSON with the language's own name and its
// texts by key, the keys being those of the Wordings (core/languages/text_index.h lists
// them all). A text the file does not give stays English.
//
//   {
//     "language": "Deutsch",
//     "code": "de",
//     "texts": { "main.caption": "Lumivex--2012", "signal.menu": "Signal", ... }
//   }
//
// While an added language is in use, Wording::in(Language::English) gives its
// texts; the windows run with English as the base language, so the settings
// file keeps 0 or 1.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/result.h"
#include "core/text/words.h"

namespace lumivex {

// Why a language file was refused.
struct CatalogueError {
    enum class Code {
        Unreadable,        // the file could not be read (detail: the reason)
        NotJson,           // a JSON syntax error at `line` (detail: the parser's words)
        NotAnObject,       // the file is not one JSON object
        NoName,            // "language" is missing or not a non-empty string
        TextsNotAnObject,  // "texts" is missing or not an object
        TextNotString,     // the text of `key` is not a string
        TooLarge,          // more than kMaxCatalogueBytes (detail: the limit)
        TooManyTexts,      // more than kMaxCatalogueTexts texts (detail: the limit)
    };
    Code code = Code::NotJson;
    int line = 0;  // from 1; 0 when no line applies
    std::string key;
    std::string detail;
};
std::string describe(const CatalogueError& error, Language language);

// A language file holds at most this much: every text of the program (some
// thousand keys) translated fits many times over. Reading takes time in
// proportion to the file (log of the keys aside).
inline constexpr std::size_t kMaxCatalogueBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxCatalogueTexts = 20000;

Result<TextCatalogue, CatalogueError> parse_catalogue(std::string_view json);
Result<TextCatalogue, CatalogueError> load_catalogue(const std::filesystem::path& path);

// How a language file fits the texts of this program.
struct CatalogueCheck {
    std::vector<Wording> missing;              // keys the file lacks: shown in English
    std::vector<std::string> unknown;          // keys no text of the program has
    std::vector<Wording> placeholders_differ;  // %1, %2 ... not the same as in English
    bool complete() const {
        return missing.empty() && unknown.empty() && placeholders_differ.empty();
    }
};
CatalogueCheck check_catalogue(const TextCatalogue& catalogue);

// A language file holding every key with its English text: where a
// translation starts.
std::string catalogue_template(std::string_view language_name, std::string_view code);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_catalogue_wordings(std::vector<Wording>& into);

}  // namespace lumivex
