// The production-line window beside the tester: the verdict of the last
// capture large enough to read from two metres (PASS green, FAIL red, with
// the key's name), why a capture passed no key, the learn-time warning, the
// unit's serial number (typed, or scanned by a barcode scanner that ends with
// Enter), sequence mode with the unit's keys, the station's settings and the
// state of the records. It follows the tester through TForm1's hooks; every
// record is committed before its verdict is shown.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "i18n/captions.h"
#include "records/line_session.h"
#include "records/line_settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace lumivex {

class FileDialog;
class RecordSender;
class TForm1;
struct JudgedCapture;

class LineWindow : public QWidget {
    Q_OBJECT
  public:
    // Reads line.json beside `settings_file`. The records store is opened
    // when the first record or query needs it: a program that tests nothing
    // creates no records file.
    LineWindow(TForm1& tester, const UiLanguage& language, std::filesystem::path settings_file,
               QWidget* parent = nullptr);
    ~LineWindow() override;

    // --- controls
    QLabel* VerdictLabel = nullptr;  // PASS / FAIL and the key's name
    QLabel* ExplainLabel = nullptr;  // why a capture failed, what it did to the unit
    QLabel* WarningLabel = nullptr;  // learn-time warning
    QLabel* RecordsLabel = nullptr;  // the state of the records
    QLabel* SerialCaption = nullptr;
    QLineEdit* SerialEdit = nullptr;
    QLabel* SerialLabel = nullptr;  // the unit's serial, or why a scan was refused
    QCheckBox* SerialRequiredCheck = nullptr;
    QCheckBox* SequenceCheck = nullptr;
    QPushButton* UnitDoneButton = nullptr;
    QLabel* UnitKeysCaption = nullptr;
    QListWidget* UnitKeysList = nullptr;
    QGroupBox* SettingsGroup = nullptr;
    QLabel* StationCaption = nullptr;
    QLineEdit* StationEdit = nullptr;
    QLabel* OperatorCaption = nullptr;
    QLineEdit* OperatorEdit = nullptr;
    QRadioButton* StationFileRadio = nullptr;
    QRadioButton* ServerRadio = nullptr;
    QLabel* HostCaption = nullptr;
    QLineEdit* HostEdit = nullptr;
    QLabel* PortCaption = nullptr;
    QSpinBox* PortSpin = nullptr;
    QLabel* DatabaseCaption = nullptr;
    QLineEdit* DatabaseEdit = nullptr;
    QLabel* UserCaption = nullptr;
    QLineEdit* UserEdit = nullptr;
    QLabel* ServiceCaption = nullptr;
    QLineEdit* ServiceEdit = nullptr;
    QLabel* PasswordNote = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* YieldButton = nullptr;
    FileDialog* ExportDialog = nullptr;
    QTimer* ServerTimer = nullptr;  // looks at the sender's state

    LineSession session;
    const LineSettings& settings() const { return settings_; }
    const std::filesystem::path& records_file() const { return records_file_; }

    // Uses `store` instead of the one the settings name (tests: a store that
    // fails).
    void use_store(std::unique_ptr<RecordStore> store);

    // The colours of the verdict area.
    static QColor pass_colour();
    static QColor fail_colour();
    static QColor waiting_colour();

    // What the yield button runs.
    std::function<void()> show_yield;

    // Every record of the store the yield view and the export read: the
    // line's server when it is the target and answers, else this station's
    // file.
    RecordResult<std::vector<Record>> all_records();

    // --- handlers
    void judged(const JudgedCapture& capture);
    void learned(int key);
    void cleared(int key);
    void test_file_opened(const QString& path, const std::string& text);
    void SerialEditReturn();
    void UnitDoneClick();
    void ApplyClick();
    void ExportClick();
    void rules_changed();
    void apply_language(Language language);

  protected:
    // Shown, the window opens the store to tell its state at once.
    void showEvent(QShowEvent* event) override;

  private:
    void build_controls();
    void show_settings();
    LineSettings settings_from_controls() const;
    void apply_settings();
    void open_store();
    void ensure_store();
    void after_commit();
    void render();
    void render_records_state();
    void show_unit(const std::optional<UnitVerdict>& unit);
    void set_verdict(const QString& text, const QColor& colour);
    Language language() const { return language_.language(); }

    TForm1& tester_;
    const UiLanguage& language_;
    std::filesystem::path settings_file_;
    LineSettings settings_;
    std::optional<LineSettingsError> settings_error_;
    std::filesystem::path records_file_;
    // Shared only so that a build without the databases never needs its destructor.
    std::shared_ptr<RecordSender> sender_;
    bool store_opened_ = false;
    std::optional<RecordError> server_error_;
    bool test_file_changed_ = false;

    // What the window shows, kept to be shown again in another language.
    std::optional<CaptureVerdict> last_;
    std::vector<double> last_levels_;
    double last_tolerance_ = 0;
    std::optional<UnitVerdict> last_unit_;
    std::optional<RecordError> serial_error_;
    std::optional<int> warning_key_;
    std::vector<int> warning_close_;
    double warning_tolerance_ = 0;
    QString status_;  // export or settings message
};

}  // namespace lumivex
