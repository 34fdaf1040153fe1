#include "ui/analyser/settings_keeper.h"

#include <filesystem>

#include <QWidget>

#include "core/text/settings_file.h"
#include "core/text/text_file.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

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
        show_message_later(window_, qs(status.error()));
}

std::optional<std::string> SettingsKeeper::read_ir_set(const std::string& coefficient_text) {
    // Never blocks and never destroys: a damaged file is kept aside, a file
    // that could not be read and anything that is no regular file are left
    // as they are and not written over at close.
    const SettingsStart start = start_settings(settings_file_to_read(settings_location()));
    may_save_ = start.may_save;
    if (start.write_defaults)
        init_IR_set(coefficient_text);
    language_.ui_english = language_of(start.values.ui_english);
    ir_set_pass_range = qs(start.values.pass_range);
    ir_set_sound = qs(start.values.sound);
    if (start.notice)
        show_message_later(window_, qs(describe(*start.notice, language_.language())));
    return start.values.coefficient;
}

void SettingsKeeper::save_IR_set(const TesterSettings& tester,
                                 const std::string& coefficient_text) {
    if (!may_save_) {
        Q_EMIT settingsWritten();  // nothing is written over a file that was not read
        return;
    }
    const Status status = write_settings_file(settings_text(file_value(language_.ui_english),
                                                            to_std(tester.pass_range),
                                                            tester.sound_on, coefficient_text));
    if (!status)
        show_message(window_, qs(status.error()));
    Q_EMIT settingsWritten();
}

}  // namespace lumivex
