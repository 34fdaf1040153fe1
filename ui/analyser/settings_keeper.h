// The settings file of the program: where it lives, what was read from it,
// and its reading at start-up and writing at close and Exit. The main window
// calls it at the named moments; the values it keeps for the tester wait here
// until the start-up tick hands them over.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "core/text/result.h"
#include "core/text/words.h"

class QWidget;

namespace lumivex {

// What the tester contributes to the file.
struct TesterSettings {
    QString pass_range;  // the pass range box's text
    bool sound_on = true;
};

class SettingsKeeper : public QObject {
    Q_OBJECT
  public:
    // Messages go to boxes over `window`.
    SettingsKeeper(UiLanguage& language, QWidget* window);

    // Reads the file: sets the language flag and keeps the tester's values.
    // Returns the coefficient text the file holds, if any. A missing or
    // damaged file is replaced by the default file, written with
    // `coefficient_text` (the edit box's text).
    std::optional<std::string> read_ir_set(const std::string& coefficient_text);
    void init_IR_set(const std::string& coefficient_text);
    void save_IR_set(const TesterSettings& tester, const std::string& coefficient_text);

    // The tester's values between reading the file and the start-up tick.
    QString ir_set_pass_range;
    QString ir_set_sound;

  Q_SIGNALS:
    // Emitted each time the settings are written.
    void settingsWritten();

  private:
    Status write_settings_file(const std::string& text);

    bool may_save_ = true;
    UiLanguage& language_;
    QWidget* window_;
};

}  // namespace lumivex
