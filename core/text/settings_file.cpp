/*
 * Reads, checks and writes the four-line settings file. At start-up, start_settings probes the
 * path through the file system before anything is opened. It turns the resulting state into a
 * plan, parses the text or takes the defaults, and moves a damaged or oversized file aside as
 * .bad. Along the way it records a notice that describe() later renders in the user's language.
 * settings_location and settings_file_to_read choose between the main file and, on Windows, a
 * per-user fallback. write_settings_file tries the main file first and the fallback only when that
 * fails.
 */
#include "core/text/settings_file.h"

#include "core/text/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/text/text_file.h"
#include "core/text/words.h"

namespace lumivex {

namespace {

// Folds only ASCII lowercase letters and leaves other bytes untouched, so the lines compare
// without regard to case.
std::string upper_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A missing line reads as empty, so a file of fewer than four lines still parses. A one-line file
// gets an empty range, an empty sound and the default coefficient.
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
    return std::string(trim_controls(line));
}

// Only the first line decides whether the text is settings. Anything other than LANGUAGE=1 or
// LANGUAGE=0, after trimming and upper-casing, gives the defaults with write_defaults set.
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
    // For "PASS_RANGE=35%", eq is 10 and percent is 13, so i is 11 and j is 14, and substr(11, 3)
    // gives "35%". With no "=", i is 0 and the text is taken from its start, so "35%" stays "35%".
    const std::size_t i = eq == std::string::npos ? 0 : eq + 1;  // 1-based position of "="
    const std::size_t j = percent == std::string::npos ? 0 : percent + 1;
    read.pass_range = j > i ? range.substr(i, j - i) : std::string();

    // The sound line is kept as read, whatever it says; settings_text writes back only kSoundOn or
    // kSoundOff.
    read.sound = upper_ascii(trim_settings_line(line_or_empty(lines, 2)));

    // An empty fourth line gives the default coefficient, so a file that names a language always
    // sets the coefficient.
    std::string coefficient = trim_settings_line(line_or_empty(lines, 3));
    if (coefficient.empty())
        coefficient = kDefaultCoefficient;
    read.coefficient = coefficient;
    return read;
}

std::string clean_settings_value(std::string_view text) {
    return without_control_characters(text);
}

std::string settings_text(int ui_english, std::string_view pass_range, bool sound_on,
                          std::string_view coefficient) {
    // A range that is empty, or only control characters, is written as the default, so the second
    // line never ends at "PASS_RANGE=".
    std::string range = clean_settings_value(pass_range);
    if (range.empty())
        range = kDefaultPassRange;
    return join_lines_crlf({ui_english == 1 ? "LANGUAGE=1" : "LANGUAGE=0", "PASS_RANGE=" + range,
                            std::string(sound_on ? kSoundOn : kSoundOff),
                            clean_settings_value(coefficient)});
}

std::string default_settings_text(std::string_view coefficient) {
    return settings_text(1, kDefaultPassRange, true, coefficient);
}

