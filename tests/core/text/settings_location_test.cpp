// Where the settings are read and written, and the per-user file Windows
// falls back to when "c:\IR_SET.txt" cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/text/settings_file.h"
#include "core/text/text_file.h"
#include "tests/core/text/scratch_folder.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

class SettingsLocationTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // A folder that cannot be made: its parent is a file.
        std::ofstream(dir / "blocker") << "x";
    }

    std::map<std::string, std::string> env;
    const EnvLookup lookup = [this](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end())
            return std::nullopt;
        return it->second;
    };
};

TEST_F(SettingsLocationTest, PlaceOfTheFileOnThisSystem) {
    env["HOME"] = "/home/op";
    env["APPDATA"] = "C:\\Users\\op\\AppData\\Roaming";
    const SettingsLocation location = settings_location(lookup);
#if defined(_WIN32)
    EXPECT_EQ(location.file, fs::path("c:\\IR_SET.txt"));
    ASSERT_TRUE(location.fallback);
    EXPECT_EQ(*location.fallback, fs::path("C:\\Users\\op\\AppData\\Roaming\\Lumivex\\IR_SET.txt"));
    EXPECT_EQ(location.fallback->root_name(), fs::path("C:"));
#else
    EXPECT_EQ(location.file, fs::path("/home/op/.config/lumivex/IR_SET.txt"));
    EXPECT_FALSE(location.fallback);
#endif
    // A file named by the environment is the only place, on every system.
    env["LUMIVEX_SETTINGS"] = (dir / "cfg" / "IR_SET.txt").string();
    const SettingsLocation named = settings_location(lookup);
    EXPECT_EQ(named.file, dir / "cfg" / "IR_SET.txt");
    EXPECT_FALSE(named.fallback);
}

TEST_F(SettingsLocationTest, AFileThatCannotBeWrittenGoesToTheFallback) {
    const SettingsLocation location{dir / "blocker" / "IR_SET.txt", dir / "user" / "IR_SET.txt"};
    ASSERT_TRUE(write_settings_file(location, default_settings_text("20")));
    EXPECT_FALSE(fs::exists(location.file));
    EXPECT_EQ(*read_text_file(*location.fallback), default_settings_text("20"));
    // Read back from where it went.
    EXPECT_EQ(settings_file_to_read(location), *location.fallback);
}

TEST_F(SettingsLocationTest, TheFileTheLastSaveWentToIsRead) {
    const SettingsLocation location{dir / "main" / "IR_SET.txt", dir / "user" / "IR_SET.txt"};
    EXPECT_EQ(settings_file_to_read(location), location.file);  // neither exists yet
    ASSERT_TRUE(write_settings_file(location, "LANGUAGE=0\r\n"));
    EXPECT_FALSE(fs::exists(*location.fallback));
    EXPECT_EQ(settings_file_to_read(location), location.file);
    // The main file stays but can no longer be written: saves go to the
    // fallback, and the next start must read them there, not the stale file.
    ASSERT_TRUE(write_settings_file({*location.fallback, std::nullopt}, "LANGUAGE=1\r\n"));
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(location.file, now - std::chrono::hours(1));
    fs::last_write_time(*location.fallback, now);
    EXPECT_EQ(settings_file_to_read(location), *location.fallback);
    EXPECT_EQ(*read_text_file(settings_file_to_read(location)), "LANGUAGE=1\r\n");
    // The main file written again later wins again.
    fs::last_write_time(location.file, now + std::chrono::hours(1));
    EXPECT_EQ(settings_file_to_read(location), location.file);
}

TEST_F(SettingsLocationTest, WithoutFallbackAFailedWriteIsReported) {
    const SettingsLocation location{dir / "blocker" / "IR_SET.txt", std::nullopt};
    const Status status = write_settings_file(location, "LANGUAGE=1\r\n");
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().find("IR_SET.txt"), std::string::npos) << status.error();
}

}  // namespace
}  // namespace lumivex
