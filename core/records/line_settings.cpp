/*
 * Converts the production-line settings between JSON text and a LineSettings value, and reads and
 * writes that text as a file. read_line_settings checks that the file exists, loads its text,
 * passes it to parse_line_settings, and adds the file path to any error that comes back.
 * write_line_settings builds the text with line_settings_text and saves it through
 * write_file_atomic after creating the folder. Each error carries a Code whose wording comes from
 * kErrorWords; describe uses that wording and add_line_settings_wordings hands it to the text
 * index.
 */
#include "core/records/line_settings.h"

#include <array>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/text/text_file.h"

namespace lumivex {

namespace {

using Json = nlohmann::json;
using Code = LineSettingsError::Code;

using ErrorWording = CodeWording<Code>;

// One row per error code, holding a key, the Chinese text and the English text; words_for looks
// the code up here, so each new Code needs a row, and add_line_settings_wordings copies every row
// into the text index.
constexpr std::array kErrorWords = {
    ErrorWording{
        Code::Unreadable,
        {"line_settings.unreadable", "无法读取生产线设置", "Cannot read the line settings"}},
    ErrorWording{Code::NotJson,
                 {"line_settings.not_json", "生产线设置不是有效的 JSON",
                  "The line settings are not valid JSON"}},
    ErrorWording{Code::BadField,
                 {"line_settings.bad_field", "生产线设置中有无法使用的值",
                  "A value of the line settings cannot be used"}},
    ErrorWording{
        Code::PasswordInFile,
        {"line_settings.password_in_file", "生产线设置中不得保存密码, 请改用 ~/.pgpass 或服务文件",
         "The line settings must not hold a password; use ~/.pgpass or a service file"}},
    ErrorWording{
        Code::NotSaved,
        {"line_settings.not_saved", "生产线设置未保存", "The line settings were not saved"}},
};

// The two accepted spellings of the "records" field: parse maps "server" to RecordsTarget::Server
// and "station" to Station and refuses any other text, and line_settings_text writes the same two
// spellings back.
constexpr std::string_view kTargetStation = "station";
constexpr std::string_view kTargetServer = "server";

// One field's reading: the field absent keeps the default, a field of the
// wrong type is refused.
template <class T>
bool read_field(const Json& object, const char* name, T& into, LineSettingsError& error) {
    // A field that is absent and a field that is JSON null are both skipped, so "port": null
    // leaves the port at its default.
    const auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return true;
    // get<T> throws before assigning when the type does not fit, for example a string where a bool
    // is expected, so into keeps its earlier value; the parser's message becomes detail and the
    // field name becomes item.
    try {
        into = found->get<T>();
        return true;
    } catch (const Json::exception& e) {
        error = {Code::BadField, {}, name, e.what()};
        return false;
    }
}

}  // namespace

// Joins the parts that are not empty as "wording: where (item) - detail"; for example, BadField
// with item "port" and detail "70000" in English gives "A value of the line settings cannot be
// used (port) - 70000".
std::string describe(const LineSettingsError& error, Language language) {
    std::string text(words_for(kErrorWords, error.code, language));
    if (!error.where.empty())
        text += ": " + error.where;
    if (!error.item.empty())
        text += " (" + error.item + ")";
    if (!error.detail.empty())
        text += " - " + error.detail;
    return text;
}

// Example: a settings file "/x/settings.txt" gives "/x/line.json".
std::filesystem::path line_settings_path(const std::filesystem::path& settings_file) {
    return settings_file.parent_path() / "line.json";
}

Result<LineSettings, LineSettingsError> parse_line_settings(std::string_view text) {
    // With allow_exceptions set to false, bad text yields a discarded value instead of throwing;
    // valid JSON that is an array or a number is also refused as NotJson.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return LineSettingsError{Code::NotJson, {}, {}, {}};
    LineSettings s;
    LineSettingsError error;
    std::string target(kTargetStation);
    const Json no_server = Json::object();
    // When there is no "server" block, an empty object stands in, so every server field keeps its
    // default.
    const Json& server = root.contains("server") ? root["server"] : no_server;
    if (!server.is_object())
        return LineSettingsError{Code::BadField, {}, "server", "not an object"};
    // A "password" key at the top level or inside "server" is refused whatever its value, even
    // null or empty; this check runs before any field is read.
    if (root.contains("password") || server.contains("password"))
        return LineSettingsError{Code::PasswordInFile, {}, "password", {}};
    // The && chain stops at the first field that fails, and that field's error is returned.
    // "records" is read into a local string that starts as "station", so a missing field means the
    // station target.
    const bool read = read_field(root, "station", s.station, error) &&
                      read_field(root, "operator", s.operator_name, error) &&
                      read_field(root, "serial_required", s.serial_required, error) &&
                      read_field(root, "sequence_mode", s.sequence_mode, error) &&
                      read_field(root, "fail_on_repeat", s.fail_on_repeat, error) &&
                      read_field(root, "fail_on_out_of_order", s.fail_on_out_of_order, error) &&
                      read_field(root, "records", target, error) &&
                      read_field(root, "records_file", s.records_file, error) &&
                      read_field(server, "host", s.server.host, error) &&
                      read_field(server, "port", s.server.port, error) &&
                      read_field(server, "database", s.server.database, error) &&
                      read_field(server, "user", s.server.user, error) &&
                      read_field(server, "service", s.server.service, error) &&
                      read_field(server, "through_pooler", s.server.through_pooler, error);
    if (!read)
        return error;
    // The comparison is exact, so "Server" is refused as BadField with item "records" and detail
    // "Server".
    if (target == kTargetServer)
        s.target = RecordsTarget::Server;
    else if (target != kTargetStation)
        return LineSettingsError{Code::BadField, {}, "records", target};
    // The range is checked on whatever value the port ended up with, read or default: 0 and 70000
    // are both refused, with the number as detail.
    if (s.server.port < 1 || s.server.port > 65535)
        return LineSettingsError{Code::BadField, {}, "port", std::to_string(s.server.port)};
    return s;
}

// Writes every field, including empty strings and defaults, so reading a file and saving it again
// adds any fields it lacked; no password key is ever written, so parse accepts this output.
std::string line_settings_text(const LineSettings& s) {
    Json root = {
        {"station", s.station},
        {"operator", s.operator_name},
        {"serial_required", s.serial_required},
        {"sequence_mode", s.sequence_mode},
        {"fail_on_repeat", s.fail_on_repeat},
        {"fail_on_out_of_order", s.fail_on_out_of_order},
        {"records", s.target == RecordsTarget::Server ? kTargetServer : kTargetStation},
        {"records_file", s.records_file},
        {"server",
         {{"host", s.server.host},
          {"port", s.server.port},
          {"database", s.server.database},
          {"user", s.server.user},
          {"service", s.server.service},
          {"through_pooler", s.server.through_pooler}}},
    };
    // Text that is not UTF-8 (a name pasted from elsewhere) is written with
    // replacement characters instead of failing the save.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// When exists fails on the path, it reports false through the ignored error_code, and the defaults
// are returned just as for a missing file.
Result<LineSettings, LineSettingsError> read_line_settings(const std::filesystem::path& file) {
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored))
        return LineSettings{};
    const Result<std::string> text = read_text_file(file);
    // The read error text becomes detail, and the path becomes where.
    if (!text)
        return LineSettingsError{Code::Unreadable, file.string(), {}, text.error()};
    auto parsed = parse_line_settings(*text);
    // Errors from parse_line_settings have an empty where; the path is filled in here so that
    // describe names the file.
    if (!parsed) {
        LineSettingsError error = parsed.failure();
        error.where = file.string();
        return error;
    }
    return parsed;
}

StatusOf<LineSettingsError> write_line_settings(const std::filesystem::path& file,
                                                const LineSettings& settings) {
    std::error_code ignored;
    // A failure to create the folder is ignored here; the write that follows then fails and is
    // reported as NotSaved.
    std::filesystem::create_directories(file.parent_path(), ignored);
    const Status written = write_file_atomic(file, line_settings_text(settings));
    if (!written)
        return LineSettingsError{Code::NotSaved, file.string(), {}, written.error()};
    return Ok{};
}

// Copies the wording of each kErrorWords row, in table order.
void add_line_settings_wordings(std::vector<Wording>& into) {
    for (const ErrorWording& row : kErrorWords)
        into.push_back(row.words);
}

}  // namespace lumivex
