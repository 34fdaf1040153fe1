// The production-line window beside the tester: the verdict of the last
// capture large enough to read from two metres (PASS green, FAIL red, with
// the key's name), why a capture passed no key, the learn-time warning, the
// unit's serial number (typed, or scanned by a barcode scanner that ends with
// Enter), sequence mode with the unit's keys, the station's settings and the
// state of the records. It follows the tester through TForm1's signals and
// its judge handler; every record is committed before its verdict is shown.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/records/line_session.h"
#include "core/records/line_settings.h"
#include "core/records/station_stores.h"
#include "core/text/words.h"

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

class CarrierRangesDialog;
class FileDialog;
class FitLabel;
struct TaskProgress;
class TForm1;
struct JudgedCapture;

class LineWindow : public QWidget {
    Q_OBJECT
  public:
    // Reads line.json beside `settings_file`. The records store is opened
    // when the first record or query needs it (a program that tests nothing
    // creates no records file), and at once when records wait from the last
    // run: a queue for the server (sent now) or a spill file (taken in).
    // The records are kept in what `stores` opens.
    LineWindow(TForm1& tester, StationStores& stores, const UiLanguage& language,
               std::filesystem::path settings_file, QWidget* parent = nullptr);
    ~LineWindow() override;

    // --- controls
    // The verdict area: large type in a place of its own that long texts
    // never widen; it grows with the window.
    QWidget* VerdictArea = nullptr;
    FitLabel* VerdictLabel = nullptr;  // PASS / FAIL and the key's name
    FitLabel* UnitLabel = nullptr;     // the serial under test and the key due next
    QLabel* ExplainLabel = nullptr;    // why a capture failed, what it did to the unit
    QLabel* WarningLabel = nullptr;    // learn-time warning
    QLabel* RecordsLabel = nullptr;    // the state of the records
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
    QPushButton* CarrierButton = nullptr;
    FileDialog* ExportDialog = nullptr;
    QTimer* ServerTimer = nullptr;  // looks at the sender's state
    QTimer* ScanTimer = nullptr;    // ends a burst of keys that was typed by hand
    QTimer* RetryTimer = nullptr;   // tries the store again while records wait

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
    static QColor out_of_turn_colour();
    static QColor not_recorded_colour();

    // --- barcode scanner
    // A scanner types its code faster than a hand does, and ends it with
    // Enter. While this window is shown, such a burst typed into any window
    // of the program goes to the serial field; keys typed by hand reach
    // their widget as always (held back for the gap below).
    static constexpr int kScanGapMs = 50;
    static constexpr int kScanShortest = 3;  // characters before the Enter
    // Milliseconds on a steady clock; a test may put its own here.
    std::function<std::int64_t()> scan_clock;

    // What reads every record for the export and the yield view. It runs on
    // a worker thread, so it opens connections of its own; a test may put
    // its own here.
    using RecordsReader = std::function<RecordResult<std::vector<Record>>(TaskProgress& progress)>;
    void set_records_reader(RecordsReader reader) { records_reader_ = std::move(reader); }

    // Before the program ends: records still waiting are written, or kept
    // in the spill file beside the database for the next start, and the
    // operator is told how many; when neither works the operator chooses.
    // False: stay (the operator would rather not lose them).
    bool may_exit();

    // Every record of the store the yield view and the export read: the
    // line's server when it is the target and answers, else this station's
    // file. Read on a worker thread while this thread handles events and a
    // progress dialog offers to cancel (a cancelled read gives Cancelled).
    RecordResult<std::vector<Record>> all_records();

    // --- handlers
    // Keeps the capture's record and shows its verdict; false when the store
    // refused the record.
    bool judged(const JudgedCapture& capture);
    void learned(int key);
    void cleared(int key);
    void test_file_opened(const QString& path, const std::string& text);
    void test_file_saved(const QString& path, const std::string& text);
    // Opens the window of the keys' carrier ranges (not modal); OK applies
    // them to the tester and writes them beside the test file, if there is one.
    CarrierRangesDialog* CarrierClick();
    void SerialEditReturn();
    void UnitDoneClick();
    // Ctrl+Enter: what the unit-done button does, when it may be pressed.
    void unit_done_key();
    void ApplyClick();
    void ExportClick();
    void rules_changed();
    void apply_language(Language language);

  Q_SIGNALS:
    // The yield button was pressed.
    void yieldRequested();

  protected:
    // Shown, the window opens the store to tell its state at once.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct HeldKey {
        QPointer<QWidget> target;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    bool scanner_key(QWidget* target, QKeyEvent* event);
    void release_held_keys();
    std::int64_t scan_now() const;
    RecordsReader default_reader();
    void set_verdict_colour(const QColor& colour);
    void build_controls();
    void show_settings();
    LineSettings settings_from_controls() const;
    void apply_settings();
    void open_store();
    RecordResult<std::unique_ptr<RecordStore>> open_local();
    // The line's server when the records go there.
    std::optional<ServerSettings> server() const;
    void ensure_store();
    void keep_retrying();
    void after_commit();
    void render();
    void render_records_state();
    void show_unit(const std::optional<UnitVerdict>& unit);
    void set_verdict(const QString& text, const QColor& colour);
    Language language() const { return language_.language(); }

    TForm1& tester_;
    StationStores& stores_;
    const UiLanguage& language_;
    std::filesystem::path settings_file_;
    LineSettings settings_;
    std::optional<LineSettingsError> settings_error_;
    std::filesystem::path records_file_;
    std::unique_ptr<StationStores::Sender> sender_;
    bool store_opened_ = false;
    // The store the station's stores opened last (others are put here by
    // use_store); only compared, never used.
    const RecordStore* opened_store_ = nullptr;
    std::optional<RecordError> server_error_;
    std::optional<RecordError> spill_error_;
    bool test_file_changed_ = false;

    // What the window shows, kept to be shown again in another language.
    std::optional<CaptureVerdict> last_;
    std::vector<double> last_levels_;
    double last_tolerance_ = 0;
    std::optional<UnitVerdict> last_unit_;
    std::optional<RecordError> serial_error_;
    std::optional<int> warning_key_;
    // The carrier ranges: the test file they are kept beside, why they could
    // not be read or written, and the last capture's carrier and refusals.
    QString test_file_path_;
    std::optional<std::string> carrier_problem_;
    std::optional<double> last_carrier_hz_;
    std::vector<int> wrong_carrier_;
    // What opening or saving a test file sets: its name and hash, no
    // learn-time warning, the path its carrier ranges are kept beside.
    void take_test_file(const QString& path, const std::string& text);
    void write_carrier_ranges();
    std::vector<int> warning_close_;
    double warning_tolerance_ = 0;
    QString status_;  // export or settings message
    std::vector<HeldKey> held_keys_;
    std::int64_t last_key_ms_ = 0;
    std::int64_t last_serial_key_ms_ = -1'000'000;
    bool replaying_ = false;
    RecordsReader records_reader_;
};

}  // namespace lumivex
