// The decoded signals window and Propose coefficient, through the Signal menu.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "core/decoding/wave_layout.h"
#include "core/protocols/coefficient.h"
#include "core/protocols/encode.h"
#include "tests/gui_support.h"
#include "tests/ir_signals.h"
#include "ui/analyser/decoded_window.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

// NEC address 0x04 command 0x08, then one repeat frame.
std::vector<double> nec_with_repeat() {
    std::vector<double> levels = test::nec_like({0x04, 0xFB, 0x08, 0xF7});
    // The four levels appended make the repeat frame, a 9000 us mark, a 2250 us space, a 560 us
    // mark and a 96000 us gap that ends the capture, so the table gets a second NEC row of kind
    // repeat.
    for (double d : {9000.0, 2250.0, 560.0, 96000.0})
        levels.push_back(d);
    return levels;
}

// Each test starts with the decoded window opened from the Signal menu and its table empty,
// because SetUp triggers it after startup.
class DecodedView : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();  // English
        trigger("SignalDecoded");
        // An ASSERT in SetUp stops the test here, so no test body runs against a hidden window.
        ASSERT_TRUE(window().isVisible());
    }
    DecodedWindow& window() { return main_form().decoded_window(); }
    QTableWidget& table() { return *window().table(); }
    QString cell(int row, int column) {
        const QTableWidgetItem* item = table().item(row, column);
        return item != nullptr ? item->text() : QStringLiteral("<none>");
    }
    // Collects the texts of column c from top to bottom, one entry for each row of the table.
    QStringList column(int c) {
        QStringList texts;
        for (int r = 0; r < table().rowCount(); ++r)
            texts << cell(r, c);
        return texts;
    }
};

TEST_F(DecodedView, AnAirConditionersStateHasAColumnInTheWindowsLanguage) {
    const std::vector<double> cool =
        test::aircon_frame("Gree", "power=on,mode=cool,temperature=24");
    ASSERT_FALSE(cool.empty());
    capture(cool);
    ASSERT_EQ(table().rowCount(), 1);
    EXPECT_EQ(table().horizontalHeaderItem(kColState)->text(), QStringLiteral("State"));
    EXPECT_EQ(cell(0, kColProtocol), QStringLiteral("Gree"));
    EXPECT_TRUE(cell(0, kColState).startsWith(QStringLiteral("cool, 24 °C, fan auto, power on, ")))
        << to_std(cell(0, kColState));

    // The same frame with one bit of its checksum flipped: named as such, no state.
    std::vector<double> broken = cool;
    // Each bit takes two levels, a mark and then a space, so the sum steps over whole pairs: 2 +
    // 64 + 6 + 2 + 56 = 130 is a mark and 131 is its space.
    const std::size_t checksum_bit = 2 + 2 * 32 + 2 * 3 + 2 + 2 * (32 - 4);  // byte 7 bit 4
    // A space longer than 1000 us becomes 540 and a shorter one becomes 1600, so the bit reads
    // inverted whichever value it had.
    broken[checksum_bit + 1] = broken[checksum_bit + 1] > 1000 ? 540 : 1600;
    trigger("N21");  // channel 2
    capture(broken);
    ASSERT_EQ(table().rowCount(), 2);
    EXPECT_EQ(cell(1, kColProtocol), QStringLiteral("Gree, checksum wrong"));
    // A frame whose checksum fails gets an empty state cell rather than a partial state.
    EXPECT_EQ(cell(1, kColState), QString());

    // The rows already in the table are retranslated in place: the header, the state text and the
    // checksum suffix of the protocol cell.
    trigger("MenuItem22");  // 中文
    EXPECT_EQ(table().horizontalHeaderItem(kColState)->text(), QStringLiteral("状态"));
    EXPECT_TRUE(cell(0, kColState).startsWith(QStringLiteral("制冷，24 °C，风速 自动，电源 开，")))
        << to_std(cell(0, kColState));
    EXPECT_EQ(cell(1, kColProtocol), QStringLiteral("Gree，校验和错误"));
}

