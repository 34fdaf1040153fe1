#include "storage/settings_keeper.h"

#include <cstdlib>
#include <filesystem>

#include <QWidget>

#include "storage/settings_file.h"
#include "storage/text_file.h"
#include "widgets/message_box.h"
#include "widgets/qt_text.h"

namespace lumivex {

namespace {

namespace fs = std::filesystem;

Status write_settings(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    return write_file_atomic(path, text);
}

#if defined(_WIN32)
std::optional<std::string> env_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}
#endif

// The file read at start: where the settings live. On Windows a file that
// could not be written at "c:\IR_SET.txt" lives in the user's folder instead.
fs::path settings_file_to_read() {
    const fs::path path = settings_path();
#if defined(_WIN32)
    std::error_code ec;
    if (std::getenv("LUMIVEX_SETTINGS") == nullptr && !fs::exists(path, ec)) {
        const fs::path fallback = fallback_settings_path(env_value);
        if (fs::exists(fallback, ec))
            return fallback;
    }
#endif
    return path;
}

}  // namespace

SettingsKeeper::SettingsKeeper(UiLanguage& language, QWidget* window)
    : QObject(window), language_(language), window_(window) {}

Status SettingsKeeper::write_settings_file(const std::string& text) {
    const fs::path path = settings_path();
    Status status = write_settings(path, text);
#if defined(_WIN32)
    if (!status && std::getenv("LUMIVEX_SETTINGS") == nullptr) {
        status = write_settings(fallback_settings_path(env_value), text);
    }
#endif
    return status;
}

void SettingsKeeper::init_IR_set(const std::string& coefficient_text) {
    const Status status = write_settings_file(default_settings_text(coefficient_text));
    if (!status)
        show_message(window_, qs(status.error()));
}

std::optional<std::string> SettingsKeeper::read_ir_set(const std::string& coefficient_text) {
    const fs::path path = settings_file_to_read();
    std::error_code ec;
    std::optional<std::string> text;
    if (fs::exists(path, ec)) {
        auto read = read_text_file(path);
        if (!read) {
            // Unreadable: go on with the defaults and leave the file alone.
            show_message(window_, qs(read.error()));
            ir_set_pass_range = qs(kDefaultPassRange);
            ir_set_sound = qs(kSoundOn);
            language_.ui_english = Language::English;
            return std::nullopt;
        }
        text = std::move(read.value());
    }
    const SettingsRead settings = parse_settings(text);
    if (settings.write_defaults)
        init_IR_set(coefficient_text);
    language_.ui_english = language_of(settings.ui_english);
    ir_set_pass_range = qs(settings.pass_range);
    ir_set_sound = qs(settings.sound);
    return settings.coefficient;
}

void SettingsKeeper::save_IR_set(const TesterSettings& tester,
                                 const std::string& coefficient_text) {
    const Status status = write_settings_file(settings_text(file_value(language_.ui_english),
                                                            to_std(tester.pass_range),
                                                            tester.sound_on, coefficient_text));
    if (!status)
        show_message(window_, qs(status.error()));
    Q_EMIT settingsWritten();
}

}  // namespace lumivex
