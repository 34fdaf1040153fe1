/*
 * Picks the text a Wording shows for a language and fills numbered markers into patterns. The
 * added language lives in one function-local state: use_added_language sets the current catalogue,
 * and Wording::in reads it on every call. That state also keeps a shared owner of each catalogue
 * it was given, so views taken from earlier catalogues stay valid after a switch.
 */
#include "core/text/words.h"

#include <algorithm>
#include <vector>

namespace lumivex {

namespace {

struct CatalogueState {
    std::vector<std::shared_ptr<const TextCatalogue>> kept;  // every one ever used
    const TextCatalogue* current = nullptr;
};

CatalogueState& state() {
    static CatalogueState s;
    return s;
}

}  // namespace

// Chinese returns zh unchanged. For English, the added catalogue's text for a nonempty key wins,
// and a key it lacks falls back to en.
std::string_view Wording::in(Language lang) const {
    if (lang != Language::English)
        return zh;
    const TextCatalogue* added = state().current;
    if (added != nullptr && !key.empty()) {
        if (const auto text = added->text(key))
            return *text;
    }
    return en;
}

std::optional<std::string_view> TextCatalogue::text(std::string_view key) const {
    const auto found = texts.find(key);
    if (found == texts.end())
        return std::nullopt;
    return std::string_view(found->second);
}

void use_added_language(std::shared_ptr<const TextCatalogue> catalogue) {
    CatalogueState& s = state();
    s.current = catalogue.get();
    if (catalogue != nullptr && std::find(s.kept.begin(), s.kept.end(), catalogue) == s.kept.end())
        s.kept.push_back(std::move(catalogue));
}

const TextCatalogue* added_language() {
    return state().current;
}

std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const bool marker =
            c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9';
        // %2 gives index 1, the second value; a marker past the given values, like %3 with two
        // values, is copied as written.
        const std::size_t index = marker ? static_cast<std::size_t>(pattern[i + 1] - '1') : 0;
        if (marker && index < values.size()) {
            text.append(values.begin()[index]);
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace lumivex
