/*
 * Loads language catalogues: JSON files that name a language and map each text key to its
 * translation. load_catalogue reads the file under a size cap, and parse_catalogue validates the
 * document. Each problem becomes a CatalogueError with the line it concerns, which describe words
 * in either language. check_catalogue compares a loaded catalogue with the index of every text,
 * and catalogue_template writes a starter file from the English texts.
 */
#include "core/languages/text_catalogue.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "core/languages/text_index.h"
#include "core/text/text.h"
#include "core/text/text_file.h"
#include "core/text/words.h"

namespace lumivex {

namespace {

// Objects as sorted maps: each key read costs a logarithm of the keys, where
// an insertion-ordered object would search all the keys before it.
using Json = nlohmann::json;

using ErrorWording = CodeWording<CatalogueError::Code>;

// The wording for each error code; describe fills %1 with the line, %2 with the key and %3 with
// the detail, so each wording uses only the markers it needs.
constexpr ErrorWording kErrorWords[] = {
    {CatalogueError::Code::Unreadable,
     {"catalogue.unreadable", "无法读取语言文件: %3", "Cannot read the language file: %3"}},
    {CatalogueError::Code::NotJson,
     {"catalogue.not_json", "语言文件第 %1 行不是有效的 JSON: %3",
      "Language file line %1 is not valid JSON: %3"}},
    {CatalogueError::Code::NotAnObject,
     {"catalogue.not_an_object", "语言文件第 %1 行: 文件应是一个 JSON 对象",
      "Language file line %1: the file must be one JSON object"}},
    {CatalogueError::Code::NoName,
     {"catalogue.no_name", "语言文件第 %1 行: 缺少语言名称 \"language\"",
      "Language file line %1: \"language\" must name the language"}},
    {CatalogueError::Code::TextsNotAnObject,
     {"catalogue.texts_not_an_object", "语言文件第 %1 行: \"texts\" 应是按键名排列的对象",
      "Language file line %1: \"texts\" must be an object of texts by key"}},
    {CatalogueError::Code::TextNotString,
     {"catalogue.text_not_string", "语言文件第 %1 行: \"%2\" 的文字不是字符串",
      "Language file line %1: the text of \"%2\" is not a string"}},
    {CatalogueError::Code::TooLarge,
     {"catalogue.too_large", "语言文件大于 %3 字节, 远超本程序的全部文字",
      "The language file is larger than %3 bytes, far more than all texts of this program"}},
    {CatalogueError::Code::TooManyTexts,
     {"catalogue.too_many_texts", "语言文件第 %1 行: \"texts\" 多于 %3 条, 远超本程序的全部文字",
      "Language file line %1: \"texts\" holds more than %3 texts, far more than this program "
      "has"}},
};

// Line (from 1) of byte `offset` of `text`.
int line_at(std::string_view text, std::size_t offset) {
    // Clamping lets callers pass npos, which then means the line at the end of the text.
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// Line of the first `"name"` followed by a colon at or after `from`; `fallback`
// when it is not found (a name written with escapes).
int line_of_name(std::string_view text, std::string_view name, std::size_t from, int fallback) {
    // The name is searched for with its quotes, so "texts" does not match inside "subtexts".
    std::string quoted(1, '"');
    quoted.append(name).push_back('"');
    for (std::size_t at = text.find(quoted, from); at != std::string_view::npos;
         at = text.find(quoted, at + 1)) {
        // Only a colon after blanks marks the name as a key; the same quoted text used as a value
        // is skipped and the search goes on from the next byte.
        const std::size_t colon = text.find_first_not_of(" \t\r\n", at + quoted.size());
        if (colon != std::string_view::npos && text[colon] == ':')
            return line_at(text, at);
    }
    return fallback;
}

// The markers %1 .. %9 of a text, in ascending order without repeats.
std::string markers(std::string_view text) {
    std::string found;
    // For "%2 of %1, then %2" the loop collects 2 and 1 and the sort gives "12", so order and
    // repeats do not matter when two texts are compared.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9' &&
            found.find(text[i + 1]) == std::string::npos)
            found += text[i + 1];
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::string describe(const CatalogueError& error, Language language) {
    const std::string_view words = words_for(kErrorWords, error.code, language);
    // A code with no wording falls back to the raw detail.
    if (words.empty())
        return error.detail;
    // Key and parser words may carry bytes of the file: shown escaped.
    return fill_in(words, {std::to_string(error.line), shown_excerpt(error.key),
                           shown_excerpt(error.detail, 300)});
}

Result<TextCatalogue, CatalogueError> parse_catalogue(std::string_view json) {
    using Code = CatalogueError::Code;
    // Checked before parsing, so an over-large text is never handed to the parser.
    if (json.size() > kMaxCatalogueBytes)
        return CatalogueError{Code::TooLarge, 0, {}, std::to_string(kMaxCatalogueBytes)};
    Json root;
    try {
        root = Json::parse(json.begin(), json.end());
    } catch (const Json::parse_error& e) {
        // Steps back one byte from the parser's e.byte, clamped at zero, before counting lines.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        return CatalogueError{Code::NotJson, line_at(json, at), {}, e.what()};
    } catch (const Json::exception& e) {
        // A number too large for a double ("1e999"): the parser names the
        // number, not its place; its line is where that text first stands.
        const std::string_view what = e.what();
        const auto open = what.find('\'');
        const auto close = open == std::string_view::npos ? open : what.find('\'', open + 1);
        std::size_t at = 0;
        if (close != std::string_view::npos && close > open + 1)
            at = json.find(what.substr(open + 1, close - open - 1));
        return CatalogueError{
            Code::NotJson, line_at(json, at == std::string_view::npos ? 0 : at), {}, e.what()};
    }
    // The line of the first non-blank character; a text of blanks only gives npos, which line_at
    // clamps to the last line.
    const int first_line = line_at(json, json.find_first_not_of(" \t\r\n"));
    if (!root.is_object())
        return CatalogueError{Code::NotAnObject, first_line, {}, {}};
    TextCatalogue catalogue;
    const auto name = root.find("language");
    // A missing, non-string or empty name is the same error, placed at the "language" key when
    // that key is written plainly.
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty())
        return CatalogueError{Code::NoName, line_of_name(json, "language", 0, first_line), {}, {}};
    catalogue.name = name->get<std::string>();
    // code is optional; a non-string value is ignored and leaves it unset.
    if (const auto code = root.find("code"); code != root.end() && code->is_string())
        catalogue.code = code->get<std::string>();
    const auto texts = root.find("texts");
    const int texts_line = line_of_name(json, "texts", 0, first_line);
    if (texts == root.end() || !texts->is_object())
        return CatalogueError{Code::TextsNotAnObject, texts_line, "texts", {}};
    // The count is checked before any text is copied.
    if (texts->size() > kMaxCatalogueTexts)
        return CatalogueError{Code::TooManyTexts, texts_line, "texts",
                              std::to_string(kMaxCatalogueTexts)};
    // Key lines are searched from the "texts" key on, so a key of the same name earlier in the
    // file is not taken; npos here makes every search fall back to texts_line.
    const std::size_t texts_at = json.find("\"texts\"");
    for (const auto& [key, value] : texts->items()) {
        if (!value.is_string()) {
            return CatalogueError{
                Code::TextNotString, line_of_name(json, key, texts_at, texts_line), key, {}};
        }
        // The sorted JSON object yields its keys in ascending order, so each key follows the one
        // inserted before it and the end hint fits.
        catalogue.texts.emplace_hint(catalogue.texts.end(), key, value.get<std::string>());
    }
    return catalogue;
}

Result<TextCatalogue, CatalogueError> load_catalogue(const std::filesystem::path& path) {
    // A file over the limit is refused before it is read.
    auto bytes = read_file_bytes(path, kMaxCatalogueBytes);
    // The file reader's TooLarge becomes the catalogue's own TooLarge, with the limit as detail,
    // worded like an over-large text given to parse_catalogue.
    if (!bytes && bytes.failure().code == FileReadError::Code::TooLarge) {
        return CatalogueError{
            CatalogueError::Code::TooLarge, 0, {}, std::to_string(kMaxCatalogueBytes)};
    }
    // Any other read failure is worded by the file layer and carried as the detail.
    if (!bytes)
        return CatalogueError{CatalogueError::Code::Unreadable, 0, {}, describe(bytes.failure())};
    return parse_catalogue(text_from_bytes(std::move(bytes).value()));
}

CatalogueCheck check_catalogue(const TextCatalogue& catalogue) {
    CatalogueCheck check;
    const std::span<const Wording> all = indexed_wordings();
    // A key counts as translated only when it is present, and its markers are compared with the
    // English text. A translation of "cannot save %1: %2" that drops %2 gives "1" against "12" and
    // is reported.
    for (const Wording& w : all) {
        const auto text = catalogue.text(w.key);
        if (!text)
            check.missing.push_back(w);
        else if (markers(*text) != markers(w.en))
            check.placeholders_differ.push_back(w);
    }
    // A set of the known keys makes each lookup below logarithmic instead of a scan of the index.
    std::set<std::string_view> keys;
    for (const Wording& w : all)
        keys.insert(w.key);
    // Catalogue keys with no wording in the index are listed as unknown.
    for (const auto& entry : catalogue.texts) {
        if (keys.count(entry.first) == 0)
            check.unknown.push_back(entry.first);
    }
    return check;
}

std::string catalogue_template(std::string_view language_name, std::string_view code) {
    // Written in the order of the program's texts, name and code first.
    using OrderedJson = nlohmann::ordered_json;
    // ordered_json keeps keys in insertion order, unlike the sorted Json used for reading.
    OrderedJson root;
    root["language"] = language_name;
    root["code"] = code;
    OrderedJson texts = OrderedJson::object();
    for (const Wording& w : indexed_wordings())
        texts[std::string(w.key)] = w.en;
    root["texts"] = std::move(texts);
    // Indented by two spaces and ending with a newline.
    return root.dump(2) + "\n";
}

void add_catalogue_wordings(std::vector<Wording>& into) {
    // Every row of the error table goes into the index of every text.
    for (const ErrorWording& row : kErrorWords)
        into.push_back(row.words);
}

}  // namespace lumivex