std::filesystem::path settings_path(const EnvLookup& getenv) {
    // The variable wins only when it is set and non-empty; an empty LUMIVEX_SETTINGS falls through
    // to the platform's path.
    if (auto explicit_path = getenv("LUMIVEX_SETTINGS"); explicit_path && !explicit_path->empty()) {
        return std::filesystem::u8path(*explicit_path);
    }
#if defined(_WIN32)
    return std::filesystem::path("c:\\IR_SET.txt");
#else
    if (auto config = getenv("XDG_CONFIG_HOME"); config && !config->empty()) {
        return std::filesystem::u8path(*config) / "lumivex" / "IR_SET.txt";
    }
    // Without HOME, the path is built under the current folder.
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

// Adapts std::getenv to EnvLookup, keeping an unset variable (nullopt) apart from an empty one.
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

namespace {

namespace fs = std::filesystem;

// Copies the UTF-8 bytes into a std::string, so paths shown in notices are UTF-8 whatever
// character type u8string uses.
std::string utf8_path(const fs::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

// Reads a regular file of at most kMaxSettingsBytes; nothing on failure, with
// the system's reason.
std::optional<std::string> read_settings_bytes(const fs::path& file, std::string& reason,
                                               bool& too_large) {
#if !defined(_WIN32)
    // Non-blocking, no controlling terminal: should the file have turned into
    // a pipe or device since it was looked at, opening does not wait.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    // fstat on the open descriptor checks the file actually opened, not the name looked at
    // earlier.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is repeated rather than reported.
            if (errno == EINTR)
                continue;
            reason = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // The limit is checked after each block, so at most one buffer past kMaxSettingsBytes is
        // held. A file that grew after its size was checked is caught here.
        if (bytes.size() > kMaxSettingsBytes) {
            too_large = true;
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
#else
    auto bytes = read_file_bytes(file, kMaxSettingsBytes);
    if (!bytes) {
        // Only a TooLarge failure marks the file as too large; every other failure leaves it
        // Unreadable.
        too_large = bytes.failure().code == FileReadError::Code::TooLarge;
        reason = describe(bytes.failure());
        return std::nullopt;
    }
    return std::move(bytes).value();
#endif
}

}  // namespace

SettingsFileProbe probe_settings_file(const fs::path& path) {
    SettingsFileProbe probe;
    // The state, the read and later saves all concern probe.file, the path saves go to, rather
    // than the path as given.
    probe.file = save_destination(path);
    std::error_code ec;
    // The not_found check comes before ec, so a missing path counts as Missing whatever ec holds.
    // symlink_status does not follow a link, so a link still found here is NotRegular with ELOOP's
    // text.
    const fs::file_status status = fs::symlink_status(probe.file, ec);
    if (status.type() == fs::file_type::not_found) {
        probe.state = SettingsFileState::Missing;
        return probe;
    }
    if (ec) {
        probe.state = SettingsFileState::Unreadable;
        probe.reason = ec.message();
        return probe;
    }
    if (status.type() != fs::file_type::regular) {
        probe.state = SettingsFileState::NotRegular;
        probe.reason = status.type() == fs::file_type::directory ? std::strerror(EISDIR)
                       : status.type() == fs::file_type::symlink ? std::strerror(ELOOP)
                                                                 : "not a regular file";
        return probe;
    }
    // When the size cannot be taken, this check is skipped and the read's own limit decides.
    const auto size = fs::file_size(probe.file, ec);
    if (!ec && size > kMaxSettingsBytes) {
        probe.state = SettingsFileState::TooLarge;
        return probe;
    }
    bool too_large = false;
    auto bytes = read_settings_bytes(probe.file, probe.reason, too_large);
    if (!bytes) {
        probe.state = too_large ? SettingsFileState::TooLarge : SettingsFileState::Unreadable;
        return probe;
    }
    probe.text = text_from_bytes(std::move(*bytes));
    // A file read whole is Damaged exactly when parsing finds no language on its first line.
    probe.state = parse_settings(*probe.text).write_defaults ? SettingsFileState::Damaged
                                                             : SettingsFileState::Read;
    return probe;
}

SettingsPlan plan_settings(SettingsFileState state) {
    switch (state) {
        case SettingsFileState::Missing:
            // Fields in order: use_file_values, keep_aside, write_defaults, may_save.
            return {false, false, true, true};
        case SettingsFileState::Read:
            return {true, false, false, true};
        case SettingsFileState::Damaged:
        case SettingsFileState::TooLarge:
            return {false, true, true, true};
        case SettingsFileState::Unreadable:
        case SettingsFileState::NotRegular:
            return {false, false, false, false};
    }
    // Reached only for a value outside the enumerators; every flag is then false, as for
    // Unreadable.
    return {};
}

Result<fs::path, SettingsFileError> keep_damaged_settings(const fs::path& file) {
    fs::path kept = file;
    // Appending to the whole name keeps the extension: IR_SET.txt becomes IR_SET.txt.bad.
    kept += ".bad";
    std::error_code ec;
    fs::rename(file, kept, ec);
    if (ec) {
        return SettingsFileError{
            SettingsFileError::Code::CannotKeep, utf8_path(file), {}, ec.message()};
    }
    return kept;
}

SettingsStart start_settings(const fs::path& path) {
    const SettingsFileProbe probe = probe_settings_file(path);
    const SettingsPlan plan = plan_settings(probe.state);
    SettingsStart start;
    start.values =
        plan.use_file_values ? parse_settings(*probe.text) : parse_settings(std::nullopt);
    // parse_settings(nullopt) sets this flag. It is cleared because start.write_defaults carries
    // the plan's decision instead.
    start.values.write_defaults = false;
    start.write_defaults = plan.write_defaults;
    start.may_save = plan.may_save;
    const std::string shown = utf8_path(path);
    if (plan.keep_aside) {
        auto kept = keep_damaged_settings(probe.file);
        if (!kept) {
            // Left as it is: neither the defaults nor a later save replace it.
            start.write_defaults = false;
            start.may_save = false;
            start.notice = kept.failure();
            // The notice shows the path the caller gave, while keep_damaged_settings reported the
            // resolved file.
            start.notice->path = shown;
        } else {
            // The notice pairs the path as given with the .bad path that sits beside the resolved
            // file.
            start.notice =
                SettingsFileError{SettingsFileError::Code::KeptAside, shown, utf8_path(*kept), {}};
        }
    } else if (probe.state == SettingsFileState::Unreadable) {
        start.notice =
            SettingsFileError{SettingsFileError::Code::Unreadable, shown, {}, probe.reason};
    } else if (probe.state == SettingsFileState::NotRegular) {
        start.notice =
            SettingsFileError{SettingsFileError::Code::NotRegular, shown, {}, probe.reason};
    }
    return start;
}

namespace {

// %1 the path, %2 where it was kept or why it could not be read.
constexpr Wording kKeptAside{"settings_file.kept_aside",
                             "设置文件%1内容不正常, 已保存为%2, 使用默认设置.",
                             "The settings file %1 holds no settings; it was kept as %2 and the "
                             "defaults are used."};
constexpr Wording kUnreadable{"settings_file.unreadable",
                              "设置文件%1无法读取(%2), 使用默认设置, 该文件保持不变.",
                              "The settings file %1 cannot be read (%2); the defaults are used and "
                              "the file is left as it is."};
constexpr Wording kNotRegular{"settings_file.not_regular",
                              "设置路径%1不是普通文件(%2), 使用默认设置, 不会保存到该处.",
                              "The settings path %1 is not a regular file (%2); the defaults are "
                              "used and nothing is saved there."};
constexpr Wording kCannotKeep{"settings_file.cannot_keep",
                              "设置文件%1内容不正常, 无法另存(%2), 使用默认设置, 该文件保持不变.",
                              "The settings file %1 holds no settings and could not be kept aside "
                              "(%2); the defaults are used and the file is left as it is."};

// CannotKeep, and any value outside the enumerators, gets the cannot-keep wording.
const Wording& words_of(SettingsFileError::Code code) {
    switch (code) {
        case SettingsFileError::Code::KeptAside:
            return kKeptAside;
        case SettingsFileError::Code::Unreadable:
            return kUnreadable;
        case SettingsFileError::Code::NotRegular:
            return kNotRegular;
        case SettingsFileError::Code::CannotKeep:
            break;
    }
    return kCannotKeep;
}

}  // namespace

std::string describe(const SettingsFileError& error, Language language) {
    // Only KeptAside fills %2 from kept_as; the other codes fill it with the system's reason.
    const std::string_view second =
        error.code == SettingsFileError::Code::KeptAside ? error.kept_as : error.detail;
    return fill_in(words_of(error.code).in(language), {error.path, second});
}

void add_settings_file_wordings(std::vector<Wording>& into) {
    for (const Wording* w : {&kKeptAside, &kUnreadable, &kNotRegular, &kCannotKeep})
        into.push_back(*w);
}

SettingsLocation settings_location(const EnvLookup& getenv) {
    SettingsLocation location{settings_path(getenv), std::nullopt};
#if defined(_WIN32)
    // A fallback is set only on Windows, and only when LUMIVEX_SETTINGS is unset or empty,
    // matching settings_path's choice.
    if (auto explicit_path = getenv("LUMIVEX_SETTINGS"); !explicit_path || explicit_path->empty())
        location.fallback = fallback_settings_path(getenv);
#endif
    return location;
}

SettingsLocation settings_location() {
    return settings_location(process_env);
}

std::filesystem::path settings_file_to_read(const SettingsLocation& location) {
    namespace fs = std::filesystem;
    if (!location.fallback)
        return location.file;
    // Saves go to the fallback only while `file` cannot be written, so the
    // file written last is the one the last save went to.
    std::error_code file_ec;
    std::error_code fallback_ec;
    const auto file_time = fs::last_write_time(location.file, file_ec);
    const auto fallback_time = fs::last_write_time(*location.fallback, fallback_ec);
    // If the fallback has no time, for instance because it is missing, the main file is read. If
    // only the main file fails, or the fallback is newer, the fallback is read. Equal times pick
    // the main file.
    if (fallback_ec)
        return location.file;
    if (file_ec || fallback_time > file_time)
        return *location.fallback;
    return location.file;
}

namespace {

Status write_settings_at(const std::filesystem::path& path, std::string_view text) {
    std::error_code ec;
    // Folder-creation errors are ignored; a folder that could not be made shows up as the write's
    // failure.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    return write_file_atomic(path, text);
}

}  // namespace

Status write_settings_file(const SettingsLocation& location, std::string_view text) {
    Status status = write_settings_at(location.file, text);
    // The fallback is tried only after the main file fails, so saves never touch it while the main
    // file can be written.
    if (!status && location.fallback)
        status = write_settings_at(*location.fallback, text);
    return status;
}

}  // namespace lumivex
