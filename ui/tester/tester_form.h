// The production tester window: 80 key panels, the selected key's data, the
// test report, the settings and the four commands, the mode title and the
// status line. The key table, the test file and the judging are core code
// (tester/); the handlers here call it and show the results.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>
#include <span>

#include "core/capture/channel_store.h"
#include "core/tester/judging.h"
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

    // The window's controls sit on a canvas of its full size inside a
    // scroll area, so that a screen smaller than the window reaches them all.
    QScrollArea* Scroll = nullptr;
    QWidget* Canvas = nullptr;
    static constexpr QSize kCanvasSize{997, 697};
    // The window's size on a screen whose free area is `available`: the
    // canvas, or as much of it as fits, with room for the scroll bars.
    static QSize fitted_size(const QSize& available);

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

    // The key table and the judging state.
    TesterState tester;

    // Sounds the pass tone; play_tone unless a test puts its own here.
    std::function<void(int frequency, int duration_ms)> tone;

    // Run when a capture has been judged, before its report lines are
    // written and its tones sound: it keeps the capture's record and answers
    // whether that worked. Also run after a key is learned or cleared, and
    // after a test file is opened (its path and text as read).
    std::function<bool(const JudgedCapture&)> on_judged;
    std::function<void(int key)> on_learned;
    std::function<void(int key)> on_cleared;
    std::function<void(const QString& path, const std::string& text)> on_test_file_opened;
    // Run when the tester's mode may have changed (learn, test, shown).
    std::function<void()> on_mode_changed;
    TesterMode tester_mode() const { return store_.tester_mode; }
    // The key table was written to a test file (the same as opening it).
    std::function<void(const QString& path, const std::string& text)> on_test_file_saved;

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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void mode_changed();
    void build_controls();
    void show_all_keys();
    void judge_capture();
    void start_flashing();
    void stop_flashing();

    ChannelStore& store_;
    UiLanguage& language_;
    // The selected key flashes (Timer2 runs): its name and limit can be set
    // and the next capture is learned into it.
    bool flashing_ = false;
};

}  // namespace lumivex
