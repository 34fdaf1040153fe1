// Signal → Generate...: a generated signal goes into the chosen channel as an
// imported one does, and the tester learns and judges it as a remote's.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/decoding/decoded_rows.h"
#include "tests/gui_support.h"
#include "ui/analyser/decoded_window.h"
#include "ui/exchange/generate_window.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

// Each test starts with the program running and the generate window opened through its menu
// action, so the helpers below can read and drive that window's controls directly.
class GenerateView : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();  // English
        trigger("SignalGenerate");
        window_ = main_form().findChild<GenerateWindow*>();
        // The window is found as a child of the main form after the action fires; if it was not
        // created or shown, these fatal assertions end the test before any helper dereferences a
        // null pointer.
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(window_->isVisible());
    }
    // Only valid after SetUp has passed its assertions, since it dereferences the stored pointer
    // without a check.
    GenerateWindow& window() { return *window_; }

    // Fills the window's controls and presses Generate.
    void generate(const QString& protocol, const QString& address, const QString& command,
                  const QString& state, int channel, int repeats = 0) {
        const int index = window().protocol()->findText(protocol);
        // findText returns -1 for a protocol the combo box does not list, and the assertion then
        // ends this helper with that name reported, instead of generating whatever protocol was
        // already selected.
        ASSERT_GE(index, 0) << to_std(protocol);
        window().protocol()->setCurrentIndex(index);
        // Every field is set on each call, empty ones included, so text left by an earlier call in
        // the same test does not carry into this one.
        window().address()->setText(address);
        window().command()->setText(command);
        window().state()->setText(state);
        window().repeats()->setValue(repeats);
        // Callers number channels from 1 while combo rows start at 0, so channel 2 selects row 1.
        window().channel()->setCurrentIndex(channel - 1);
        QTest::mouseClick(window().generate_button(), Qt::LeftButton);
    }

    // The decoded window's rows of one channel: protocol and state cells.
    QStringList decoded(int channel, DecodedColumn column) {
        // The decoded window is opened through its action on every call, so the table is read as
        // it stands at that moment.
        trigger("SignalDecoded");
        QTableWidget& table = *main_form().decoded_window().table();
        QStringList cells;
        // Rows are kept when their channel cell equals the channel written in decimal; a channel
        // with no decoded rows gives an empty list.
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.item(r, kColChannel)->text() == QString::number(channel))
                cells << table.item(r, column)->text();
        return cells;
    }

    TForm1& tester() { return *program->Form1; }
    QStringList report() {
        // The memo's text is split into lines, so back() is the tester's latest report line.
        return controls(tester()).Memo2->toPlainText().split(QLatin1Char('\n'));
    }
    void wait_for_tester() {
        // An active Timer1 is taken to mean the tester is still busy with a signal; polling stops
        // after 5000 ms, and EXPECT lets the checks that follow still run.
        EXPECT_TRUE(test::wait_until([&] { return !controls(tester()).Timer1->isActive(); }, 5000))
            << "the tester never took the generated signal";
    }

  private:
    GenerateWindow* window_ = nullptr;
};

TEST_F(GenerateView, AnAirConditionersStateGoesIntoTheChosenChannel) {
    const int current = store().current_channel;
    // Gree is driven by its state text, so address and command stay empty, and the next checks
    // confirm that only the state field is enabled.
    generate(QStringLiteral("Gree"), {}, {}, QStringLiteral("mode=cool,temperature=24"), 2);
    EXPECT_FALSE(window().address()->isEnabled());
    EXPECT_TRUE(window().state()->isEnabled());
    EXPECT_EQ(window().message()->text(), QStringLiteral("Gree put into channel 2 (139 levels)"));
    EXPECT_EQ(store().current_channel, current);  // the channel the user chose stays current
    EXPECT_EQ(store().channel(2).channel_ready, 1);
    EXPECT_EQ(decoded(2, kColProtocol), QStringList{QStringLiteral("Gree")});
    const QStringList state = decoded(2, kColState);
    ASSERT_EQ(state.size(), 1);
    EXPECT_TRUE(state.front().startsWith(QStringLiteral("cool, 24 °C, fan auto, power on, ")))
        << to_std(state.front());
    // The level line of the generated signal is in the memo, as an import's is.
    EXPECT_EQ(main_form().Memo1->toPlainText().split(QLatin1Char('\n')).front().trimmed(),
              qs(store().channel(2).channel_text).trimmed());
}

