// The vocabulary of every text the windows show: the interface language, a
// text in both languages (Wording), markers filled in at run time, and the
// added language whose texts replace the English ones while it is chosen.
// Every area keeps its own words next to its code and adds them to the index
// of all texts (core/languages/text_index.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumivex {

// The interface language; the numbers are those of the settings file.
enum class Language : std::int32_t { Chinese = 0, English = 1 };

inline Language language_of(int file_value) {
    return file_value != 0 ? Language::English : Language::Chinese;
}
inline int file_value(Language language) {
    return static_cast<int>(language);
}

// A text of the windows in both languages. `key` names it in a language file
// ("tester.open_button"; see core/languages/text_catalogue.h): while an added language
// is chosen, the English text gives way to that language's text for the key.
// An empty key marks a text made at run time, which no language file names.
struct Wording {
    std::string_view key;
    std::string_view zh;
    std::string_view en;

    constexpr Wording(std::string_view text_key, std::string_view chinese, std::string_view english)
        : key(text_key), zh(chinese), en(english) {}

    // The Chinese text, or the English one as an added language replaces it.
    std::string_view in(Language lang) const;
};

// `pattern` with %1, %2, %3 replaced by the given values, in order.
std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> values);

// One row of a subsystem's error words: the text of one error code.
template <class Code>
struct CodeWording {
    Code code;
    Wording words;
};

// The words of `code` in a table of CodeWording rows; empty when it has none.
template <class Table, class Code>
std::string_view words_for(const Table& table, Code code, Language language) {
    for (const auto& row : table) {
        if (row.code == code)
            return row.words.in(language);
    }
    return {};
}

// An added interface language: its texts by key (a language file, see
// core/languages/text_catalogue.h). A key it does not give stays English.
struct TextCatalogue {
    std::string name;  // the language's own name, shown in the menu
    std::string code;  // short code ("de"), may be empty
    std::map<std::string, std::string, std::less<>> texts;

    std::optional<std::string_view> text(std::string_view key) const;
};

// The added language in use, or none (nullptr). The catalogue is kept alive
// for as long as the program runs, as texts taken from it may still be shown.
void use_added_language(std::shared_ptr<const TextCatalogue> catalogue);
const TextCatalogue* added_language();

// The language flag that all windows share: 0 simplified Chinese, 1 English.
struct UiLanguage {
    Language ui_english = Language::Chinese;
    Language language() const { return ui_english; }
};

}  // namespace lumivex
