// The station's production-line settings, kept in "line.json" beside the
// settings file (whose four positional lines stay as they are): the station
// and operator names, whether a unit needs a serial number, sequence mode,
// and where the records go. The password of the shared server is never part
// of this file: libpq reads it from its password file (~/.pgpass or
// PGPASSFILE) or a service file.
#pragma once

#include <vector>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/records/server_settings.h"
#include "core/text/result.h"
#include "core/text/words.h"

namespace lumivex {

struct LineSettingsError {
    enum class Code {
        Unreadable,      // the file exists but cannot be read
        NotJson,         // the text is no JSON object
        BadField,        // a field has the wrong type or an impossible value
        PasswordInFile,  // a password was written into the file by hand
        NotSaved,        // the file cannot be written
    };
    Code code = Code::NotJson;
    std::string where;   // the file
    std::string item;    // the field
    std::string detail;  // the reason given by the parser or the system
};

std::string describe(const LineSettingsError& error, Language language);

enum class RecordsTarget {
    Station,  // the station's own SQLite file only
    Server,   // the station's file, and from there the line's PostgreSQL server
};

struct LineSettings {
    std::string station;
    std::string operator_name;
    bool serial_required = false;
    bool sequence_mode = false;
    // A repeated or out-of-order key fails the unit (a missing key always does).
    bool fail_on_repeat = false;
    bool fail_on_out_of_order = false;
    RecordsTarget target = RecordsTarget::Station;
    // The station's SQLite file; empty: station_records_path of the settings file.
    std::string records_file;
    ServerSettings server;
};

// "line.json" in the folder of the settings file.
std::filesystem::path line_settings_path(const std::filesystem::path& settings_file);

// The station's records file: "records.sqlite" beside the settings file.
inline std::filesystem::path station_records_path(const std::filesystem::path& settings_file) {
    return settings_file.parent_path() / "records.sqlite";
}

// Missing fields keep their defaults; unknown fields are ignored.
Result<LineSettings, LineSettingsError> parse_line_settings(std::string_view text);
std::string line_settings_text(const LineSettings& settings);

// A missing file gives the defaults.
Result<LineSettings, LineSettingsError> read_line_settings(const std::filesystem::path& file);
StatusOf<LineSettingsError> write_line_settings(const std::filesystem::path& file,
                                                const LineSettings& settings);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_line_settings_wordings(std::vector<Wording>& into);

}  // namespace lumivex
