/*
 * Exercises the tester window end to end through the TesterWindow fixture. SetUp starts the
 * program in English, triggers MenuItem12 and replaces the form's tone callback with a recorder,
 * so tests can count tones without sound. Tests drive the form's handlers directly or send real Qt
 * mouse and key events, and feed captures through hand_over, which waits for Timer1's single tick
 * to judge them. They then check the key table, panel colours and tooltips, both memos and the
 * status label. TesterFile adds a temporary directory and file helpers, and scripts each file
 * dialog's answer with FileDialog::answer_next before the button that opens it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include "core/capture/level_line.h"
#include "core/records/line_texts.h"
#include "core/tester/tester_texts.h"
#include "tests/gui_support.h"
#include "tests/ir_signals.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/status_label.h"

namespace lumivex {
namespace {

// A standard 32-bit code, bytes 00 FF 45 and `last_byte`: 68 levels.
std::vector<double> standard_code(int last_byte = 0xBA) {
    // The learn and file tests rely on two things about this code: its first two levels are 9000
    // and 4500, and its last, at index 67, is 40000.
    return test::nec_like({0x00, 0xFF, 0x45, last_byte});
}

// Converts a panel colour to a QColor so that it can be compared with KeyPanel::colour() and with
// grabbed pixels.
QColor rgb(PanelColour colour) {
    const Rgb c = panel_rgb(colour);
    return {c.red, c.green, c.blue};
}

class TesterWindow : public test::ProgramTest {
  protected:
    // Every test starts here, and the tests that follow expect the window to be in learn mode with
    // no key flashing.
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();  // English
        trigger("MenuItem12");
        // Replaces the tone output with a recorder, so each tone the form asks for is stored as a
        // (frequency, duration) pair in tones.
        form().tone = [this](int frequency, int duration) {
            tones.emplace_back(frequency, duration);
        };
    }

    TForm1& form() { return *program->Form1; }
    // Returns a reference into the live table, so a read made after a handler runs sees that
    // handler's changes.
    const Key& key(int k) { return form().tester_state().table.key(k); }
    QColor colour(int k) { return controls(form()).Panel(k)->colour(); }

    // Sends a real mouse click, so the panel's own click handling runs. PanelClick, by contrast,
    // calls the form's handler directly.
    void click(int k) { QTest::mouseClick(controls(form()).Panel(k), Qt::LeftButton); }

    // A capture from the box, handled at the tester's next Timer1 tick.
    void hand_over(const std::vector<double>& levels) {
        // The capture must start Timer1, or there is no tick to wait for. If the timer is not
        // active, the ASSERT ends this helper early, and the calling test then fails on its own
        // checks.
        capture(levels);
        ASSERT_TRUE(controls(form()).Timer1->isActive());
        // Timer1 stops after its single tick, so once it is inactive the capture has been handled.
        // Five seconds is only an upper bound.
        EXPECT_TRUE(test::wait_until([&] { return !controls(form()).Timer1->isActive(); }, 5000))
            << "never true: !controls(form()).Timer1->isActive()";
    }

    // Learns key k in learn mode through the window's handlers.
    void learn(int k, const QString& name, int limit, const std::vector<double>& levels) {
        // The order matters here. Learn mode comes first, then the click selects the key and
        // starts it flashing. The name and limit are typed next, and the direct Timer2 tick
        // applies them at once instead of after 300 ms. The capture comes last, because a capture
        // only learns a key while that key is flashing.
        form().Button3Click();
        form().PanelClick(k);
        controls(form()).Edit1->setText(name);
        controls(form()).Edit2->setText(QString::number(limit));
        form().Timer2Timer();
        hand_over(levels);
        ASSERT_EQ(key(k).key_learned, 1);
    }

    // On an empty memo, split returns one empty string, not an empty list. Tests that expect
    // nothing therefore check toPlainText().isEmpty() instead.
    QStringList report() { return controls(form()).Memo2->toPlainText().split(QLatin1Char('\n')); }
    QStringList memo1() { return controls(form()).Memo1->toPlainText().split(QLatin1Char('\n')); }

    std::vector<std::pair<int, int>> tones;
};

TEST_F(TesterWindow, ControlsAndPanelsStartAsDesigned) {
    // Design captions: a fresh start, before the start-up tick sets the language.
    start_program();
    trigger("N9");
    TForm1& f = form();
    EXPECT_TRUE(f.isVisible());
    // The designed controls sit on a canvas of the designed size; the window
    // is that size where the screen has room for it.
    EXPECT_EQ(controls(f).Canvas->size(), QSize(997, 697));
    EXPECT_EQ(controls(f).Panel999->parentWidget(), controls(f).Canvas);
    // On a screen with room to spare, the fitted size equals the canvas size.
    EXPECT_EQ(TForm1::fitted_size(QSize(1920, 1040)), QSize(997, 697));
    EXPECT_EQ(f.size(), TForm1::fitted_size(f.screen()->availableGeometry().size()));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("遥控器量产测试仪--2012"));
    EXPECT_EQ(controls(f).Panel999->geometry(), QRect(8, 8, 297, 649));
    for (int k = 1; k <= kKeyCount; ++k) {
        KeyPanel* panel = controls(f).Panel(k);
        ASSERT_NE(panel, nullptr) << k;
        EXPECT_EQ(panel->objectName(), QStringLiteral("Panel%1").arg(k));
        EXPECT_EQ(panel->parentWidget(), controls(f).Panel999);
        const int column = (k - 1) % 4;
        const int row = (k - 1) / 4;
        // Panels form a grid four columns wide with a 72 px column step and a 32 px row step, each
        // panel 65x25. For example, k=6 gives column 1 and row 1, so its rectangle is (80, 40, 65,
        // 25).
        EXPECT_EQ(panel->geometry(), QRect(8 + 72 * column, 8 + 32 * row, 65, 25)) << k;
        EXPECT_EQ(panel->text(), QString::number(k));
        EXPECT_EQ(panel->colour(), rgb(PanelColour::Grey));
    }
    // The panel is painted in its colour.
    EXPECT_EQ(controls(f).Panel(1)->grab().toImage().pixelColor(30, 4), QColor(143, 143, 143));
    // The starting selection is key 80, and report lines start counting at 1.
    EXPECT_EQ(f.tester_state().table.selected_key, 80);
    EXPECT_EQ(f.tester_state().report_number, 1);

    EXPECT_EQ(controls(f).Memo1->geometry(), QRect(312, 32, 665, 281));
    EXPECT_EQ(controls(f).Memo2->geometry(), QRect(584, 323, 393, 278));
    EXPECT_EQ(controls(f).GroupBox1->geometry(), QRect(312, 320, 265, 281));
    // The pass range list runs from 1% to 50% in steps of one, and 20% is chosen at start.
    EXPECT_EQ(controls(f).ComboBox1->count(), 50);
    EXPECT_EQ(controls(f).ComboBox1->itemText(0), QStringLiteral("1%"));
    EXPECT_EQ(controls(f).ComboBox1->itemText(49), QStringLiteral("50%"));
    EXPECT_EQ(controls(f).ComboBox1->currentText(), QStringLiteral("20%"));
    EXPECT_EQ(controls(f).Edit1->text(), QStringLiteral("1"));
    EXPECT_EQ(controls(f).Edit2->text(), QStringLiteral("72"));
    EXPECT_TRUE(controls(f).CheckBox1->isChecked());
    EXPECT_EQ(controls(f).CheckBox1->text(), QStringLiteral("声音提示"));
    EXPECT_EQ(controls(f).Label8->text(), QStringLiteral("测试报告:    "));
    EXPECT_EQ(controls(f).Label7->text(), QStringLiteral("遥控器学习模式 "));
    EXPECT_EQ(controls(f).Label7->geometry(), QRect(325, 616, 324, 25));
    EXPECT_EQ(controls(f).Label3->geometry(), QRect(327, 640, 634, 16));
    EXPECT_EQ(controls(f).Button1->text(), QStringLiteral("打开测试文件   "));
    EXPECT_EQ(controls(f).Button2->text(), QStringLiteral("保存测试文件   "));
    EXPECT_EQ(controls(f).Button3->text(), QStringLiteral("学习模式  "));
    EXPECT_EQ(controls(f).Button4->text(), QStringLiteral("测试模式  "));
    EXPECT_EQ(controls(f).Button5->text(), QStringLiteral("清除键 "));
    EXPECT_EQ(controls(f).GroupBox3->title(), QStringLiteral(" 设置 "));
    EXPECT_EQ(controls(f).Timer1->interval(), 100);
    EXPECT_EQ(controls(f).Timer2->interval(), 300);
    EXPECT_FALSE(controls(f).Timer2->isActive());
    EXPECT_EQ(controls(f).SaveDialog1->FileName, QStringLiteral("测试码"));
    EXPECT_EQ(controls(f).OpenDialog1->FileName, QStringLiteral("测试码"));
    EXPECT_EQ(controls(f).SaveDialog1->DefaultExt, QStringLiteral("*.txt"));
    EXPECT_EQ(controls(f).SaveDialog1->Filter,
              QStringLiteral("文本文件(.txt)|*.txt|Word文档|*.doc|所有文件|*.*"));
}

TEST_F(TesterWindow, AClickInLearnModeFlashesTheKeyAndACaptureLearnsIt) {
    ASSERT_EQ(store().tester_mode, TesterMode::Learn);
    click(5);
    // In learn mode, clicking an unlearned key starts Timer2 flashing it. Edit1 takes the key
    // number as its default name.
    EXPECT_TRUE(controls(form()).Timer2->isActive());
    EXPECT_EQ(form().tester_state().table.selected_key, 5);
    EXPECT_EQ(controls(form()).Edit1->text(), QStringLiteral("5"));
    // Grey and yellow in turn, every 300 ms.
    EXPECT_TRUE(test::wait_until([&] { return colour(5) == rgb(PanelColour::Yellow); }, 5000))
        << "never true: colour(5) == rgb(PanelColour::Yellow)";
    EXPECT_TRUE(test::wait_until([&] { return colour(5) == rgb(PanelColour::Grey); }, 5000))
        << "never true: colour(5) == rgb(PanelColour::Grey)";
    EXPECT_EQ(controls(form()).Label3->text(), qs(kFlashingHint.en));

    // What is typed names and limits the key within a tick.
    controls(form()).Edit1->setText(QStringLiteral("VOL+"));
    controls(form()).Edit2->setText(QStringLiteral("60"));
    // Timer2's next tick copies the edit boxes into the panel caption and the key's limit.
    EXPECT_TRUE(test::wait_until(
        [&] { return controls(form()).Panel(5)->text() == QStringLiteral("VOL+"); }, 5000))
        << "never true: controls(form()).Panel(5)->text() == QStringLiteral(\"VOL+\")";
    EXPECT_TRUE(test::wait_until([&] { return key(5).key_level_limit == 60; }, 5000))
        << "never true: key(5).key_level_limit == 60";

    const auto levels = standard_code();
    hand_over(levels);
    // The capture is stored whole, all 68 levels. The key turns sky blue, flashing stops, and
    // learning adds nothing to the report memo.
    EXPECT_EQ(key(5).key_learned, 1);
    EXPECT_EQ(key(5).key_level_count, 68);
    EXPECT_EQ(key(5).key_levels[67], 40000);
    EXPECT_EQ(colour(5), rgb(PanelColour::SkyBlue));
    EXPECT_FALSE(controls(form()).Timer2->isActive());
    // The English message is the key name followed directly by the fixed text, with no space
    // between them.
    EXPECT_EQ(controls(form()).Label3->text(),
              QStringLiteral("VOL+Keys has finished learning, can choose other keys or enter "
                             "the test mode"));
    EXPECT_TRUE(controls(form()).Memo2->toPlainText().isEmpty());
}

TEST_F(TesterWindow, SelectingAnotherKeyRestoresThePreviousKeysColour) {
    learn(12, QStringLiteral("POWER"), 72, standard_code());
    click(12);
    // A single flash tick makes the learned key grey, so the next check shows that leaving the key
    // restores its colour instead of keeping the flash phase.
    form().Timer2Timer();
    EXPECT_EQ(colour(12), rgb(PanelColour::Grey));
    click(5);
    // A learned key left while it flashes comes back light blue, not sky blue.
    EXPECT_EQ(colour(12), rgb(PanelColour::LightBlue));
    EXPECT_TRUE(controls(form()).Timer2->isActive());
    form().Timer2Timer();
    EXPECT_EQ(colour(5), rgb(PanelColour::Yellow));
    click(7);
    // Key 5 was yellow at the last tick but is unlearned, so it returns to grey.
    EXPECT_EQ(colour(5), rgb(PanelColour::Grey));
    EXPECT_EQ(form().tester_state().table.selected_key, 7);
}

TEST_F(TesterWindow, ClearKeyWorksOnlyWhileAKeyFlashes) {
    learn(9, QStringLiteral("MUTE"), 50, standard_code());
    const QString status = controls(form()).Label3->text();
    // Learn mode, nothing flashing.
    form().Button5Click();
    EXPECT_EQ(key(9).key_learned, 1);
    EXPECT_EQ(controls(form()).Label3->text(), status);
    // Test mode: a click shows the key but does not flash it.
    form().Button4Click();
    click(9);
    EXPECT_FALSE(controls(form()).Timer2->isActive());
    form().Button5Click();
    EXPECT_EQ(key(9).key_learned, 1);

    form().Button3Click();
    click(9);
    form().Button5Click();
    EXPECT_EQ(controls(form()).Label3->text(), QStringLiteral("MUTEKey data has been cleared "));
    // Clearing resets the learned flag and the level count but keeps the limit. The stored levels
    // remain too: index 0 still holds 9000.
    EXPECT_EQ(key(9).key_learned, 0);
    EXPECT_EQ(key(9).key_level_count, 0);
    EXPECT_EQ(key(9).key_level_limit, 50);
    EXPECT_EQ(key(9).key_levels[0], 9000);
    EXPECT_EQ(colour(9), rgb(PanelColour::Grey));
    EXPECT_FALSE(controls(form()).Timer2->isActive());
}

TEST_F(TesterWindow, PassesToggleRedAndSkyBlueWithOneToneEach) {
    const auto levels = standard_code();
    learn(3, QStringLiteral("A"), 72, levels);
    learn(9, QStringLiteral("B"), 72, levels);
    // Key 20 differs from keys 3 and 9 only in the last byte, so one capture can match 3 and 9
    // together but not 20.
    learn(20, QStringLiteral("C"), 72, standard_code(0x00));
    form().Button4Click();
    EXPECT_EQ(store().tester_mode, TesterMode::Test);
    EXPECT_EQ(controls(form()).Label7->text(), qs(kTestModeTitle.en));
    EXPECT_EQ(controls(form()).Label3->text(), qs(kTestModePrompt.en));

    hand_over(levels);
    // A single capture that matches two keys gives two report lines, each with its own number, and
    // one 450 Hz, 100 ms tone per match.
    EXPECT_EQ(report(), (QStringList{QStringLiteral("1:  key A passed "),
                                     QStringLiteral("2:  key B passed ")}));
    EXPECT_EQ(tones, (std::vector<std::pair<int, int>>{{450, 100}, {450, 100}}));
    EXPECT_EQ(colour(3), rgb(PanelColour::Red));
    EXPECT_EQ(colour(9), rgb(PanelColour::Red));
    EXPECT_EQ(colour(20), rgb(PanelColour::LightBlue));  // selected when test mode began

    hand_over(levels);
    // A second pass toggles each matched key from red to sky blue and adds another two tones.
    EXPECT_EQ(colour(3), rgb(PanelColour::SkyBlue));
    EXPECT_EQ(tones.size(), 4u);

    // With the sound box unchecked a pass is still reported and coloured red, but no tone is
    // added.
    controls(form()).CheckBox1->setChecked(false);
    hand_over(standard_code(0x00));
    EXPECT_EQ(report().back(), QStringLiteral("5:  key C passed "));
    EXPECT_EQ(colour(20), rgb(PanelColour::Red));
    EXPECT_EQ(tones.size(), 4u);

    hand_over({2400, 600, 1200, 600});
    // A capture that matches no key is reported as None and still uses up a number: six lines have
    // been written, so the next is 7.
    EXPECT_EQ(report().back(), QStringLiteral("6:  None "));
    EXPECT_EQ(form().tester_state().report_number, 7);
}

TEST_F(TesterWindow, ATruncatedCaptureFailsThoughTheHandOffStillHoldsAWholeOne) {
    const auto levels = standard_code();
    learn(1, QStringLiteral("OK"), 72, levels);
    form().Button4Click();
    hand_over(levels);
    ASSERT_EQ(report().back(), QStringLiteral("1:  key OK passed "));
    // The first half of the same code: the rest of tester_levels is still the
    // earlier capture's.
    hand_over(std::vector<double>(levels.begin(), levels.begin() + 34));
    ASSERT_EQ(store().tester_level_count, 34);
    EXPECT_EQ(store().tester_levels[67], 40000);
    EXPECT_EQ(report().back(), QStringLiteral("2:  None "));
    // The failed capture adds no tone, so the single tone from the first pass is all there is.
    EXPECT_EQ(tones.size(), 1u);
}

TEST_F(TesterWindow, AnUnreadablePassRangeIsReportedAndTheCaptureIsNotJudged) {
    const auto levels = standard_code();
    learn(1, QStringLiteral("OK"), 72, levels);
    form().Button4Click();
    // Three ranges are refused: text that is not a number, a number without a percent sign, and an
    // empty box.
    for (const QString& range : {QStringLiteral("abc%"), QStringLiteral("20"), QString()}) {
        controls(form()).ComboBox1->setEditText(range);
        hand_over(levels);
        EXPECT_TRUE(controls(form()).Memo2->toPlainText().isEmpty()) << to_std(range);
        EXPECT_EQ(controls(form()).Label3->text(),
                  qs(pass_range_unreadable(to_std(range), Language::English)));
        // A refused range writes no line, uses no report number and sounds no tone. That is why
        // the later accepted capture is still numbered 1.
        EXPECT_EQ(form().tester_state().report_number, 1);
        EXPECT_TRUE(tones.empty());
    }
    controls(form()).ComboBox1->setEditText(QStringLiteral("5%"));
    hand_over(levels);
    EXPECT_EQ(report(), QStringList{QStringLiteral("1:  key OK passed ")});
}

TEST_F(TesterWindow, TheLimitBoxTakesOnlyDigitsAndBackspace) {
    controls(form()).Edit2->clear();
    // Keystrokes are filtered one by one, so only the digits 1, 2 and 3 get in and their order is
    // kept.
    QTest::keyClicks(controls(form()).Edit2, QStringLiteral("a1-2 x3.+"));
    EXPECT_EQ(controls(form()).Edit2->text(), QStringLiteral("123"));
    QTest::keyClick(controls(form()).Edit2, Qt::Key_Backspace);
    EXPECT_EQ(controls(form()).Edit2->text(), QStringLiteral("12"));
}

TEST_F(TesterWindow, AnEmptyLimitAtAFlashTickKeepsTheKeysLimit) {
    learn(4, QStringLiteral("CH+"), 60, standard_code());
    click(4);
    EXPECT_EQ(controls(form()).Edit2->text(), QStringLiteral("60"));
    controls(form()).Edit2->clear();
    // An empty limit box at a flash tick leaves the stored limit at 60, while any digits typed are
    // applied on the next tick.
    form().Timer2Timer();
    EXPECT_EQ(key(4).key_level_limit, 60);
    controls(form()).Edit2->setText(QStringLiteral("40"));
    form().Timer2Timer();
    EXPECT_EQ(key(4).key_level_limit, 40);
}

TEST_F(TesterWindow, ALearnedKeyShowsItsLevelsBitsAndBytes) {
    learn(7, QStringLiteral("VOL+"), 66, standard_code());
    form().Button4Click();
    // In test mode a click shows a learned key without flashing it and loads its name and limit
    // into the edit boxes.
    click(7);
    EXPECT_FALSE(controls(form()).Timer2->isActive());
    EXPECT_EQ(controls(form()).Edit1->text(), QStringLiteral("VOL+"));
    EXPECT_EQ(controls(form()).Edit2->text(), QStringLiteral("66"));
    const QStringList lines = memo1();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("number:7  key name:VOL+  Level number:68"));
    // Levels are numbered from 1 and alternate between H and L. Only the ends of this long line
    // are checked.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1H_9000 2L_4500 3H_560 4L_560 ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" 67H_560 68L_40000 ")));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3],
              QStringLiteral("channel 1:(Lead code)+ 00000000 11111111 10100010 01011101 "));
    EXPECT_EQ(lines[4], QStringLiteral("HEX data:                 00       FF       45       BA"));
}

TEST_F(TesterWindow, AnUnlearnedKeyEmptiesBothMemosAndTheReportKeepsCounting) {
    const auto levels = standard_code();
    learn(1, QStringLiteral("OK"), 72, levels);
    form().Button4Click();
    hand_over(levels);
    hand_over(levels);
    click(2);
    EXPECT_TRUE(controls(form()).Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(controls(form()).Memo2->toPlainText().isEmpty());
    hand_over(levels);
    EXPECT_EQ(report(), QStringList{QStringLiteral("3:  key OK passed ")});
}

TEST_F(TesterWindow, ACaptureInLearnModeWithNoKeyFlashingChangesNothing) {
    // SetUp leaves no key flashing, so a capture in learn mode learns nothing and writes no
    // report.
    hand_over(standard_code());
    for (int k = 1; k <= kKeyCount; ++k)
        EXPECT_EQ(key(k).key_learned, 0);
    EXPECT_TRUE(controls(form()).Memo2->toPlainText().isEmpty());
    EXPECT_EQ(form().tester_state().report_number, 1);
}

class TesterFile : public TesterWindow {
  protected:
    // dir is a QTemporaryDir, so each test gets its own folder, which is removed with the fixture.
    QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& file) {
        QFile f(file);
        // A file that cannot be opened reads as an empty array, so comparisons fail instead of
        // throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(TesterFile, SaveAndOpenRestoreTheTableAndSwitchToTestMode) {
    learn(2, QStringLiteral("电源 W MAX"), 60, standard_code());
    // Key 5 has an empty name and only two levels. It checks that an empty name is saved as a bare
    // N.
    learn(5, QString(), 72, {9000, 4500});
    const QString file = path("keys");
    // The chosen path has no extension, and the file is written with .txt added.
    FileDialog::answer_next(file);
    form().Button2Click();
    EXPECT_EQ(controls(form()).Label3->text(), qs(kTestFileSaved.en));
    // Each learned key is saved as a header line giving its number, name, level count and limit,
    // followed by its level line. CRLF ends every line, and end_test closes the file.
    const std::string expected = "P2_test N电源 W MAX W68 MAX60\r\n" + level_line(standard_code()) +
                                 "\r\nP5_test N W2 MAX72\r\n1H_9000 2L_4500 \r\nend_test\r\n";
    EXPECT_EQ(read(file + QStringLiteral(".txt")).toStdString(), expected);

    // Another table in the window; opening brings the saved one back.
    form().Button3Click();
    // Key 2 is cleared and key 40 learned, so the table differs from the saved one before the file
    // is opened.
    click(2);
    form().Button5Click();
    learn(40, QStringLiteral("other"), 72, {9000, 2250});
    click(40);  // flashing
    // The open dialog's filter is checked when the dialog is shown, and returning nullopt cancels
    // it.
    FileDialog::answer_next([](const FileDialog& d) -> std::optional<QString> {
        EXPECT_EQ(d.Filter, QStringLiteral("文本文件(*.txt)|*.txt"));
        return std::nullopt;
    });
    form().Button1Click();  // cancelled: nothing happens
    EXPECT_EQ(key(40).key_learned, 1);
    EXPECT_TRUE(controls(form()).Timer2->isActive());

    // Opening a file that has end_test switches to test mode and stops flashing.
    FileDialog::answer_next(file + QStringLiteral(".txt"));
    form().Button1Click();
    EXPECT_EQ(controls(form()).Label3->text(), qs(kTestFileImported.en));
    EXPECT_EQ(controls(form()).Label7->text(), qs(kTestModeTitle.en));
    EXPECT_EQ(store().tester_mode, TesterMode::Test);
    EXPECT_FALSE(controls(form()).Timer2->isActive());
    EXPECT_EQ(key(2).key_learned, 1);
    EXPECT_EQ(key(2).key_level_count, 68);
    EXPECT_EQ(key(2).key_level_limit, 60);
    EXPECT_EQ(controls(form()).Panel(2)->text(), QStringLiteral("电源 W MAX"));
    EXPECT_EQ(colour(2), rgb(PanelColour::SkyBlue));
    EXPECT_EQ(controls(form()).Panel(5)->text(), QString());
    // Opening replaces the whole table, so key 40, which the file does not hold, becomes
    // unlearned. Its caption is left as it was.
    EXPECT_EQ(key(40).key_learned, 0);
    EXPECT_EQ(colour(40), rgb(PanelColour::Grey));  // selected, not learned
    EXPECT_EQ(controls(form()).Panel(40)->text(), QStringLiteral("other"));
}

TEST_F(TesterFile, ARefusedFileLeavesTableModeColoursAndFlashingAsTheyWere) {
    learn(3, QStringLiteral("A"), 72, standard_code());
    form().Button4Click();
    hand_over(standard_code());  // key 3 red
    form().Button3Click();
    click(10);  // flashing, learn mode
    const QColor colour3 = colour(3);
    const QColor colour10 = colour(10);
    const QString file = path("bad.txt");
    // The first record is valid, but the second header gives W2x as its count, so the whole file
    // is refused.
    write(file,
          "P1_test Nok W2 MAX72\r\n1H_9000 2L_4500 \r\nP2_test NW W2x MAX72\r\n"
          "1H_1 2L_2 \r\nend_test\r\n");
    FileDialog::answer_next(file);
    form().Button1Click();
    // The refusal names the third line, the header with the bad count, and a LevelCount fault.
    EXPECT_EQ(controls(form()).Label3->text(),
              qs(test_file_refused(3, TestFileFault::LevelCount, Language::English)));
    EXPECT_EQ(key(3).key_learned, 1);
    EXPECT_EQ(colour(3), colour3);
    EXPECT_EQ(colour(10), colour10);
    EXPECT_EQ(key(3).key_toggle, 1);
    // Key 1 is not loaded from the valid first record, so nothing from a refused file reaches the
    // table.
    EXPECT_EQ(key(1).key_learned, 0);
    EXPECT_EQ(controls(form()).Panel(1)->text(), QStringLiteral("1"));
    EXPECT_EQ(store().tester_mode, TesterMode::Learn);
    EXPECT_TRUE(controls(form()).Timer2->isActive());

    // A path that does not exist gives a read error, and the table is left unchanged.
    FileDialog::answer_next(path("missing.txt"));
    form().Button1Click();
    EXPECT_TRUE(controls(form()).Label3->text().startsWith(
        QStringLiteral("The test file cannot be read: ")));
    EXPECT_EQ(key(3).key_learned, 1);
}

TEST_F(TesterFile, AFailedSaveSaysSoAndLeavesTheOldFileWhole) {
    const QString file = path("keys.txt");
    write(file, "end_test\r\n");
    learn(1, QStringLiteral("OK"), 72, standard_code());
    // A folder that does not exist makes the save fail, and the status line says so.
    FileDialog::answer_next(path("no such folder/keys.txt"));
    form().Button2Click();
    EXPECT_TRUE(
        controls(form()).Label3->text().startsWith(QStringLiteral("The test file was not saved: ")))
        << to_std(controls(form()).Label3->text());
    FileDialog::answer_next(std::nullopt);
    form().Button2Click();  // cancelled
    // Neither the failed save nor the cancelled one touches the existing keys.txt.
    EXPECT_EQ(read(file), QByteArray("end_test\r\n"));
    EXPECT_EQ(key(1).key_learned, 1);
}

TEST_F(TesterFile, AFileWithoutTheEndLineLoadsItsKeysSilently) {
    form().Button3Click();
    click(10);
    const QString status = controls(form()).Label3->text();
    const QString file = path("open.txt");
    // This file has no end_test line, yet its key is still loaded.
    write(file, "P1_test Nok W2 MAX72\r\n1H_9000 2L_4500 \r\n");
    FileDialog::answer_next(file);
    form().Button1Click();
    EXPECT_EQ(key(1).key_learned, 1);
    EXPECT_EQ(controls(form()).Panel(1)->text(), QStringLiteral("ok"));
    // Without end_test, the mode, the status line and the flashing all stay as they were, unlike
    // after a full open.
    EXPECT_EQ(store().tester_mode, TesterMode::Learn);
    EXPECT_EQ(controls(form()).Label3->text(), status);
    EXPECT_TRUE(controls(form()).Timer2->isActive());
}

TEST_F(TesterWindow, OnAScreenOf1366By768EveryControlCanBeReached) {
    // 768 pixels less a 40-pixel task bar; the title bar needs room too.
    const QSize available(1366, 728);
    const QSize fitted = TForm1::fitted_size(available);
    EXPECT_LE(fitted.height() + 30, available.height());
    EXPECT_LE(fitted.width(), available.width());
    TForm1& f = form();
    f.resize(fitted);
    QApplication::processEvents();
    EXPECT_EQ(f.size(), fitted);
    // The window shrinks but the canvas keeps its designed size, so the scroll area, not the
    // layout, makes the controls reachable.
    EXPECT_EQ(controls(f).Canvas->size(), QSize(997, 697));  // the controls keep their places
    const QRect viewport = controls(f).Scroll->viewport()->rect();
    // The viewport is at least as wide as the canvas, so only the height needs to scroll.
    EXPECT_GE(viewport.width(), 997);  // only the height scrolls
    for (QWidget* control : std::initializer_list<QWidget*>{
             controls(f).Button1, controls(f).Button2, controls(f).Button3, controls(f).Button4,
             controls(f).Button5, controls(f).Edit1, controls(f).Edit2, controls(f).ComboBox1,
             controls(f).CheckBox1, controls(f).Label3, controls(f).Label7, controls(f).Memo2,
             controls(f).Panel(80), controls(f).Panel(1)}) {
        // With zero margins, each control is scrolled just into view and must then lie fully
        // inside the viewport.
        controls(f).Scroll->ensureWidgetVisible(control, 0, 0);
        const QPoint at = control->mapTo(controls(f).Scroll->viewport(), QPoint(0, 0));
        EXPECT_TRUE(viewport.contains(QRect(at, control->size())))
            << control->objectName().toStdString();
    }
}

TEST_F(TesterWindow, ALearnedAirConditionerKeysTooltipGivesItsState) {
    const std::vector<double> heat =
        test::aircon_frame("Gree", "mode=heat,temperature=27,fan=high");
    // An empty frame would mean the helper could not build one, and learning from it would prove
    // nothing.
    ASSERT_FALSE(heat.empty());
    learn(4, QStringLiteral("HEAT"), 72, heat);
    const QString tip = controls(form()).Panel(4)->toolTip();
    // The tooltip of a learned air-conditioner key describes the frame's decoded state, starting
    // with the settings that built it.
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Gree, heat, 27 °C, fan high, power on, ")))
        << to_std(tip);
    learn(5, QStringLiteral("NEC"), 72, standard_code());
    EXPECT_TRUE(controls(form()).Panel(5)->toolTip().startsWith(QStringLiteral("NEC address")))
        << to_std(controls(form()).Panel(5)->toolTip());
}

TEST_F(TesterWindow, AKeyLearnedWithLimitZeroIsMarkedSuspectOnItsPanel) {
    learn(2, QStringLiteral("OK"), 72, standard_code());
    // A limit of 0 marks the key as suspect, while key 2 with limit 72 stays unmarked.
    learn(3, QStringLiteral("ZERO"), 0, standard_code(0x11));
    EXPECT_FALSE(controls(form()).Panel(2)->suspect());
    EXPECT_TRUE(controls(form()).Panel(3)->suspect());
    EXPECT_TRUE(controls(form()).Panel(3)->toolTip().startsWith(qs(kSuspectKeyTip.en)));
    // The caption and colour stay as they are; the mark sits in the corner.
    EXPECT_EQ(controls(form()).Panel(3)->text(), QStringLiteral("ZERO"));
    const QImage panel = controls(form()).Panel(3)->grab().toImage();
    // The suspect mark does not change the panel's sky-blue fill. The mark is read two pixels
    // inside the top-right corner of its rectangle.
    EXPECT_EQ(panel.pixelColor(30, 4), rgb(PanelColour::SkyBlue));
    EXPECT_EQ(
        panel.pixelColor(controls(form()).Panel(3)->suspect_mark().topRight() + QPoint(-2, 2)),
        KeyPanel::suspect_colour());
    // Cleared, the key is no longer suspect.
    form().Button3Click();
    // Clearing needs learn mode and the key flashing, and PanelClick provides the flashing here.
    form().PanelClick(3);
    form().Button5Click();
    EXPECT_FALSE(controls(form()).Panel(3)->suspect());
}

// ---- user text, long messages and typed input

// A label's picture as the user sees it.
QImage picture_of(QWidget* widget) {
    // grab renders the widget as it stands, so two labels that look the same give equal images.
    return widget->grab().toImage();
}

TEST_F(TesterWindow, AKeyNameWithMarkupIsShownAsTypedOnItsPanelAndInTheStatusLine) {
    const QString name = QStringLiteral("<b>MUTE</b>");
    learn(9, name, 50, standard_code());
    EXPECT_EQ(controls(form()).Panel(9)->text(), name);
    // Each label looks exactly like a label that shows the same text as
    // plain text; read as markup it would be bold and without the tags.
    for (QLabel* shown :
         std::initializer_list<QLabel*>{controls(form()).Panel(9), controls(form()).Label3}) {
        SCOPED_TRACE(shown->objectName().toStdString());
        // The reference label shares the parent, font, palette, frame and geometry of the label it
        // copies, and is set to plain text. Equal images therefore show that the tags were drawn
        // as characters.
        QLabel plain(shown->parentWidget());
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(shown->font());
        plain.setPalette(shown->palette());
        plain.setAutoFillBackground(shown->autoFillBackground());
        plain.setAlignment(shown->alignment());
        plain.setFrameStyle(shown->frameStyle());
        plain.setLineWidth(shown->lineWidth());
        plain.setGeometry(shown->geometry());
        plain.setText(shown->text());
        EXPECT_EQ(picture_of(shown), picture_of(&plain));
    }
}

TEST_F(TesterWindow, AStatusMessageWiderThanTheLineIsElidedWithTheWholeTextKept) {
    const QString whole = QStringLiteral(
        "Test file line 12 cannot be read: the record header is not "
        "\"P<key>_test N<name> W<count> MAX<limit>\". The file was not opened.");
    controls(form()).Label3->setText(whole);
    // This cast assumes that Label3 is a StatusLabel.
    const auto* status = static_cast<StatusLabel*>(controls(form()).Label3);
    EXPECT_EQ(status->text(), whole);
    // text() keeps the whole message, while shown_text() is cut to the label width and ends with
    // an ellipsis (U+2026).
    EXPECT_TRUE(status->shown_text().endsWith(QChar(0x2026))) << status->shown_text().toStdString();
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->shown_text()), status->width());
    // A message that fits is shown whole.
    controls(form()).Label3->setText(qs(kTestModePrompt.en));
    EXPECT_EQ(status->shown_text(), qs(kTestModePrompt.en));
}

TEST_F(TesterWindow, ANameWithLineBreaksIsKeptOnOneLine) {
    learn(4, QStringLiteral("VOL\r\n+"), 60, standard_code());
    // Carriage return and line feed are removed from the name, leaving VOL+. The cleaned name is
    // written back to Edit1 and to the panel.
    EXPECT_EQ(key(4).name, "VOL+");
    EXPECT_EQ(controls(form()).Edit1->text(), QStringLiteral("VOL+"));
    EXPECT_EQ(controls(form()).Panel(4)->text(), QStringLiteral("VOL+"));
}

TEST_F(TesterWindow, OnlyDigitsEnterTheLevelLimitBoxAlsoWhenPasted) {
    controls(form()).Edit2->clear();
    // A pasted string containing anything other than digits is refused whole, not filtered as
    // typed keys are, so the box stays empty.
    controls(form()).Edit2->insert(QStringLiteral("72ab五"));
    EXPECT_EQ(controls(form()).Edit2->text(), QString());
    controls(form()).Edit2->insert(QStringLiteral("68"));
    EXPECT_EQ(controls(form()).Edit2->text(), QStringLiteral("68"));
}

TEST_F(TesterWindow, ACaptureWhileTheHandOffIsPendingDoesNotPostponeIt) {
    // The tick comes 100 ms after the first capture; a second one 60 ms
    // later leaves at most 40 ms to wait (a restart would leave 100).
    capture(standard_code());
    ASSERT_TRUE(controls(form()).Timer1->isActive());
    // The first capture's tick is due at 100 ms, and this wait brings time to 60 ms.
    QTest::qWait(60);
    capture(standard_code());
    // If the tick has already come, there is nothing to check. Otherwise the remaining time must
    // stay under 70 ms, which allows slack over the 40 ms left when the timer is not restarted.
    if (controls(form()).Timer1->isActive()) {
        EXPECT_LT(controls(form()).Timer1->remainingTime(), 70);
    }
    EXPECT_TRUE(test::wait_until([&] { return !controls(form()).Timer1->isActive(); }, 5000))
        << "never true: !controls(form()).Timer1->isActive()";
}

}  // namespace
}  // namespace lumivex
