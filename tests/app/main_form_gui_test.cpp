/*
 * Drives the main window of the started program through test::ProgramTest: its layout as built,
 * both menu bars against the menu_rows table, keyboard shortcuts, the exit and close paths, and
 * the commands that show the tester window (Form1) and the about window (Form2). finish_startup
 * splits the start into two stages, so a test can look at the window before the language is
 * applied and after. File dialogs are answered through FileDialog::answer_next, and exit requests
 * are collected in exit_codes.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "tests/gui_support.h"
#include "ui/languages/about_form.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

using MainWindow = test::ProgramTest;

// Before finish_startup the window still shows its Chinese design captions and MainMenu1, although
// English is already the chosen language; finish_startup applies it, switching the title, the
// label and the active bar.
TEST_F(MainWindow, StartUpCreatesThreeWindowsAndAppliesTheLanguageOnce) {
    TmainForm& form = main_form();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lumivex--2012企业版 "));
    EXPECT_EQ(form.Label16->text(), QStringLiteral("显示通道 1"));
    EXPECT_EQ(form.active_menu(), form.MainMenu1);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 100);
    ASSERT_NE(program->Form1, nullptr);
    ASSERT_NE(program->Form2, nullptr);
    EXPECT_FALSE(program->Form1->isVisible());
    EXPECT_FALSE(program->Form2->isVisible());
    EXPECT_EQ(program->language.ui_english, Language::English);

    finish_startup();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lumivex--2012"));
    EXPECT_EQ(form.active_menu(), form.MainMenu2);
    EXPECT_EQ(form.Label16->text(), QStringLiteral("select channel 1"));
}

TEST_F(MainWindow, ControlsStartWhereAndAsDesigned) {
    TmainForm& form = main_form();
    // Sizes, colours and positions as designed; Image1 is far wider than the 1012-pixel client
    // area.
    EXPECT_EQ(form.client->size(), QSize(1012, 682));
    EXPECT_EQ(form.client->palette().color(QPalette::Window), QColor(205, 205, 205));
    EXPECT_EQ(form.font().pixelSize(), 12);
    EXPECT_TRUE(form.font().families().contains(QStringLiteral("WenQuanYi Micro Hei")));
    EXPECT_EQ(form.Image1->geometry(), QRect(0, 0, 8800, 369));
    EXPECT_EQ(form.ScrollBar1->geometry(), QRect(8, 370, 993, 25));
    EXPECT_EQ(form.ScrollBar1->maximum(), 100);
    EXPECT_EQ(form.Memo1->geometry(), QRect(8, 408, 993, 225));
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(form.Image4->geometry(), QRect(0, 400, 78, 41));
    EXPECT_TRUE(form.Image4->isHidden());
    // Image4 starts hidden, but its canvas is already filled green.
    EXPECT_EQ(form.Image4->canvas().pixelColor(5, 5), QColor(0, 192, 0));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("20"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("没有检测到USB设备"));
    EXPECT_EQ(form.Image2->geometry(), QRect(8, 640, 33, 33));
    EXPECT_EQ(form.Image3->geometry(), QRect(8, 640, 33, 33));
    EXPECT_FALSE(form.Image2->isHidden());
    EXPECT_TRUE(form.PanelMain->isHidden());
    for (QLabel* hidden : {form.Label40, form.Label4, form.Label7, form.Label8, form.Label9,
                           form.Label10, form.Label12, form.Label13, form.Label17}) {
        EXPECT_TRUE(hidden->isHidden()) << to_std(hidden->objectName());
    }
    EXPECT_EQ(store().current_channel, 1);
    EXPECT_EQ(store().zoom_index, 5);
    EXPECT_EQ(store().px_per_us, 0.014);
    EXPECT_EQ(store().tester_mode, TesterMode::NotOpened);
    EXPECT_EQ(store().tester_active, 0);
}

TEST_F(MainWindow, BothMenuBarsCarryTheirExactCaptionsInOrder) {
    TmainForm& form = main_form();
    for (QMenuBar* bar : {form.MainMenu1, form.MainMenu2}) {
        const bool chinese = bar == form.MainMenu1;
        std::vector<std::pair<QString, QString>> seen;  // name, caption in bar order
        // The fixed menus come first; menus of our own (add_menu) follow them.
        const auto fixed = std::count_if(menu_rows().begin(), menu_rows().end(),
                                         [](const MenuRow& row) { return row.top_level; });
        // Only the fixed menus are walked, each followed by its items, so seen lists them in bar
        // order as menu_rows does; menus added by add_menu are left out.
        for (QAction* top : bar->actions().first(fixed)) {
            seen.emplace_back(top->objectName(), top->text());
            for (QAction* item : top->menu()->actions())
                seen.emplace_back(item->objectName(), item->text());
        }
        std::vector<std::pair<QString, QString>> wanted;
        for (const MenuRow& row : menu_rows()) {
            wanted.emplace_back(qs(chinese ? row.zh_name : row.en_name),
                                qs(chinese ? row.zh_caption : row.en_caption));
        }
        // Menus of our own (add_menu) may follow the fixed ones.
        ASSERT_GE(seen.size(), wanted.size());
        // Trims seen to the table's length; the assert before makes sure resize never pads it with
        // empty pairs.
        seen.resize(wanted.size());
        EXPECT_EQ(seen, wanted);
    }
    // A few captions spelled out, trailing blanks included.
    EXPECT_EQ(form.menu_item("MenuItem1")->text(), QStringLiteral("File "));
    EXPECT_EQ(form.menu_item("MenuItem21")->text(), QStringLiteral("Language "));
    EXPECT_EQ(form.menu_item("N9")->text(), QStringLiteral("遥控器量产测试"));
    EXPECT_EQ(form.menu_item("MenuItem12")->text(), QStringLiteral("IR tester for factory"));
    EXPECT_EQ(menu_rows().size(), 25u);
}

// Keyboard use: the fixed menus keep their captions and get the usual keys;
// the menus of our own open with Alt and their letter.
TEST_F(MainWindow, StandardKeysOpenSaveAndZoomAndOurMenusHaveAccelerators) {
    finish_startup();
    TmainForm& form = main_form();
    const auto title = [](QMenuBar* bar, const char* name) {
        const QMenu* menu = bar->findChild<QMenu*>(QString::fromLatin1(name));
        return menu != nullptr ? menu->title() : QString();
    };
    // Menus of our own carry an '&' accelerator letter (in the Chinese bar as "(&S)" after the
    // caption), while the fixed File menu keeps its plain caption with the trailing blank.
    EXPECT_EQ(title(form.MainMenu2, "SignalMenu"), QStringLiteral("&Signal"));
    EXPECT_EQ(title(form.MainMenu2, "AnalysisMenu"), QStringLiteral("&Analysis"));
    EXPECT_EQ(title(form.MainMenu2, "Production"), QStringLiteral("&Production"));
    EXPECT_EQ(title(form.MainMenu1, "SignalMenu"), QStringLiteral("信号(&S)"));
    EXPECT_EQ(title(form.MainMenu2, "MenuItem1"), QStringLiteral("File "));

    form.show();
    form.activateWindow();
    // Shortcuts are sent to the window, so it must be active before the key clicks below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    std::vector<QString> asked;
    // Each dialog that opens records its object name and is answered with a cancel, so the test
    // learns which dialog each key opened.
    const auto answer = [&asked](const FileDialog& dialog) -> std::optional<QString> {
        asked.push_back(dialog.objectName());
        return std::nullopt;
    };
    FileDialog::answer_next(answer);
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    FileDialog::answer_next(answer);
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked,
              (std::vector<QString>{QStringLiteral("OpenDialog1"), QStringLiteral("SaveDialog1")}));

    const int zoom = store().zoom_index;
    // Minus raises zoom_index by one and each Plus lowers it by one, so two Pluses end one below
    // the start.
    QTest::keyClick(&form, Qt::Key_Minus);
    EXPECT_EQ(store().zoom_index, zoom + 1);
    QTest::keyClick(&form, Qt::Key_Plus);
    QTest::keyClick(&form, Qt::Key_Plus);
    EXPECT_EQ(store().zoom_index, zoom - 1);
    // In the coefficient box the characters are typed, not taken as zoom.
    form.Edit1->setFocus();
    form.Edit1->clear();
    QTest::keyClicks(form.Edit1, QStringLiteral("-3"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("-3"));
    EXPECT_EQ(store().zoom_index, zoom - 1);
}

// The learn flow without a mouse: Ctrl+PgDown and Ctrl+PgUp choose the key
// panel as a click does, the name box ready for typing.
TEST_F(MainWindow, TheTesterKeysAreChosenFromTheKeyboard) {
    finish_startup();
    trigger("MenuItem12");
    TForm1& tester = *program->Form1;
    tester.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tester));
    const int first = tester.tester_state().table.selected_key;
    QTest::keyClick(&tester, Qt::Key_PageDown, Qt::ControlModifier);
    // Keys are numbered 1 to kKeyCount and PgDown wraps: from key kKeyCount it goes to 1.
    const int next = first % kKeyCount + 1;
    EXPECT_EQ(tester.tester_state().table.selected_key, next);
    EXPECT_TRUE(controls(tester).Edit1->hasFocus());
    QTest::keyClick(&tester, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(&tester, Qt::Key_PageUp, Qt::ControlModifier);
    // Two PgUp steps from next end one below first, wrapping the other way: with first at 1 they
    // go 2, 1, then kKeyCount, and the formula gives (kKeyCount - 1) % kKeyCount + 1 = kKeyCount.
    EXPECT_EQ(tester.tester_state().table.selected_key, (first + kKeyCount - 2) % kKeyCount + 1);
}

TEST_F(MainWindow, ExitWritesTheSettingsOnceAndEndsWithoutTheCloseHandler) {
    finish_startup();
    QSignalSpy written(&main_form(), &TmainForm::settingsWritten);
    // Both exit commands, MenuItem4 and then N4, must write the settings exactly once and ask for
    // exit code 0; a count of one shows the settings are not written a second time on the way out.
    trigger("MenuItem4");
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(exit_codes, std::vector<int>{0});
    // Cleared so that the second command is counted on its own.
    written.clear();
    exit_codes.clear();
    trigger("N4");
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(exit_codes, std::vector<int>{0});
}

TEST_F(MainWindow, ClosingWritesTheSettingsOnceAndHidesTheOtherWindows) {
    finish_startup();
    main_form().show();
    trigger("MenuItem12");
    trigger("MenuItem25");
    QSignalSpy written(&main_form(), &TmainForm::settingsWritten);
    // Closing, unlike exiting, asks for no exit code, yet it writes the settings once and hides
    // the tester and about windows opened just before.
    EXPECT_TRUE(main_form().close());
    EXPECT_EQ(written.count(), 1);
    EXPECT_TRUE(exit_codes.empty());
    EXPECT_FALSE(program->Form1->isVisible());
    EXPECT_FALSE(program->Form2->isVisible());
}

TEST_F(MainWindow, TesterAndAboutCommandsShowTheirWindowsFromBothBars) {
    finish_startup();
    // N9 opens the tester in Learn mode and sets tester_active to 1; closing the window leaves
    // tester_active at 1.
    trigger("N9");
    EXPECT_TRUE(program->Form1->isVisible());
    EXPECT_EQ(store().tester_mode, TesterMode::Learn);
    EXPECT_EQ(store().tester_active, 1);
    program->Form1->close();
    EXPECT_FALSE(program->Form1->isVisible());
    EXPECT_EQ(store().tester_active, 1);
    // Set to Test so that the check below shows MenuItem12 putting the tester back into Learn
    // mode.
    store().tester_mode = TesterMode::Test;
    trigger("MenuItem12");
    EXPECT_EQ(store().tester_mode, TesterMode::Learn);
    EXPECT_TRUE(program->Form1->isVisible());

    // The about window opens from MenuItem25 and, after being closed, from N13 as well.
    trigger("MenuItem25");
    EXPECT_TRUE(program->Form2->isVisible());
    program->Form2->close();
    trigger("N13");
    EXPECT_TRUE(program->Form2->isVisible());
}

}  // namespace
}  // namespace lumivex
