/*
 * Drives whole-program GUI tests of incoming capture data. A finished capture is written into the
 * store's current channel and shown in the memo and status labels. Reports that do not end a frame
 * only raise counters. Once the tester menu item is triggered, a capture is handed to the tester
 * through a single timer tick.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "tests/gui_support.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

using ReceiveReport = test::ProgramTest;

TEST_F(ReceiveReport, AFrameLandsInTheCurrentChannelAndTheMemo) {
    finish_startup();
    const std::vector<double> levels{9000, 4500, 560, 1690};
    capture(levels);
    const Channel& ch = store().channel(1);
    EXPECT_EQ(ch.channel_ready, 1);
    EXPECT_EQ(ch.pair_count, 3);
    EXPECT_EQ(ch.channel_text, "1H_9000 2L_4500 3H_560 4L_1690 ");
    EXPECT_EQ(main_form().memo_lines().value(0), QStringLiteral("1H_9000 2L_4500 3H_560 4L_1690 "));
    // The report counter is expected back at zero once a frame is complete.
    EXPECT_EQ(store().report_count, 0);
    EXPECT_EQ(main_form().Label13->text(), QStringLiteral("ok"));
    EXPECT_EQ(main_form().Label12->text(), QStringLiteral("3"));
    EXPECT_EQ(main_form().Label10->text(), QStringLiteral("813"));

    store().current_channel = 3;
    const std::vector<double> other{2400, 600};
    capture(other);
    EXPECT_EQ(store().channel(3).channel_text, "1H_2400 2L_600 ");
    EXPECT_EQ(store().channel(1).channel_text, "1H_9000 2L_4500 3H_560 4L_1690 ");
    EXPECT_EQ(main_form().memo_lines().value(0), QStringLiteral("1H_2400 2L_600 "));
    EXPECT_EQ(store().current_channel, 3);
}

TEST_F(ReceiveReport, AnIncompleteFrameKeepsCollecting) {
    const std::uint8_t report[64] = {};
    // Five identical reports are sent without finish_startup. None of them completes a frame, so
    // the counter reaches 5 (shown in Label40) and no channel or memo changes.
    for (int i = 0; i < 5; ++i)
        send_report(report);
    EXPECT_EQ(store().report_count, 5);
    EXPECT_EQ(main_form().Label13->text(), QStringLiteral("运行中"));
    EXPECT_EQ(main_form().Label40->text(), QStringLiteral("5"));
    EXPECT_EQ(store().channel(1).channel_ready, 0);
    EXPECT_TRUE(main_form().Memo1->toPlainText().isEmpty());
}

TEST_F(ReceiveReport, AfterTheTesterCommandCapturesAreHandedToTheTester) {
    finish_startup();
    const std::vector<double> levels{9000, 4500, 560, 1690};
    capture(levels);
    EXPECT_EQ(store().tester_level_count, 0);
    EXPECT_FALSE(controls(*program->Form1).Timer1->isActive());

    // From here the capture is also copied into tester_levels, and Timer1 starts with a 100 ms
    // interval. The test then waits up to 2000 ms for the timer to stop, and channel 1 still holds
    // the same text.
    trigger("MenuItem12");
    capture(levels);
    EXPECT_EQ(store().tester_level_count, 4);
    EXPECT_EQ(store().tester_levels[0], 9000.0);
    EXPECT_EQ(store().tester_levels[3], 1690.0);
    EXPECT_TRUE(controls(*program->Form1).Timer1->isActive());
    EXPECT_EQ(controls(*program->Form1).Timer1->interval(), 100);
    // The tester takes the capture at the timer's single tick.
    EXPECT_TRUE(
        test::wait_until([&] { return !controls(*program->Form1).Timer1->isActive(); }, 2000))
        << "never true: !controls(*program->Form1).Timer1->isActive()";
    EXPECT_EQ(store().channel(1).channel_text, "1H_9000 2L_4500 3H_560 4L_1690 ");
}

}  // namespace
}  // namespace lumivex
