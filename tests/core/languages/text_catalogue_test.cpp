/*
 * Tests how window texts can come from an added language. One test scans the source folders for
 * keys and compares them with the index of wordings. Language files are parsed from JSON into a
 * TextCatalogue; each refusal reports its line, and both the file size and the text count are
 * capped. While a catalogue is installed through use_added_language, English lookups take its
 * texts and fall back to the compiled ones. A helper removes the catalogue when its scope ends, so
 * later tests see the compiled texts again. check_catalogue compares a catalogue with the index
 * for missing keys, unknown keys and keys whose placeholders changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include "core/languages/text_catalogue.h"
#include "core/languages/text_index.h"
#include "core/tester/tester_texts.h"
#include "core/words/captions.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

// Puts a catalogue in use for one test and takes it out again.
class AddedLanguageInUse {
  public:
    // The catalogue is installed as a shared const object for as long as the helper lives.
    explicit AddedLanguageInUse(TextCatalogue catalogue) {
        use_added_language(std::make_shared<const TextCatalogue>(std::move(catalogue)));
    }
    // Passing null ends the added language, after which texts are the compiled ones again, as the
    // first AddedLanguage test checks.
    ~AddedLanguageInUse() { use_added_language(nullptr); }
    // The helper is not copyable, so exactly one owner clears the language, and only once.
    AddedLanguageInUse(const AddedLanguageInUse&) = delete;
    AddedLanguageInUse& operator=(const AddedLanguageInUse&) = delete;
};

// Reads in binary mode, so the text is scanned byte for byte.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- the list of keys

// Keys as the sources write them: the first string of a Wording's braces.
std::map<std::string, std::string> keys_in_sources() {
    // A key is a lowercase name followed by one or more dotted parts, quoted right after an
    // opening brace and followed by a comma. {"tester.sound_check", matches; {"Sound", does not.
    static const std::regex kKey(R"re(\{\s*"([a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+)",)re");
    std::map<std::string, std::string> found;  // key -> first file
    // Only these top folders under the source directory are scanned, and within them only .h and
    // .cpp files.
    for (const char* folder : {"core", "adapters", "ui", "app", "cli"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(LUMIVEX_SOURCE_DIR) / folder)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".h" && path.extension() != ".cpp")
                continue;
            const std::string text = read_all(path);
            for (std::sregex_iterator it(text.begin(), text.end(), kKey), end; it != end; ++it) {
                const std::string key = (*it)[1];
                // A key found a second time fails the test. found[key] still holds the first file,
                // because emplace does not replace an existing entry.
                EXPECT_TRUE(found.emplace(key, path.string()).second)
                    << key << " written twice: " << found[key] << " and " << path;
            }
        }
    }
    return found;
}

TEST(TextIndex, EveryKeyWrittenInTheSourcesIsListedOnceAndNothingElse) {
    std::set<std::string> listed;
    // Each indexed key must be listed once and must have at least one of its English or Chinese
    // texts.
    for (const Wording& w : indexed_wordings()) {
        EXPECT_TRUE(listed.insert(std::string(w.key)).second) << "listed twice: " << w.key;
        EXPECT_FALSE(w.en.empty() && w.zh.empty()) << w.key;
    }
    const auto written = keys_in_sources();
    for (const auto& [key, file] : written) {
        // The command line's words are not window texts.
        if (key.starts_with("cli."))
            continue;
        EXPECT_TRUE(listed.contains(key)) << key << " of " << file << " is not in the index";
    }
    // Keys starting with menu. are allowed without a source match; the next test ties them to the
    // fixed menu rows instead.
    for (const std::string& key : listed) {
        EXPECT_TRUE(written.contains(key) || key.starts_with("menu."))
            << key << " is listed but written nowhere";
    }
}

TEST(TextIndex, TheFixedMenuItemsAreListedByTheirEnglishObjectNames) {
    std::map<std::string, std::string_view> english;
    for (const Wording& w : indexed_wordings())
        english[std::string(w.key)] = w.en;
    // Each menu row's key is menu. followed by its English object name, and its English text must
    // equal the row's English caption.
    for (const MenuRow& row : menu_rows())
        EXPECT_EQ(english["menu." + std::string(row.en_name)], row.en_caption) << row.en_name;
}

// ---- reading a language file

TEST(TextCatalogue, ReadsNameCodeAndTexts) {
    const auto catalogue = parse_catalogue(R"({
      "language": "Deutsch", "code": "de",
      "texts": {"signal.menu": "Signal", "tester.sound_check": "Ton"}
    })");
    ASSERT_TRUE(catalogue.ok()) << describe(catalogue.failure(), Language::English);
    EXPECT_EQ(catalogue->name, "Deutsch");
    EXPECT_EQ(catalogue->code, "de");
    EXPECT_EQ(catalogue->text("tester.sound_check"), "Ton");
    // A key the file lacks yields an empty optional rather than a text.
    EXPECT_FALSE(catalogue->text("tester.open_button").has_value());
}

// Describes one refused file: the expected code, the line that should be reported, and words its
// English description must contain.
struct Malformed {
    const char* name;
    const char* json;
    CatalogueError::Code code;
    int line;
    const char* words;  // in the English description
};

class MalformedCatalogue : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedCatalogue, IsRefusedWithTheLineOfTheFault) {
    const Malformed& c = GetParam();
    const auto catalogue = parse_catalogue(c.json);
    ASSERT_FALSE(catalogue.ok());
    EXPECT_EQ(catalogue.failure().code, c.code);
    EXPECT_EQ(catalogue.failure().line, c.line);
    const std::string text = describe(catalogue.failure(), Language::English);
    EXPECT_NE(text.find("line " + std::to_string(c.line)), std::string::npos) << text;
    EXPECT_NE(text.find(c.words), std::string::npos) << text;
    // The Chinese description must carry the same line number.
    EXPECT_NE(describe(catalogue.failure(), Language::Chinese).find(std::to_string(c.line)),
              std::string::npos);
}

// Each case's name becomes its test's name, so a failure names the kind of file.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedCatalogue,
    testing::Values(
        Malformed{"MissingComma",
                  "{\n  \"language\": \"X\",\n  \"texts\": {\n    \"a.b\": \"1\"\n    \"a.c\": "
                  "\"2\"\n  }\n}\n",
                  CatalogueError::Code::NotJson, 5, "not valid JSON"},
        Malformed{"CutShort", "{\n  \"language\": \"X\",\n  \"texts\": {\n",
                  CatalogueError::Code::NotJson, 4, "not valid JSON"},
        // A number no double holds: refused as the parser's other faults are.
        Malformed{"NumberTooLarge",
                  "{\n  \"language\": \"X\",\n  \"n\": 3E3333,\n  \"texts\": {}\n}\n",
                  CatalogueError::Code::NotJson, 3, "not valid JSON"},
        Malformed{"AList", "\n\n[\"language\"]\n", CatalogueError::Code::NotAnObject, 3,
                  "one JSON object"},
        Malformed{"NoName", "{\n  \"texts\": {}\n}\n", CatalogueError::Code::NoName, 1,
                  "\"language\""},
        Malformed{"NameNotText", "{\n  \"texts\": {},\n  \"language\": 7\n}\n",
                  CatalogueError::Code::NoName, 3, "\"language\""},
        Malformed{"TextsAList", "{\n  \"language\": \"X\",\n\n  \"texts\": []\n}\n",
                  CatalogueError::Code::TextsNotAnObject, 4, "\"texts\""},
        Malformed{"TextANumber",
                  "{\n  \"language\": \"X\",\n  \"texts\": {\n    \"signal.menu\": \"S\",\n    "
                  "\"tester.sound_check\": 5\n  }\n}\n",
                  CatalogueError::Code::TextNotString, 5, "\"tester.sound_check\""}),
    [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

TEST(TextCatalogue, AFileThatCannotBeReadSaysWhy) {
    const auto catalogue =
        load_catalogue(fs::temp_directory_path() / "lumivex-no-such-dir" / "de.json");
    ASSERT_FALSE(catalogue.ok());
    EXPECT_EQ(catalogue.failure().code, CatalogueError::Code::Unreadable);
    EXPECT_NE(describe(catalogue.failure(), Language::English).find("de.json"), std::string::npos);
}

// A language file of more texts than the cap, or more bytes, is refused
// with a message; one at the cap is read whole. The parser's words quote the
// file: their bytes are shown as \xNN.
TEST(TextCatalogue, SizeAndTextCountAreCappedAndMessagesEscaped) {
    auto file_of = [](std::size_t keys) {
        std::string json = "{\n\"language\": \"X\",\n\"texts\": {";
        for (std::size_t i = 0; i < keys; ++i)
            json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": \"t\"";
        return json + "}}\n";
    };
    // Exactly kMaxCatalogueTexts texts are accepted, and one more is refused.
    const auto at_cap = parse_catalogue(file_of(kMaxCatalogueTexts));
    ASSERT_TRUE(at_cap.ok());
    EXPECT_EQ(at_cap->texts.size(), kMaxCatalogueTexts);
    const auto over = parse_catalogue(file_of(kMaxCatalogueTexts + 1));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.failure().code, CatalogueError::Code::TooManyTexts);
    EXPECT_EQ(describe(over.failure(), Language::English),
              "Language file line 3: \"texts\" holds more than 20000 texts, far more than this "
              "program has");

    const fs::path folder =
        fs::temp_directory_path() / ("lumivex-big-language-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string big = file_of(2);
    // Padding with blanks leaves the JSON valid, so only the byte count can cause the refusal.
    big.resize(kMaxCatalogueBytes + 1, ' ');
    std::ofstream(folder / "big.json", std::ios::binary) << big;
    const auto large = load_catalogue(folder / "big.json");
    // The folder is removed before the assertions, so a failing check still leaves no folder
    // behind.
    fs::remove_all(folder);
    ASSERT_FALSE(large.ok());
    EXPECT_EQ(large.failure().code, CatalogueError::Code::TooLarge);

    // DEL and the 8-bit CSI (U+009B) reach the parser's words unescaped.
    const auto raw = parse_catalogue(
        "{\n\"language\": \x7f\xc2\x9b"
        "2J }\n");
    ASSERT_FALSE(raw.ok());
    const std::string words = describe(raw.failure(), Language::English);
    // Neither raw byte sequence may remain in the message; DEL must appear written out as \x7F.
    EXPECT_EQ(words.find('\x7f'), std::string::npos) << words;
    EXPECT_EQ(words.find("\xc2\x9b"), std::string::npos) << words;
    EXPECT_NE(words.find("\\x7F"), std::string::npos) << words;
}

// ---- the texts while an added language is in use

TEST(AddedLanguage, GivesItsTextsForEnglishAndFallsBackToEnglishForAKeyItLacks) {
    TextCatalogue catalogue;
    catalogue.name = "Test";
    // The catalogue gives only the sound check text; every other key falls back.
    catalogue.texts["tester.sound_check"] = "Ton";
    const Wording& sound = kTesterCaptions.sound_check;
    const Wording& open = kTesterCaptions.open_button;
    {
        AddedLanguageInUse in_use(catalogue);
        EXPECT_EQ(sound.in(Language::English), "Ton");
        EXPECT_EQ(open.in(Language::English), open.en);      // not in the file
        EXPECT_EQ(sound.in(Language::Chinese), "声音提示");  // Chinese stays
        // A text made at run time has no key and stays English.
        EXPECT_EQ(Wording("", "中", "made").in(Language::English), "made");
        // Messages made from patterns take the added words too.
        EXPECT_EQ(describe(TestFileError{TestFileFault::LevelValue, 4}, Language::English),
                  "Test file line 4 cannot be read: a level duration is not a number. The file "
                  "was not opened.");
    }
    // Outside the block the helper has been destroyed, and the compiled English text is back.
    EXPECT_EQ(sound.in(Language::English), "Sound");
}

TEST(AddedLanguage, PatternsOfTheFileAreFilledInLikeTheCompiledOnes) {
    TextCatalogue catalogue;
    catalogue.name = "Test";
    // %1 and %2 are filled from the call's arguments in order, just as in the compiled patterns.
    catalogue.texts["tester.pass_report_line"] = "%1: Taste %2 ok";
    catalogue.texts["tester.test_file_refused"] = "Zeile %1: %2";
    catalogue.texts["tester.fault_level_value"] = "keine Zahl";
    AddedLanguageInUse in_use(catalogue);
    EXPECT_EQ(pass_report_line(3, "VOL+", Language::English), "3: Taste VOL+ ok");
    EXPECT_EQ(describe(TestFileError{TestFileFault::LevelValue, 4}, Language::English),
              "Zeile 4: keine Zahl");
    // Chinese uses the compiled pattern, untouched by the catalogue.
    EXPECT_EQ(pass_report_line(3, "VOL+", Language::Chinese), "3:  VOL+键PASS ");
}

// ---- checking a language file

TEST(CatalogueCheck, ListsMissingUnknownAndDifferentPlaceholders) {
    TextCatalogue catalogue;
    catalogue.name = "Test";
    // A catalogue holding every indexed key with its English text is complete.
    for (const Wording& w : indexed_wordings())
        catalogue.texts[std::string(w.key)] = std::string(w.en);
    EXPECT_TRUE(check_catalogue(catalogue).complete());

    catalogue.texts.erase("tester.sound_check");
    catalogue.texts["tester.no_such_text"] = "x";
    // The compiled text has %1 and this one has none, so the placeholders differ.
    catalogue.texts["signal.channel_empty"] = "Kanal ohne Signal";  // %1 lost
    const CatalogueCheck check = check_catalogue(catalogue);
    ASSERT_EQ(check.missing.size(), 1u);
    EXPECT_EQ(check.missing[0].key, "tester.sound_check");
    // An unknown key is one the index does not list.
    EXPECT_EQ(check.unknown, std::vector<std::string>{"tester.no_such_text"});
    ASSERT_EQ(check.placeholders_differ.size(), 1u);
    EXPECT_EQ(check.placeholders_differ[0].key, "signal.channel_empty");
}

TEST(CatalogueCheck, TheTemplateIsAFileWithEveryKeyInEnglish) {
    // The template parses as a catalogue named by its first argument, holding every indexed key
    // once.
    const auto catalogue = parse_catalogue(catalogue_template("English copy", "en"));
    ASSERT_TRUE(catalogue.ok());
    EXPECT_EQ(catalogue->name, "English copy");
    EXPECT_EQ(catalogue->texts.size(), indexed_wordings().size());
    EXPECT_TRUE(check_catalogue(*catalogue).complete());
}

TEST(CatalogueCheck, TheShippedGermanFileReadsAndNamesOnlyKnownKeys) {
    const auto catalogue =
        load_catalogue(fs::path(LUMIVEX_SOURCE_DIR) / "core" / "languages" / "files" / "de.json");
    ASSERT_TRUE(catalogue.ok()) << describe(catalogue.failure(), Language::English);
    EXPECT_EQ(catalogue->name, "Deutsch");
    const CatalogueCheck check = check_catalogue(*catalogue);
    // The message after << is built only when the check fails, so front() is only reached on a
    // non-empty list.
    EXPECT_TRUE(check.unknown.empty()) << check.unknown.front();
    EXPECT_TRUE(check.placeholders_differ.empty()) << check.placeholders_differ.front().key;
    // The shipped file must actually supply some texts, not just parse.
    EXPECT_FALSE(catalogue->texts.empty());
}

}  // namespace
}  // namespace lumivex
