// The settings file: four lines told apart by their place.
//   LANGUAGE=1          1 English, 0 Chinese
//   PASS_RANGE=20%      the tester's pass range text
//   SOUND=ON            the tester's sound prompt (ON / OFF)
//   20                  the decoding coefficient, the text of the edit box
#pragma once

#include <vector>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/words.h"

#include "core/text/result.h"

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

// A pass range or coefficient text as it is written: without line breaks and
// other control characters, so that the file's four lines keep their places
// (a pasted "35%\r\nX" is written as "35%X").
std::string clean_settings_value(std::string_view text);

// The file as written at close and exit. An empty pass range is written as
// "20%" (the caller sets its box to that first). Both texts are written
// cleaned (clean_settings_value): a value never holds a line break.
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

// --- what the settings path holds at start-up, and what to do about it
// The settings file is at most this large; anything larger is no settings.
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

enum class SettingsFileState {
    Missing,     // nothing there (or a link to nothing)
    Read,        // a regular file whose first line names a language
    Damaged,     // a regular file read whole that is no settings file
    TooLarge,    // a regular file beyond kMaxSettingsBytes (not read)
    Unreadable,  // a regular file that could not be opened or read
    NotRegular,  // a folder, pipe, device or socket (never opened)
};

struct SettingsFileProbe {
    SettingsFileState state = SettingsFileState::Missing;
    std::filesystem::path file;       // where saves go: the end of a chain of links
    std::optional<std::string> text;  // the decoded text of a Read or Damaged file
    std::string reason;               // the system's reason (Unreadable, NotRegular)
};

// Looks at `path` without ever blocking: the kind of file is taken from the
// file system before anything is opened, so a named pipe is never opened, and
// a regular file is read at most kMaxSettingsBytes. UTF-16 and UTF-8 with a
// byte-order mark, and CR-only line ends, are read like the plain file.
SettingsFileProbe probe_settings_file(const std::filesystem::path& path);

// What start-up and saving do for each state.
//   state       values    keep aside   write defaults   save at close
//   Missing     defaults  -            yes              yes
//   Read        file      -            -                yes
//   Damaged     defaults  .bad         yes              yes
//   TooLarge    defaults  .bad         yes              yes
//   Unreadable  defaults  -            -                never (left as it is)
//   NotRegular  defaults  -            -                never (never replaced)
struct SettingsPlan {
    bool use_file_values = false;
    bool keep_aside = false;
    bool write_defaults = false;
    bool may_save = false;
};
SettingsPlan plan_settings(SettingsFileState state);

// What start-up has to tell about the settings file.
struct SettingsFileError {
    enum class Code {
        KeptAside,   // damaged or too large: kept as `kept_as`, defaults used
        Unreadable,  // defaults used, the file left as it is
        NotRegular,  // defaults used, nothing written there
        CannotKeep,  // damaged, but could not be moved aside: left as it is
    };
    Code code = Code::KeptAside;
    std::string path;     // UTF-8
    std::string kept_as;  // KeptAside
    std::string detail;   // the system's reason
};
std::string describe(const SettingsFileError& error, Language language);

// Moves a damaged settings file (the file a link leads to) aside as
// "<name>.bad", replacing an older one; answers the new path.
Result<std::filesystem::path, SettingsFileError> keep_damaged_settings(
    const std::filesystem::path& file);

// Start-up in one step: probe, plan, and a damaged file moved aside.
struct SettingsStart {
    SettingsRead values;          // what to apply (the defaults unless the file was read)
    bool write_defaults = false;  // write default_settings_text(...) now
    bool may_save = false;        // write the settings at close and exit
    std::optional<SettingsFileError> notice;
};
SettingsStart start_settings(const std::filesystem::path& path);

// Where the settings are read and written: `file`, and on Windows, unless
// $LUMIVEX_SETTINGS names the file, the per-user `fallback`.
struct SettingsLocation {
    std::filesystem::path file;
    std::optional<std::filesystem::path> fallback;
};
SettingsLocation settings_location(const EnvLookup& getenv);
SettingsLocation settings_location();

// The file to read: the one the last save went to, `file` or the fallback
// (whichever of the two was written last).
std::filesystem::path settings_file_to_read(const SettingsLocation& location);

// Writes the settings text, creating its folder; when `file` cannot be
// written and there is a fallback, the fallback is written instead.
Status write_settings_file(const SettingsLocation& location, std::string_view text);

// Trim as the file reader does: blanks and control characters at both ends.
std::string trim_settings_line(std::string_view line);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_settings_file_wordings(std::vector<Wording>& into);

}  // namespace lumivex