// A frame two rows read alike: the protocol cell names both, the state
// holds what both read alike (TCL112's fan bits are Mitsubishi112's in
// another order: no fan).
TEST_F(DecodedView, AFrameOfTwoProtocolsNamesBoth) {
    const std::vector<double> tcl =
        test::aircon_frame("TCL112", "power=on,mode=cool,temperature=24,fan=high");
    ASSERT_FALSE(tcl.empty());
    capture(tcl);
    ASSERT_EQ(table().rowCount(), 1);
    EXPECT_EQ(cell(0, kColProtocol), QStringLiteral("TCL112 / Mitsubishi112"));
    EXPECT_TRUE(cell(0, kColState).startsWith(QStringLiteral("cool, 24 °C, power on, ")))
        << to_std(cell(0, kColState));
    // The fan appears nowhere in the state because the two readings of the frame do not agree on
    // it.
    EXPECT_FALSE(cell(0, kColState).contains(QStringLiteral("fan"))) << to_std(cell(0, kColState));
}

TEST_F(DecodedView, FollowsCaptureOpenClearAndChannelChange) {
    EXPECT_EQ(table().rowCount(), 0);
    capture(nec_with_repeat());
    ASSERT_EQ(table().rowCount(), 2);
    EXPECT_EQ(column(kColProtocol), (QStringList{QStringLiteral("NEC"), QStringLiteral("NEC")}));
    EXPECT_EQ(cell(0, kColAddress), QStringLiteral("0x04 (4)"));
    EXPECT_EQ(cell(0, kColCommand), QStringLiteral("0x08 (8)"));
    EXPECT_EQ(column(kColKind), (QStringList{QStringLiteral("key"), QStringLiteral("repeat")}));
    // Bold type marks the rows of the current channel.
    EXPECT_TRUE(table().item(0, 0)->font().bold());  // channel 1 is current

    // A second channel: its rows follow; the current channel's rows stand out.
    trigger("N31");
    // Choosing channel 3 takes the bold from channel 1's rows before channel 3 has captured
    // anything.
    EXPECT_FALSE(table().item(0, 0)->font().bold());
    // These six levels match no protocol, so the new row's protocol cell reads unknown.
    capture(std::vector<double>{1000, 1000, 3000, 500, 700, 20000});
    EXPECT_EQ(column(kColChannel),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(cell(2, kColProtocol), QStringLiteral("unknown"));
    EXPECT_TRUE(table().item(2, 0)->font().bold());

    // Saved, cleared, opened again.
    QTemporaryDir folder;
    // The file lies in a temporary folder that is removed when folder goes out of scope at the end
    // of the test.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("wave.txt"));
    // The path is queued as the answer of the next file dialog, so the menu item runs without a
    // user choosing a file.
    FileDialog::answer_next(file);
    trigger("MenuItem3");
    trigger("N16");
    EXPECT_EQ(table().rowCount(), 0);
    FileDialog::answer_next(file);
    trigger("N2");
    EXPECT_EQ(column(kColChannel),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3")}));
    // The repeat row of channel 1 is frame 2 of the 2 frames that channel holds.
    EXPECT_EQ(cell(1, kColFrame), QStringLiteral("2/2"));
}

TEST_F(DecodedView, FollowsTheLanguage) {
    capture(nec_with_repeat());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Decoded signals"));
    EXPECT_EQ(table().horizontalHeaderItem(kColAddress)->text(), QStringLiteral("Address"));
    trigger("MenuItem22");  // 中文
    EXPECT_EQ(window().windowTitle(), QStringLiteral("解码信号"));
    EXPECT_EQ(table().horizontalHeaderItem(kColAddress)->text(), QStringLiteral("地址"));
    EXPECT_EQ(column(kColKind), (QStringList{QStringLiteral("按键"), QStringLiteral("重复")}));
    // The Signal menu of the Chinese bar.
    const QAction* decoded = main_form().menu_item("SignalDecoded");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->text(), QStringLiteral("解码信号"));
    trigger("English1");
    EXPECT_EQ(column(kColKind), (QStringList{QStringLiteral("key"), QStringLiteral("repeat")}));
}

TEST_F(DecodedView, ChoosingARowScrollsTheWaveformToItsFrame) {
    const std::vector<double> levels = nec_with_repeat();
    capture(levels);
    ASSERT_EQ(table().rowCount(), 2);
    // Where the picture puts the repeat frame's first level (level 69).
    std::vector<std::int32_t> edges(68);
    // The first 68 levels are the NEC frame, so the last edge laid out is where level 69, the
    // start of the repeat frame, is drawn in pixels.
    lay_out_levels(std::span(store().channel(1).wave_levels.data(), 68), store().px_per_us, edges);
    // The scroll bar moves in steps of kLabelSpacing pixels, and the division rounds down: an edge
    // at 25 * kLabelSpacing + 30 gives the value 25 and is shown 30 pixels into the view.
    const int expected = edges.back() / kLabelSpacing;
    // A value above zero is needed so that scrolling can be told apart from the view simply
    // staying at the start.
    ASSERT_GT(expected, 0);

    table().selectRow(1);
    EXPECT_EQ(main_form().ScrollBar1->value(), expected);
    // The picture is shifted left by the scroll value times the step width.
    EXPECT_EQ(main_form().Image1->x(), -kLabelSpacing * expected);
    // The frame's first edge is now within the first scroll step of the view.
    const int shown_at = edges.back() + main_form().Image1->x();
    EXPECT_GE(shown_at, 0);
    EXPECT_LT(shown_at, kLabelSpacing);

    table().selectRow(0);
    EXPECT_EQ(main_form().ScrollBar1->value(), 0);
    EXPECT_EQ(main_form().Image1->x(), 0);
}

TEST_F(DecodedView, ProposeCoefficientSetsTheBoxAndRedrawsAsATypedValueWould) {
    // Marks stretched by 200 us, spaces shortened: at 20 every 1 reads as 0.
    std::vector<double> stretched = test::nec_like({0x04, 0xFB, 0x08, 0xF7});
    // Starting at 2 skips the leader's mark and space, and the bound leaves out the final gap;
    // even indices are marks and get longer, odd indices are spaces and get shorter.
    for (std::size_t i = 2; i + 1 < stretched.size(); ++i)
        stretched[i] += i % 2 == 0 ? 200 : -200;
    capture(stretched);
    EXPECT_EQ(main_form().Edit1->text(), QStringLiteral("20"));  // nothing changed it
    // The memo as read at the default coefficient, which the proposal's memo is compared with
    // below.
    const QStringList at_20 = main_form().memo_lines();

    trigger("SignalProposeCoefficient");
    // The proposal is computed directly from channel 1's first 68 levels, the NEC frame without
    // its trailing gap, so the box can be checked against it.
    const std::optional<int> proposal =
        propose_coefficient(std::span<const double>(store().channel(1).wave_levels.data(), 68));
    ASSERT_TRUE(proposal);
    EXPECT_EQ(main_form().Edit1->text(), QString::number(*proposal));
    const QStringList proposed = main_form().memo_lines();
    EXPECT_NE(proposed, at_20);
    EXPECT_EQ(proposed.front(), at_20.front());  // the same level line
    EXPECT_TRUE(proposed.last().simplified().contains(QStringLiteral("04 FB 08 F7")))
        << to_std(proposed.last());

    // The same memo as a capture read with that value typed in.
    capture(stretched);
    EXPECT_EQ(main_form().memo_lines(), proposed);
}

TEST_F(DecodedView, ProposeCoefficientKeepsNecRightBesideSonyAndRc5AndTypingRedecodes) {
    const auto encoded = [](std::string_view protocol, std::uint32_t address,
                            std::uint32_t command) {
        protocols::FieldValues fields;
        fields.set(protocols::kAddress, address);
        fields.set(protocols::kCommand, command);
        // .value() throws if the protocol cannot encode these fields, which fails the test.
        std::vector<double> levels = protocols::encode_protocol(protocol, fields).value();
        // A long level after the encoded frame closes it, as the trailing gap of a capture does.
        levels.push_back(40000);
        return levels;
    };
    capture(test::nec_like({0x04, 0xFB, 0x08, 0xF7}));
    trigger("N21");
    capture(encoded("SIRC", 1, 21));
    trigger("N31");
    capture(encoded("RC5", 5, 12));
    const auto nec_hex = [this] {
        const QStringList memo = main_form().memo_lines();
        return memo.size() > 3 ? memo[3].simplified() : QString();
    };
    EXPECT_EQ(nec_hex(), QStringLiteral("HEX data: 04 FB 08 F7"));

    trigger("SignalProposeCoefficient");
    // One value is proposed for the NEC, SIRC and RC5 captures together, and the NEC bytes still
    // decode unchanged at it.
    EXPECT_EQ(main_form().Edit1->text(), QStringLiteral("16"));
    EXPECT_EQ(nec_hex(), QStringLiteral("HEX data: 04 FB 08 F7"));

    // A value typed in decodes again at once; what is no whole number yet
    // leaves the memo as it is.
    main_form().Edit1->clear();
    QTest::keyClicks(main_form().Edit1, QStringLiteral("6"));
    EXPECT_EQ(nec_hex(), QStringLiteral("HEX data: FF FF FF FF"));
    main_form().Edit1->clear();
    // A lone minus sign is no whole number, so the memo keeps the decode made at 6.
    QTest::keyClicks(main_form().Edit1, QStringLiteral("-"));
    EXPECT_EQ(nec_hex(), QStringLiteral("HEX data: FF FF FF FF"));
    main_form().Edit1->clear();
    QTest::keyClicks(main_form().Edit1, QStringLiteral("20"));
    EXPECT_EQ(nec_hex(), QStringLiteral("HEX data: 04 FB 08 F7"));
}

TEST_F(DecodedView, ProposeCoefficientWithoutCapturesSaysSo) {
    trigger("SignalProposeCoefficient");
    // With no captures the box keeps its default of 20 and Label16 gives the reason.
    EXPECT_EQ(main_form().Edit1->text(), QStringLiteral("20"));
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("No coefficient separates the two kinds of bits"));
}

