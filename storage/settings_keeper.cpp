#include "storage/settings_keeper.h"

#include <filesystem>

#include <QWidget>

#include "storage/settings_file.h"
#include "storage/text_file.h"
#include "widgets/message_box.h"
#include "widgets/qt_text.h"

namespace lumivex {

namespace fs = std::filesystem;

SettingsKeeper::SettingsKeeper(UiLanguage& language, QWidget* window)
    : QObject(window), language_(language), window_(window) {}

Status SettingsKeeper::write_settings_file(const std::string& text) {
    return lumivex::write_settings_file(settings_location(), text);
}

void SettingsKeeper::init_IR_set(const std::string& coefficient_text) {
    const Status status = write_settings_file(default_settings_text(coefficient_text));
    if (!status)
        show_message(window_, qs(status.error()));
}

std::optional<std::string> SettingsKeeper::read_ir_set(const std::string& coefficient_text) {
    const fs::path path = settings_file_to_read(settings_location());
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
