// The settings file: four lines told apart by their place.
//   LANGUAGE=1          1 English, 0 Chinese
//   PASS_RANGE=20%      the tester's pass range text
//   SOUND=ON            the tester's sound prompt (ON / OFF)
//   20                  the decoding coefficient, the text of the edit box
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/result.h"

namespace lumivex {

inline constexpr std::string_view kDefaultPassRange = "20%";
inline constexpr std::string_view kSoundOn = "SOUND=ON";
inline constexpr std::string_view kSoundOff = "SOUND=OFF";
inline constexpr std::string_view kDefaultCoefficient = "20";

// What reading the file gives the program.
struct SettingsRead {
    int ui_english = 1;
    std::string pass_range{kDefaultPassRange};  // text for the tester's pass range box
    std::string sound{kSoundOn};                // "SOUND=ON", "SOUND=OFF" or anything read
    // The coefficient edit's new text, or nothing to keep what it holds.
    std::optional<std::string> coefficient;
    // True when the file was missing or its first line damaged: the default
    // file is to be written (with the coefficient edit's current text).
    bool write_defaults = false;
};

// Reads the file's text (nothing when there is no file).
SettingsRead parse_settings(std::optional<std::string_view> text);

// The file as written at close and exit. An empty pass range is written as
// "20%" (the caller sets its box to that first).
std::string settings_text(int ui_english, std::string_view pass_range, bool sound_on,
                          std::string_view coefficient);

// The default file: English, "20%", sound on, and the given coefficient text.
std::string default_settings_text(std::string_view coefficient);

// Where the settings live: $LUMIVEX_SETTINGS when set; on Windows
// "c:\IR_SET.txt"; elsewhere $XDG_CONFIG_HOME/lumivex/IR_SET.txt or
// ~/.config/lumivex/IR_SET.txt. `getenv` is injectable for tests.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::filesystem::path settings_path(const EnvLookup& getenv);
std::filesystem::path settings_path();

// Windows only: the per-user file used when "c:\IR_SET.txt" cannot be written.
std::filesystem::path fallback_settings_path(const EnvLookup& getenv);

// Where the settings are read and written: `file`, and on Windows, unless
// $LUMIVEX_SETTINGS names the file, the per-user `fallback`.
struct SettingsLocation {
    std::filesystem::path file;
    std::optional<std::filesystem::path> fallback;
};
SettingsLocation settings_location(const EnvLookup& getenv);
SettingsLocation settings_location();

// The file to read: `file`, or the fallback when only the fallback exists.
std::filesystem::path settings_file_to_read(const SettingsLocation& location);

// Writes the settings text, creating its folder; when `file` cannot be
// written and there is a fallback, the fallback is written instead.
Status write_settings_file(const SettingsLocation& location, std::string_view text);

// Trim as the file reader does: blanks and control characters at both ends.
std::string trim_settings_line(std::string_view line);

}  // namespace lumivex
