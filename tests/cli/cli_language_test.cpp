#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/languages/text_catalogue.h"
#include "core/languages/text_index.h"
#include "tests/cli/cli_run.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- lumivex-cli language

class LanguageCommand : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("lumivex-language-" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }
    fs::path folder;
};

TEST_F(LanguageCommand, CheckListsTheMissingKeysWithTheirEnglishAndFails) {
    const auto all = test::run({"language", "template", "--name", "Pseudo", "--code", "xx"});
    ASSERT_EQ(all.status, 0);
    const std::string complete = write("complete.json", all.out);
    const auto fine = test::run({"language", "check", complete});
    EXPECT_EQ(fine.status, 0) << fine.out;
    EXPECT_EQ(fine.out.find("missing\t"), std::string::npos);

    const std::string partial =
        write("partial.json", R"({"language": "Pseudo", "texts": {"tester.sound_check": "S"}})");
    const auto lacking = test::run({"language", "check", partial});
    EXPECT_EQ(lacking.status, 1);
    EXPECT_NE(lacking.out.find("missing\ttester.open_button\tOpen test file\n"), std::string::npos);
    EXPECT_EQ(lacking.out.find("missing\ttester.sound_check"), std::string::npos);
}

// The summary docs/languages.md shows is what the check says of the German
// file shipped with the program; its missing keys are those of the index
// that the file lacks, one line each.
TEST_F(LanguageCommand, CheckOfTheShippedGermanFileCountsAsTheGuideSays) {
    const fs::path german =
        fs::path(LUMIVEX_SOURCE_DIR) / "core" / "languages" / "files" / "de.json";
    const auto check = test::run({"language", "check", german.string()});
    ASSERT_FALSE(check.out.empty());
    const std::string summary = check.out.substr(check.out.rfind('\n', check.out.size() - 2) + 1);
    const std::string guide = read_all(fs::path(LUMIVEX_SOURCE_DIR) / "docs" / "languages.md");
    EXPECT_NE(guide.find(summary), std::string::npos) << summary;

    const auto catalogue = load_catalogue(german);
    ASSERT_TRUE(catalogue.ok());
    std::size_t lacking = 0;
    for (const Wording& w : indexed_wordings())
        lacking += catalogue->text(w.key) ? 0 : 1;
    std::size_t missing_lines = 0;
    for (std::size_t at = check.out.find("missing\t"); at != std::string::npos;
         at = check.out.find("\nmissing\t", at + 1))
        ++missing_lines;
    EXPECT_EQ(missing_lines, lacking);
    EXPECT_NE(summary.find(", " + std::to_string(lacking) + " missing (shown in English)"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Deutsch: " + std::to_string(catalogue->texts.size()) + " texts"),
              std::string::npos)
        << summary;
}

TEST_F(LanguageCommand, CheckRefusesAMalformedFileWithItsLine) {
    const std::string bad = write("bad.json", "{\n  \"language\": \"X\",\n  \"texts\": {,}\n}\n");
    const auto run = test::run({"language", "check", bad});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace lumivex