TEST_F(GenerateView, WhatCannotBeGeneratedIsSaidAndNothingChanges) {
    struct Case {
        QString protocol, address, command, state;
        QString message;
    };
    // The cases fail for different reasons: an unknown state key, an out-of-range value, a missing
    // command, a non-numeric address and an address that does not fit SIRC.
    const Case kCases[] = {
        {QStringLiteral("Gree"),
         {},
         {},
         QStringLiteral("temp=24"),
         QStringLiteral("Gree has no state key \"temp\"")},
        {QStringLiteral("Gree"),
         {},
         {},
         QStringLiteral("temperature=40"),
         QStringLiteral("temperature=40 does not fit Gree")},
        {QStringLiteral("NEC"),
         QStringLiteral("4"),
         {},
         {},
         QStringLiteral("NEC needs the field command")},
        {QStringLiteral("NEC"),
         QStringLiteral("four"),
         QStringLiteral("8"),
         {},
         QStringLiteral("\"four\" is not a number")},
        {QStringLiteral("SIRC"),
         QStringLiteral("0x40"),
         QStringLiteral("1"),
         {},
         QStringLiteral("the field address does not fit SIRC")},
    };
    for (const Case& c : kCases) {
        generate(c.protocol, c.address, c.command, c.state, 3);
        EXPECT_EQ(window().message()->text(), c.message);
        EXPECT_EQ(store().channel(3).channel_ready, 0) << to_std(c.message);
    }
    trigger("MenuItem22");  // 中文
    // The open window takes the new language without being reopened, for both its title and its
    // error messages.
    EXPECT_EQ(window().windowTitle(), QStringLiteral("生成信号"));
    generate(QStringLiteral("Gree"), {}, {}, QStringLiteral("mode=cold"), 3);
    EXPECT_EQ(window().message()->text(), QStringLiteral("“cold”不是 mode 的值"));
}

TEST_F(GenerateView, TheTesterLearnsAKeyFromAGeneratedSignalAndJudgesItOk) {
    trigger("MenuItem12");    // the tester
    tester().Button3Click();  // learn mode
    tester().PanelClick(7);
    controls(tester()).Edit1->setText(QStringLiteral("VOL+"));
    // The timer handler is called directly rather than waiting for the timer to fire.
    tester().Timer2Timer();
    // The final argument is the repeat count, set here to 1.
    generate(QStringLiteral("NEC"), QStringLiteral("0x04"), QStringLiteral("8"), {}, 1, 1);
    wait_for_tester();
    const Key& key = tester().tester_state().table.key(7);
    ASSERT_EQ(key.key_learned, 1);
    EXPECT_TRUE(controls(tester()).Panel(7)->toolTip().startsWith(
        QStringLiteral("NEC address 0x04 (4) command 0x08 (8)")))
        << to_std(controls(tester()).Panel(7)->toolTip());

    tester().Button4Click();  // test mode
    generate(QStringLiteral("NEC"), QStringLiteral("0x04"), QStringLiteral("8"), {}, 1, 1);
    wait_for_tester();
    EXPECT_EQ(report().back(), QStringLiteral("1:  key VOL+ passed "));
    // Another key's signal is not this key.
    generate(QStringLiteral("NEC"), QStringLiteral("0x04"), QStringLiteral("9"), {}, 1, 1);
    wait_for_tester();
    // Command 9 matches no learned key, so the report's second line reads None.
    EXPECT_EQ(report().back(), QStringLiteral("2:  None "));
}

}  // namespace
}  // namespace lumivex
