// The main window's settings file: read once while the window is created,
// applied by the start-up timer, written at close and Exit.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "app/main_form.h"
#include "app/message_box.h"
#include "app/qt_text.h"
#include "storage/settings_file.h"
#include "storage/text_file.h"
#include "tester/tester_form.h"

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

Status TmainForm::write_settings_file(const std::string& text) {
    const fs::path path = settings_path();
    Status status = write_settings(path, text);
#if defined(_WIN32)
    if (!status && std::getenv("LUMIVEX_SETTINGS") == nullptr) {
        status = write_settings(fallback_settings_path(env_value), text);
    }
#endif
    return status;
}

void TmainForm::init_IR_set() {
    const Status status = write_settings_file(default_settings_text(to_std(Edit1->text())));
    if (!status)
        show_message(this, qs(status.error()));
}

void TmainForm::read_ir_set() {
    const fs::path path = settings_file_to_read();
    std::error_code ec;
    std::optional<std::string> text;
    if (fs::exists(path, ec)) {
        auto read = read_text_file(path);
        if (!read) {
            // Unreadable: go on with the defaults and leave the file alone.
            show_message(this, qs(read.error()));
            ir_set_pass_range = qs(kDefaultPassRange);
            ir_set_sound = qs(kSoundOn);
            language_.ui_english = 1;
            return;
        }
        text = std::move(read.value());
    }
    const SettingsRead settings = parse_settings(text);
    if (settings.write_defaults)
        init_IR_set();
    language_.ui_english = settings.ui_english;
    ir_set_pass_range = qs(settings.pass_range);
    ir_set_sound = qs(settings.sound);
    if (settings.coefficient)
        Edit1->setText(qs(*settings.coefficient));
}

void TmainForm::save_IR_set() {
    QString range;
    bool sound_on = true;
    if (form1_ != nullptr) {
        if (form1_->ComboBox1->currentText().isEmpty()) {
            form1_->ComboBox1->setEditText(qs(kDefaultPassRange));
        }
        range = form1_->ComboBox1->currentText();
        sound_on = form1_->CheckBox1->isChecked();
    }
    const Status status = write_settings_file(
        settings_text(language_.ui_english, to_std(range), sound_on, to_std(Edit1->text())));
    if (!status)
        show_message(this, qs(status.error()));
    Q_EMIT settingsWritten();
}

void TmainForm::apply_tester_settings() {
    if (form1_ == nullptr)
        return;
    form1_->ComboBox1->setEditText(ir_set_pass_range);
    if (ir_set_sound == qs(kSoundOn)) {
        form1_->CheckBox1->setChecked(true);
    } else if (ir_set_sound == qs(kSoundOff)) {
        form1_->CheckBox1->setChecked(false);
    }
}

}  // namespace lumivex
