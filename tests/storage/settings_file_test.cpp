/*
 * Checks the settings file, which is read as four lines by position: language, pass range, sound
 * and coefficient. parse_settings takes text, or no text for a missing file, and returns the
 * values. When the first line cannot be read it returns defaults and the write_defaults flag.
 * settings_text and default_settings_text write the four lines back with CRLF endings.
 * settings_path picks the file from environment variables through an injected lookup.
 */
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <map>

namespace lumivex {
namespace {

// Holds one input text and the values expected from it; an empty pass_range or sound means that
// line yielded nothing.
struct ReadCase {
    const char* what;
    const char* text;
    int ui_english;
    const char* pass_range;
    const char* sound;
    const char* coefficient;
};

TEST(SettingsFile, ReadsFourPositionalLines) {
    const ReadCase cases[] = {
        {"defaults as written", "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n", 1, "20%",
         "SOUND=ON", "20"},
        {"small letters and blanks", " language=0 \r\nPASS_RANGE=35%\r\nsound=off\r\n 17 \r\n", 0,
         "35%", "SOUND=OFF", "17"},
        {"other key before =", "LANGUAGE=1\r\nX=7%\r\nSOUND=ON\r\n20\r\n", 1, "7%", "SOUND=ON",
         "20"},
        {"no % sign", "LANGUAGE=1\r\nPASS_RANGE=35\r\nSOUND=ON\r\n20\r\n", 1, "", "SOUND=ON", "20"},
        {"% before =", "LANGUAGE=1\r\n5%=X\r\nSOUND=ON\r\n20\r\n", 1, "", "SOUND=ON", "20"},
        {"no = at all", "LANGUAGE=1\r\n12%\r\nSOUND=ON\r\n20\r\n", 1, "12%", "SOUND=ON", "20"},
        {"only the language line", "LANGUAGE=0", 0, "", "", "20"},
        {"lines 2 and 3 swapped", "LANGUAGE=1\r\nSOUND=OFF\r\nPASS_RANGE=20%\r\n20\r\n", 1, "",
         "PASS_RANGE=20%", "20"},
        {"LF endings", "LANGUAGE=0\nPASS_RANGE=50%\nSOUND=ON\nabc\n", 0, "50%", "SOUND=ON", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsRead read = parse_settings(std::string_view(c.text));
        EXPECT_FALSE(read.write_defaults);
        EXPECT_EQ(read.ui_english, c.ui_english);
        EXPECT_EQ(read.pass_range, c.pass_range);
        EXPECT_EQ(read.sound, c.sound);
        EXPECT_EQ(read.coefficient, c.coefficient);
    }
}

TEST(SettingsFile, MissingFileOrDamagedFirstLineGivesDefaults) {
    for (std::optional<std::string_view> text :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
          std::optional<std::string_view>{"LANGUAGE=2\r\nPASS_RANGE=35%\r\n"},
          std::optional<std::string_view>{"LANG=0\r\n"}}) {
        const SettingsRead read = parse_settings(text);
        EXPECT_TRUE(read.write_defaults);
        EXPECT_EQ(read.ui_english, 1);
        EXPECT_EQ(read.pass_range, "20%");
        EXPECT_EQ(read.sound, "SOUND=ON");
        // The coefficient is left unset rather than given a default, so the caller keeps whatever
        // its edit already shows.
        EXPECT_FALSE(read.coefficient) << "the coefficient edit keeps its text";
    }
}

TEST(SettingsFile, WritesFourCrLfLines) {
    EXPECT_EQ(default_settings_text("20"), "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n");
    // The pass range and coefficient are written as given, blanks included; false is written as
    // SOUND=OFF.
    EXPECT_EQ(settings_text(0, "35%", false, " 7x"),
              "LANGUAGE=0\r\nPASS_RANGE=35%\r\nSOUND=OFF\r\n 7x\r\n");
    // An empty pass range is written as 20%.
    EXPECT_EQ(settings_text(1, "", true, "20"),
              "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n");
}

TEST(SettingsFile, PathFromEnvironment) {
    std::map<std::string, std::string> env;
    // Stands in for the process environment: names missing from the map give no value.
    const EnvLookup lookup = [&](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end())
            return std::nullopt;
        return it->second;
    };
    env["HOME"] = "/home/op";
#if !defined(_WIN32)
    // With only HOME set, the file goes under HOME/.config. XDG_CONFIG_HOME takes its place when
    // set, and LUMIVEX_SETTINGS names the file outright over both.
    EXPECT_EQ(settings_path(lookup), std::filesystem::path("/home/op/.config/lumivex/IR_SET.txt"));
    env["XDG_CONFIG_HOME"] = "/cfg";
    EXPECT_EQ(settings_path(lookup), std::filesystem::path("/cfg/lumivex/IR_SET.txt"));
#endif
    env["LUMIVEX_SETTINGS"] = "/tmp/t/IR_SET.txt";
    EXPECT_EQ(settings_path(lookup), std::filesystem::path("/tmp/t/IR_SET.txt"));
}

}  // namespace
}  // namespace lumivex
