/*
 * Tests that switching the interface language re-captions the program's windows and menus, and
 * leaves alone text that was already written. The LanguageSwitch fixture compares every row of the
 * language table against the caption read back from the running program. Each test starts the
 * program the same way, then triggers menu items by object name. It checks captions, labels, the
 * tester's mode and memo contents around each switch. Text written before a switch, such as report
 * lines, memos and error messages, must keep the language it was written in.
 */
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/languages/language_table.h"
#include "tests/gui_support.h"
#include "tests/ui/languages/caption_reader.h"
#include "ui/languages/about_form.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

class LanguageSwitch : public test::ProgramTest {
  protected:
    // Reads back the caption that the control named by `row` currently shows in the running
    // program.
    QString caption(const CaptionRow& row) { return test::read_caption(*program, row); }
    // Compares each table row's caption with that row's text in `lang`, so no control can be
    // missed. A failure is tagged with the row's window and control names.
    void expect_all_captions(Language lang) {
        for (const CaptionRow& row : language_rows()) {
            EXPECT_EQ(caption(row), qs(row.text.in(lang))) << row.window << "." << row.control;
        }
    }
};

// Switches Chinese, English, Chinese, so that each direction is checked and a second switch works
// after a first.
TEST_F(LanguageSwitch, EveryCaptionOfTheTableFollowsTheSwitchBothWays) {
    finish_startup();
    expect_all_captions(Language::English);
    trigger("MenuItem22");
    expect_all_captions(Language::Chinese);
    // The Chinese captions come with the other menu bar; switching back to English restores
    // MainMenu2.
    EXPECT_EQ(main_form().active_menu(), main_form().MainMenu1);
    trigger("English1");
    expect_all_captions(Language::English);
    EXPECT_EQ(main_form().active_menu(), main_form().MainMenu2);
    trigger("MenuItem22");
    expect_all_captions(Language::Chinese);
}

// A channel label keeps its channel number across the switch. Text that is not a channel label
// stays as it is.
TEST_F(LanguageSwitch, ChannelLabelIsTranslatedForTheSameChannelAndMessagesKeepTheirLanguage) {
    finish_startup();
    main_form().Label16->setText(QStringLiteral("select channel 3"));
    trigger("MenuItem22");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("显示通道 3"));
    trigger("English1");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("select channel 3"));

    main_form().Label16->setText(QStringLiteral("Wave data is error!"));
    trigger("MenuItem22");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("Wave data is error!"));
}

// N8 is triggered while Chinese is already shown. The title and label are set by hand first so
// that any re-captioning would overwrite them and show up.
TEST_F(LanguageSwitch, ChineseOnTheChineseBarDoesNothing) {
    finish_startup();
    trigger("MenuItem22");
    main_form().Label16->setText(QStringLiteral("显示通道 2"));
    main_form().setWindowTitle(QStringLiteral("changed"));
    trigger("N8");
    EXPECT_EQ(program->language.ui_english, Language::Chinese);
    EXPECT_EQ(main_form().windowTitle(), QStringLiteral("changed"));
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("显示通道 2"));
}

// The tester is opened and put into test mode with Button4. After the switch, Label7 and Label3
// show the learn-mode title and prompt in Chinese, while tester_mode must still be Test.
TEST_F(LanguageSwitch, InTestModeASwitchShowsTheLearnModeTitleAndStaysInTestMode) {
    finish_startup();
    trigger("MenuItem12");
    QTest::mouseClick(controls(*program->Form1).Button4, Qt::LeftButton);
    ASSERT_EQ(store().tester_mode, TesterMode::Test);
    EXPECT_EQ(controls(*program->Form1).Label7->text(),
              QStringLiteral("Infrared remote controller test mode"));
    trigger("MenuItem22");
    EXPECT_EQ(controls(*program->Form1).Label7->text(), QStringLiteral("遥控器学习模式"));
    EXPECT_EQ(controls(*program->Form1).Label3->text(),
              QStringLiteral("请用鼠标左键选择要学习的键,或打开已保存的文件."));
    EXPECT_EQ(store().tester_mode, TesterMode::Test);
}

TEST_F(LanguageSwitch, TheTestReportKeepsTheLanguageItWasWrittenIn) {
    finish_startup();
    trigger("MenuItem12");
    QTest::mouseClick(controls(*program->Form1).Button4, Qt::LeftButton);
    const std::vector<double> levels{9000, 4500, 560, 1690};
    capture(levels);
    EXPECT_TRUE(
        test::wait_until([&] { return !controls(*program->Form1).Timer1->isActive(); }, 2000))
        << "never true: !controls(*program->Form1).Timer1->isActive()";
    EXPECT_EQ(controls(*program->Form1).Memo2->toPlainText(), QStringLiteral("1:  None "));
    trigger("MenuItem22");
    EXPECT_EQ(controls(*program->Form1).Memo2->toPlainText(), QStringLiteral("1:  None "));
    capture(levels);
    EXPECT_TRUE(
        test::wait_until([&] { return !controls(*program->Form1).Timer1->isActive(); }, 2000))
        << "never true: !controls(*program->Form1).Timer1->isActive()";
    EXPECT_EQ(controls(*program->Form1).Memo2->toPlainText(), QStringLiteral("1:  None \n2:  无 "));
}

// Memo1 must read exactly the same after the switch as before it.
TEST_F(LanguageSwitch, MemoTextKeepsTheLanguageItWasWrittenIn) {
    finish_startup();
    const std::vector<double> levels{9000, 4500, 560, 1690, 560, 40000};
    capture(levels);
    const QString before = main_form().Memo1->toPlainText();
    trigger("MenuItem22");
    EXPECT_EQ(main_form().Memo1->toPlainText(), before);
}

}  // namespace
}  // namespace lumivex
