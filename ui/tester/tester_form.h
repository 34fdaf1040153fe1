// The production tester window: 80 key panels, the selected key's data, the
// test report, the settings and the four commands, the mode title and the
// status line. The key table, the test file and the judging are core code
// (tester/); the handlers here call it and show the results.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <span>

#include "core/capture/channel_store.h"
#include "core/tester/judging.h"
#include "core/tester/test_file.h"
#include "core/text/words.h"
#include "ui/analyser/settings_keeper.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace lumivex {

class FileDialog;

// A capture as judged, for the windows that follow the tester.
struct JudgedCapture {
    std::span<const double> levels;
    int level_count = 0;
    double tolerance = 0;
    std::span<const ReportLine> lines;
    // The carrier the capture's source gave (none from the box), and the keys
    // whose levels passed but whose required carrier range it lies outside.
    CaptureCarrier carrier;
    std::span<const int> wrong_carrier;
};

// A key panel: its caption is the key's name, its background the key's state.
class KeyPanel : public QLabel {
  public:
    KeyPanel(int key, QWidget* parent);
    int key() const { return key_; }
    QColor colour() const;
    void set_colour(const QColor& colour);
    // A suspect key (one that can never pass) carries a mark in its corner.
    void set_suspect(bool suspect);
    bool suspect() const { return suspect_; }
    std::function<void(int key)> on_click;

    // The mark's colour, and where it sits.
    static QColor suspect_colour();
    QRect suspect_mark() const;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int key_;
    bool suspect_ = false;
};

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    TForm1(ChannelStore& store, UiLanguage& language, QWidget* parent = nullptr);

    // The controls sit on a canvas of this size inside a scroll area.
    static constexpr QSize kCanvasSize{997, 697};
    // The window's size on a screen whose free area is `available`: the
    // canvas, or as much of it as fits, with room for the scroll bars.
    static QSize fitted_size(const QSize& available);

    // Sounds the pass tone; play_tone unless a test puts its own here.
    std::function<void(int frequency, int duration_ms)> tone;

    // Keeps the record of a capture that has been judged, before its report
    // lines are written and its tones sound, and answers whether that
    // worked: a pass that was not recorded gets no pass tone. One handler
    // only, since its answer decides; none set counts as recorded.
    using JudgeHandler = std::function<bool(const JudgedCapture&)>;
    void set_judge_handler(JudgeHandler handler) { judge_handler_ = std::move(handler); }
    TesterMode tester_mode() const { return store_.tester_mode; }
    // The carrier each key requires (see carrier_ranges.h); none: no key does.
    void set_carrier_ranges(CarrierRanges ranges) { carrier_ranges_ = std::move(ranges); }
    const CarrierRanges& carrier_ranges() const { return carrier_ranges_; }

    // --- what the other windows ask of the tester
    // A capture was stored in the hand-off area: it is learned or judged at
    // the next tick of Timer1.
    void capture_handed_over();
    // The settings file's pass range text and sound line ("SOUND=ON" or
    // "SOUND=OFF"; anything else leaves the sound switch as it is).
    void apply_settings(const QString& pass_range, const QString& sound_line);
    // The values the settings file keeps; an empty pass range box is set to
    // the default first.
    TesterSettings settings_to_save();
    // Every caption the language switch sets.
    void apply_language(Language language);
    // The learned keys and the pass range box's text, for comparisons.
    const KeyTable& learned_keys() const { return tester.table; }
    QString pass_range_text() const;
    // The judging state: the key table and the report's numbering.
    const TesterState& tester_state() const { return tester; }
    // The pass range box's tolerance; nothing when its text is unreadable.
    std::optional<double> tolerance() const;
    // The key selected (1..80, 0 before any).
    int selected_key() const { return tester.table.selected_key; }
    // Puts the cursor into the key name field with its text selected.
    void edit_key_name();
    // Shows `text` on the status line.
    void show_status(const QString& text);
    // Replaces the key table by the keys of an imported one (as a test file
    // gives them) and shows them; the mode stays as it is.
    void import_key_table(const TestFileContent& content);

    // --- handlers
    void FormCreate();
    void PanelClick(int k);  // Panel1Click .. Panel80Click
    void Timer1Timer();
    void Timer2Timer();
    void Button1Click();                    // open test file
    void Button2Click();                    // save test file
    void Button3Click();                    // learn mode
    void Button4Click();                    // test mode
    void Button5Click();                    // clear the flashing key
    bool Edit2KeyPress(QChar typed) const;  // true: the character is discarded
    // What the open button does with the chosen test file.
    void open_test_file_at(const QString& path);

    void clear_all_key();
    void compare_color();
    void display_data();
    void display_bit();

    // Shows key k's name and colour on its panel.
    void show_key(int k);

  Q_SIGNALS:
    // A key was learned, or cleared.
    void keyLearned(int key);
    void keyCleared(int key);
    // A test file was opened (its path and text as read), or the key table
    // written to one.
    void testFileOpened(const QString& path, const std::string& text);
    void testFileSaved(const QString& path, const std::string& text);
    // The tester's mode may have changed (learn, test, shown).
    void modeChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // The window's controls sit on a canvas of its full size inside a
    // scroll area, so that a screen smaller than the window reaches them all.
    QScrollArea* Scroll = nullptr;
    QWidget* Canvas = nullptr;

    // --- controls, by their names in the window
    QWidget* Panel999 = nullptr;
    std::array<KeyPanel*, kKeyCount + 1> key_panels{};  // key_panels[k] is Panel k (1..80)
    KeyPanel* Panel(int k) const { return key_panels.at(static_cast<std::size_t>(k)); }
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;  // settings
    QLabel* Label111 = nullptr;
    QLineEdit* Edit2 = nullptr;  // level limit
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // pass range
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;  // key name
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button5 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // commands
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;  // test report
    QLabel* Label8 = nullptr;
    QLabel* Label7 = nullptr;  // mode title
    QLabel* Label3 = nullptr;  // status line
    QTimer* Timer1 = nullptr;  // capture hand-off, one tick per capture
    QTimer* Timer2 = nullptr;  // flashing of the selected key
    FileDialog* OpenDialog1 = nullptr;
    FileDialog* SaveDialog1 = nullptr;

    void mode_changed();
    void build_controls();
    void show_all_keys();
    void judge_capture();
    void start_flashing();
    void stop_flashing();

    ChannelStore& store_;
    UiLanguage& language_;
    JudgeHandler judge_handler_;
    CarrierRanges carrier_ranges_;
    // The key table and the judging state.
    TesterState tester;
    // The selected key flashes (Timer2 runs): its name and limit can be set
    // and the next capture is learned into it.
    bool flashing_ = false;
};

}  // namespace lumivex
