#include "storage/settings_file.h"

#include <cstdlib>
#include <vector>

#include "storage/text_file.h"

namespace lumivex {

namespace {

std::string upper_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string line_or_empty(const std::vector<std::string>& lines, std::size_t i) {
    return i < lines.size() ? lines[i] : std::string();
}

SettingsRead defaults_to_write() {
    SettingsRead read;
    read.write_defaults = true;
    return read;
}

}  // namespace

std::string trim_settings_line(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && static_cast<unsigned char>(line[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= ' ')
        --end;
    return std::string(line.substr(begin, end - begin));
}

SettingsRead parse_settings(std::optional<std::string_view> text) {
    if (!text)
        return defaults_to_write();
    const std::vector<std::string> lines = split_lines(*text);

    SettingsRead read;
    const std::string language = upper_ascii(trim_settings_line(line_or_empty(lines, 0)));
    if (language == "LANGUAGE=1") {
        read.ui_english = 1;
    } else if (language == "LANGUAGE=0") {
        read.ui_english = 0;
    } else {
        return defaults_to_write();
    }

    // The text after the first "=" up to and including the first "%"; empty
    // when there is no "%" or it stands before the "=".
    const std::string range = upper_ascii(trim_settings_line(line_or_empty(lines, 1)));
    const std::size_t eq = range.find('=');
    const std::size_t percent = range.find('%');
    const std::size_t i = eq == std::string::npos ? 0 : eq + 1;  // 1-based position of "="
    const std::size_t j = percent == std::string::npos ? 0 : percent + 1;
    read.pass_range = j > i ? range.substr(i, j - i) : std::string();

    read.sound = upper_ascii(trim_settings_line(line_or_empty(lines, 2)));

    std::string coefficient = trim_settings_line(line_or_empty(lines, 3));
    if (coefficient.empty())
        coefficient = kDefaultCoefficient;
    read.coefficient = coefficient;
    return read;
}

std::string settings_text(int ui_english, std::string_view pass_range, bool sound_on,
                          std::string_view coefficient) {
    const std::string range =
        pass_range.empty() ? std::string(kDefaultPassRange) : std::string(pass_range);
    return join_lines_crlf({ui_english == 1 ? "LANGUAGE=1" : "LANGUAGE=0", "PASS_RANGE=" + range,
                            std::string(sound_on ? kSoundOn : kSoundOff),
                            std::string(coefficient)});
}

std::string default_settings_text(std::string_view coefficient) {
    return settings_text(1, kDefaultPassRange, true, coefficient);
}

std::filesystem::path settings_path(const EnvLookup& getenv) {
    if (auto explicit_path = getenv("LUMIVEX_SETTINGS"); explicit_path && !explicit_path->empty()) {
        return std::filesystem::u8path(*explicit_path);
    }
#if defined(_WIN32)
    return std::filesystem::path("c:\\IR_SET.txt");
#else
    if (auto config = getenv("XDG_CONFIG_HOME"); config && !config->empty()) {
        return std::filesystem::u8path(*config) / "lumivex" / "IR_SET.txt";
    }
    const auto home = getenv("HOME");
    return std::filesystem::u8path(home ? *home : std::string(".")) / ".config" / "lumivex" /
           "IR_SET.txt";
#endif
}

std::filesystem::path fallback_settings_path(const EnvLookup& getenv) {
    const auto appdata = getenv("APPDATA");
    return std::filesystem::u8path(appdata ? *appdata : std::string(".")) / "Lumivex" /
           "IR_SET.txt";
}

namespace {

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

}  // namespace

std::filesystem::path settings_path() {
    return settings_path(process_env);
}

SettingsLocation settings_location(const EnvLookup& getenv) {
    SettingsLocation location{settings_path(getenv), std::nullopt};
#if defined(_WIN32)
    if (auto explicit_path = getenv("LUMIVEX_SETTINGS"); !explicit_path || explicit_path->empty())
        location.fallback = fallback_settings_path(getenv);
#endif
    return location;
}

SettingsLocation settings_location() {
    return settings_location(process_env);
}

std::filesystem::path settings_file_to_read(const SettingsLocation& location) {
    std::error_code ec;
    if (location.fallback && !std::filesystem::exists(location.file, ec) &&
        std::filesystem::exists(*location.fallback, ec)) {
        return *location.fallback;
    }
    return location.file;
}

namespace {

Status write_settings_at(const std::filesystem::path& path, std::string_view text) {
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    return write_file_atomic(path, text);
}

}  // namespace

Status write_settings_file(const SettingsLocation& location, std::string_view text) {
    Status status = write_settings_at(location.file, text);
    if (!status && location.fallback)
        status = write_settings_at(*location.fallback, text);
    return status;
}

}  // namespace lumivex