TEST_F(DecodedView, LearnedKeyTooltipNamesProtocolAddressAndCommand) {
    trigger("MenuItem12");  // the tester
    TForm1& tester = *program->Form1;
    tester.Button3Click();
    tester.PanelClick(4);
    tester.Timer2Timer();
    // Panel 4 has no tooltip before the capture; the capture below is what fills it.
    EXPECT_EQ(controls(tester).Panel(4)->toolTip(), QString());
    capture(test::nec_like({0x04, 0xFB, 0x08, 0xF7}));
    // Waits at most 5000 ms for Timer1 to stop; the streamed text is printed only if the wait
    // times out.
    EXPECT_TRUE(test::wait_until([&] { return !controls(tester).Timer1->isActive(); }, 5000))
        << "never true: !controls(tester).Timer1->isActive()";
    // key_learned equal to 1 confirms that panel 4's key took this capture before its tooltip is
    // checked.
    ASSERT_EQ(tester.tester_state().table.key(4).key_learned, 1);
    EXPECT_EQ(controls(tester).Panel(4)->toolTip(),
              QStringLiteral("NEC address 0x04 (4) command 0x08 (8)"));
    EXPECT_EQ(controls(tester).Panel(4)->text(), QStringLiteral("4"));
    // After the switch to Chinese the learned key's tooltip is rebuilt with the translated words.
    trigger("MenuItem22");
    EXPECT_EQ(controls(tester).Panel(4)->toolTip(),
              QStringLiteral("NEC 地址 0x04 (4) 命令 0x08 (8)"));
}

}  // namespace
}  // namespace lumivex
