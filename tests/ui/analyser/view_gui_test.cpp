// The waveform view read back from the pixels of Image1, the memo and the
// readout box.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "tests/gui_support.h"
#include "tests/ir_signals.h"
#include "ui/analyser/wave_painter.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

// Expected pixel colours; each check compares a whole QColor from pixelColor, so all three
// components must match exactly.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kOlive(128, 128, 0);
const QColor kYellow(255, 255, 0);

// Each test starts from a finished start-up. The traces below show that this gives zoom index 5
// and 0.014 px/µs, with no channel ready.
class WaveView : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();
    }
    // Reads the whole canvas in image coordinates, so the scroll position has no effect on which
    // pixel is read.
    QColor pixel(int x, int y) { return main_form().Image1->canvas().pixelColor(x, y); }
    // Paints a background of the same 8800 x 369 size as Image1, so the tests can compare it whole
    // or in bands with the canvas.
    static QImage fresh_background(int zoom_index) {
        QImage image(8800, 369, QImage::Format_RGB32);
        WavePainter::paint_background(image, zoom_index);
        return image;
    }
    // The x positions in row y where the colour is red.
    std::vector<int> red_columns(int y, int from, int to) {
        // Both ends are included; columns come back in ascending order because x only grows.
        std::vector<int> xs;
        for (int x = from; x <= to; ++x) {
            if (pixel(x, y) == kRed)
                xs.push_back(x);
        }
        return xs;
    }
    // QRect's right() and bottom() are the last pixel inside the area, so the loops cover exactly
    // width x height pixels.
    int count_colour(const QRect& area, const QColor& colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += pixel(x, y) == colour ? 1 : 0;
        return n;
    }
    // The caller must not ask for more than the channel's wave_x holds, since the range is built
    // from begin() + count.
    std::vector<int> wave_x(int ch, int count) {
        const auto& x = store().channel(ch).wave_x;
        return {x.begin(), x.begin() + count};
    }
};

TEST_F(WaveView, EdgesAtTheStartUpScale) {
    capture(std::vector<double>{9000, 4500, 560, 1690, 560, 560});
    const std::vector<int> edges{126, 189, 196, 220, 228, 236};
    EXPECT_EQ(wave_x(1, 6), edges);
    EXPECT_EQ(store().channel(1).drawn_level_count, 6);
    EXPECT_EQ(main_form().Label17->text(), QStringLiteral("6"));
    // Between the high line (28) and the low line (70) only the edges are red.
    EXPECT_EQ(red_columns(49, 0, 400), edges);
    // The first level is a mark, so the high line is red from column 0 up to the column before its
    // edge.
    EXPECT_EQ(pixel(0, 28), kRed);
    EXPECT_EQ(pixel(125, 28), kRed);
    EXPECT_EQ(pixel(127, 28), kNavy);  // grid row under the low level's time
    // The 560 µs space between columns 196 and 220 sits on the low line; the row under that line
    // stays black.
    EXPECT_EQ(pixel(150, 70), kRed);
    EXPECT_EQ(pixel(150, 71), kBlack);
    // Right of the last edge (236) nothing is drawn, so only the background remains.
    EXPECT_EQ(pixel(237, 28), kNavy);
    EXPECT_EQ(pixel(250, 49), kBlack);
}

// At start-up 1690*0.014 = 23.66 gives 23, then 47, 70, 94, 118 and 141; each edge is cut from the
// running sum, not from the sum of cut widths.
TEST_F(WaveView, EdgesAtOneHundredPercentAndAfterZooming) {
    const std::vector<double> levels(6, 1690);
    capture(levels);
    EXPECT_EQ(wave_x(1, 6), (std::vector<int>{23, 47, 70, 94, 118, 141}));
    trigger("N1001");
    EXPECT_EQ(store().zoom_index, 3);
    // N1001 sets zoom index 3, which is 0.07 px/µs: 1690*0.07 = 118.3 gives 118, and 3380*0.07 =
    // 236.6 gives 236.
    EXPECT_EQ(store().px_per_us, 0.07);
    const std::vector<int> edges{118, 236, 354, 473, 591, 709};
    EXPECT_EQ(wave_x(1, 6), edges);
    EXPECT_EQ(red_columns(49, 0, 1000), edges);
}

TEST_F(WaveView, BackgroundGridTicksAndLabels) {
    // No channel ready: the background alone.
    EXPECT_EQ(pixel(14, 7), kNavy);  // grid column
    EXPECT_EQ(pixel(7, 14), kNavy);  // grid row
    EXPECT_EQ(pixel(7, 7), kBlack);
    // Column 8792 is also a grid column, so the grid runs to the right end of the 8800-px canvas.
    EXPECT_EQ(pixel(8792, 200), kNavy);
    EXPECT_EQ(pixel(7, 84), kOlive);  // base line
    // The base line repeats once per 84-px band; 336 is the fourth band's, and it reaches the last
    // column, 8799.
    EXPECT_EQ(pixel(8799, 336), kOlive);
    EXPECT_EQ(pixel(28, 80), kOlive);  // short tick: 84 up to 80
    EXPECT_EQ(pixel(28, 79), kNavy);
    EXPECT_EQ(pixel(70, 76), kOlive);  // long tick: 84 up to 76
    EXPECT_EQ(pixel(70, 75), kNavy);
    // The long tick at 8750 on the fourth base line (336) reaches up to row 328, the same 8 px as
    // at column 70.
    EXPECT_EQ(pixel(8750, 328), kOlive);
    // Labels at every 70 px of every band, on black, the grid under them covered.
    for (int x : {0, 70, 140, 4200, 8750}) {
        for (int top : {88, 172, 256, 340}) {
            const QRect box(x + 1, top, 18, 10);  // every label is wider
            EXPECT_GT(count_colour(box, kYellow), 5) << x << "," << top;
            EXPECT_EQ(count_colour(box, kNavy), 0) << x << "," << top;
        }
    }
    // No label is drawn above the first base line.
    EXPECT_EQ(count_colour(QRect(0, 0, 8800, 80), kYellow), 0);
    EXPECT_EQ(count_colour(QRect(36, 88, 34, 12), kYellow), 0);  // "0ms" fits in 70 px
}

TEST_F(WaveView, TheCachedBackgroundOfEveryZoomStepEqualsAFreshDrawing) {
    // N251 comes last a second time, so a step that was already shown is checked again against a
    // fresh painting.
    for (const char* item : {"N1001", "N501", "N251", "N101", "N51", "N22", "N12", "N251"}) {
        trigger(item);
        // The canvas must equal a background painted from nothing at the zoom index that the item
        // set.
        EXPECT_EQ(main_form().Image1->canvas(), fresh_background(store().zoom_index)) << item;
    }
    // Labels differ between steps.
    EXPECT_NE(fresh_background(3), fresh_background(9));
}

// Sets zoom_index directly and redraws, bypassing the zoom items. Rows 80 to 368 must carry no
// label yellow, while the grid and the ticks are still drawn.
TEST_F(WaveView, NoLabelsOutsideZoomStepsThreeToNine) {
    for (int zoom : {2, 10}) {
        store().zoom_index = zoom;
        main_form().Draw_all();
        EXPECT_EQ(count_colour(QRect(0, 80, 8800, 289), kYellow), 0) << zoom;
        EXPECT_EQ(pixel(14, 7), kNavy);
        EXPECT_EQ(pixel(70, 76), kOlive);
    }
}

TEST_F(WaveView, ChannelsOneAndThreeReadyLeaveBandsTwoAndFourBare) {
    const std::vector<double> levels{9000, 4500, 560, 1690, 560, 560};
    capture(levels);
    // N31 makes channel 3 current, so the second capture fills band 3 and leaves channel 1's trace
    // in place.
    trigger("N31");
    capture(levels);
    EXPECT_EQ(wave_x(3, 6), wave_x(1, 6));
    // Row 217 is band 3's middle row (49 + 2*84), and it crosses the same edges that band 1 has.
    EXPECT_EQ(red_columns(196 + 21, 0, 400), (std::vector<int>{126, 189, 196, 220, 228, 236}));
    const QImage background = fresh_background(5);
    const QImage& canvas = main_form().Image1->canvas();
    // Band 2 covers rows 85–168 and band 4 rows 253–368. Each must equal the zoom-5 background,
    // because no channel there is ready.
    for (const QRect band : {QRect(0, 85, 8800, 84), QRect(0, 253, 8800, 116)})
        EXPECT_EQ(canvas.copy(band), background.copy(band));
    // Band 1, rows 0–84, carries channel 1's trace and so must differ from the bare background.
    EXPECT_NE(canvas.copy(QRect(0, 0, 8800, 85)), background.copy(QRect(0, 0, 8800, 85)));
}

TEST_F(WaveView, MemoGetsTheDecodedLinesOfEveryReadyChannel) {
    std::vector<double> levels{9000, 4500};
    // Bits are sent from bit 0 upwards: 0x45 gives 1,0,1,0,0,0,1,0 and so "10100010". A 1 bit has
    // a 1690 µs space and a 0 bit a 560 µs one.
    for (int byte : {0x00, 0xFF, 0x45, 0xBA}) {
        for (int bit = 0; bit < 8; ++bit) {
            levels.push_back(560);
            levels.push_back((byte >> bit) & 1 ? 1690 : 560);
        }
    }
    // A closing mark and a long space finish the frame.
    levels.push_back(560);
    levels.push_back(40000);
    capture(levels);
    QStringList memo = main_form().memo_lines();
    // The four lines are: the capture's level line, a blank line, channel 1's bit line, and its
    // HEX line.
    ASSERT_EQ(memo.size(), 4);
    EXPECT_EQ(memo[1], QString());
    EXPECT_EQ(memo[2],
              QStringLiteral("channel 1:(Lead code)+ 00000000 11111111 10100010 01011101 "));
    EXPECT_EQ(memo[3], QStringLiteral("HEX data:                 00       FF       45       BA"));

    // Channel 3 after it; channel 2 not ready gives nothing. Chinese texts.
    program->language.ui_english = Language::Chinese;
    trigger("N31");
    capture(std::vector<double>{9000, 4500, 560, 1690});
    memo = main_form().memo_lines();
    ASSERT_EQ(memo.size(), 7);
    EXPECT_EQ(memo[0], QStringLiteral("1H_9000 2L_4500 3H_560 4L_1690 "));
    EXPECT_EQ(memo[2], QStringLiteral("通道1: (头码)+ 00000000 11111111 10100010 01011101 "));
    // A single pair after the lead decodes to one bit, so channel 3's HEX line holds no byte.
    EXPECT_EQ(memo[5], QStringLiteral("通道3: (头码)+ 1"));
    EXPECT_EQ(memo[6], QStringLiteral("16进制:    "));
}

TEST_F(WaveView, ALongLevelLineWrapsAtBlanksWithoutAHorizontalScrollBar) {
    // long_capture gives a level line longer than the memo is wide, so the line has to wrap.
    capture(test::long_capture());
    main_form().show();
    QApplication::processEvents();
    QPlainTextEdit* memo = main_form().Memo1;
    // Wrapping at the widget width leaves nothing to scroll sideways.
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(memo->horizontalScrollBar()->isVisible());
    const QTextBlock line = memo->document()->firstBlock();
    ASSERT_NE(line.layout(), nullptr);
    EXPECT_GT(line.layout()->lineCount(), 5);
    // Every wrapped line but the last ends at a blank between two items.
    for (int i = 0; i + 1 < line.layout()->lineCount(); ++i) {
        const QTextLine part = line.layout()->lineAt(i);
        // textStart() + textLength() - 1 is the last character of wrapped line i; it must be a
        // blank, so no level item is split.
        EXPECT_EQ(line.text().at(part.textStart() + part.textLength() - 1), QLatin1Char(' '));
    }
}

TEST_F(WaveView, ACoefficientThatIsNoWholeNumberStillDrawsAndStores) {
    // "2x" is not a whole number, yet the capture must still be stored and drawn.
    main_form().Edit1->setText(QStringLiteral("2x"));
    capture(std::vector<double>{9000, 4500, 560, 1690});
    EXPECT_EQ(store().channel(1).channel_ready, 1);
    EXPECT_EQ(pixel(126, 49), kRed);
    // The coefficient message takes the place of the decoded lines after the level line.
    EXPECT_EQ(main_form().memo_lines(),
              (QStringList{QStringLiteral("1H_9000 2L_4500 3H_560 4L_1690 "),
                           QStringLiteral("The proportional coefficient is not a whole number")}));
    program->language.ui_english = Language::Chinese;
    capture(std::vector<double>{9000, 4500});
    EXPECT_EQ(main_form().memo_lines().value(1), QStringLiteral("区分编码比例系数不是整数"));
    // A zoom keeps the memo as it is.
    trigger("N501");
    // The zoom redraws the picture but neither adds nor removes memo lines, and it leaves
    // skip_decode_text at 0.
    EXPECT_EQ(main_form().memo_lines().size(), 2);
    EXPECT_EQ(store().skip_decode_text, 0);
}

TEST_F(WaveView, AZoomKeepsMemoScrollAndChannel) {
    capture(std::vector<double>{9000, 4500, 560, 1690});
    // N21 makes channel 2 current before the zoom.
    trigger("N21");
    main_form().ScrollBar1->setValue(3);
    const QStringList memo = main_form().memo_lines();
    trigger("N12");
    EXPECT_EQ(main_form().memo_lines(), memo);
    EXPECT_EQ(main_form().ScrollBar1->value(), 3);
    // The scroll position survives the zoom: 3 steps of 70 px place the image at -210.
    EXPECT_EQ(main_form().Image1->x(), -210);
    EXPECT_EQ(store().current_channel, 2);
    EXPECT_EQ(store().skip_decode_text, 0);
    EXPECT_EQ(store().zoom_index, 9);
    // N12 sets zoom index 9, which is 0.0007 px/µs: 9000*0.0007 = 6.3 gives 6, and 13500*0.0007 =
    // 9.45 gives 9.
    EXPECT_EQ(wave_x(1, 2), (std::vector<int>{6, 9}));
    // The next capture appends its decoded lines again.
    capture(std::vector<double>{9000, 4500, 560, 1690});
    // A new capture adds its decoded lines again after the kept ones.
    EXPECT_EQ(main_form().memo_lines().size(), 7);
}

TEST_F(WaveView, ChannelCommandsSetTheChannelAndLabelOnly) {
    capture(std::vector<double>{9000, 4500, 560, 1690});
    const QImage before = main_form().Image1->canvas();
    // Each item paired with the channel number it must select.
    const std::pair<const char*, int> items[] = {
        {"N31", 3}, {"MenuItem9", 4}, {"N21", 2}, {"MenuItem6", 1}};
    for (const auto& [item, ch] : items) {
        trigger(item);
        EXPECT_EQ(store().current_channel, ch);
        EXPECT_EQ(main_form().Label16->text(), QStringLiteral("select channel %1").arg(ch));
    }
    program->language.ui_english = Language::Chinese;
    trigger("N31");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("显示通道 3"));
    // Choosing a channel changes only current_channel and Label16; the picture is not redrawn.
    EXPECT_EQ(main_form().Image1->canvas(), before);
}

TEST_F(WaveView, ScrollBarMovesTheImageSeventyPixelsPerStep) {
    // One scroll step moves Image1 70 px to the left: 100 steps give x = -7000.
    main_form().ScrollBar1->setValue(100);
    EXPECT_EQ(main_form().Image1->pos(), QPoint(-7000, 0));
    main_form().ScrollBar1->setValue(0);
    EXPECT_EQ(main_form().Image1->pos(), QPoint(0, 0));
}

TEST_F(WaveView, ClearWaveEmptiesChannelsMemoAndPicture) {
    trigger("N31");
    capture(std::vector<double>{9000, 4500, 560, 1690});
    // N501 sets zoom index 4, which the clear must keep.
    trigger("N501");
    main_form().ScrollBar1->setValue(4);
    main_form().Image4->show();
    // MenuItem11 clears all four channels, the memo and the picture, but keeps the zoom and the
    // scroll position.
    trigger("MenuItem11");
    for (int ch = 1; ch <= 4; ++ch)
        EXPECT_EQ(store().channel(ch).channel_ready, 0);
    // pair_count is reset as well as channel_ready.
    EXPECT_EQ(store().channel(3).pair_count, 0);
    EXPECT_TRUE(main_form().memo_lines().join(QString()).isEmpty());
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("select channel 1"));
    EXPECT_EQ(store().current_channel, 1);
    EXPECT_EQ(store().zoom_index, 4);
    EXPECT_EQ(main_form().ScrollBar1->value(), 4);
    // The picture falls back to the bare background of the zoom index that was kept.
    EXPECT_EQ(main_form().Image1->canvas(), fresh_background(4));
    EXPECT_TRUE(main_form().Image4->isHidden());
    // The readout box is hidden and its canvas is filled again with its background green.
    EXPECT_EQ(main_form().Image4->canvas().pixelColor(40, 20), QColor(0, 192, 0));
    // The next capture goes to channel 1.
    capture(std::vector<double>{9000, 4500});
    EXPECT_EQ(store().channel(1).channel_ready, 1);
}

// Every Readout test has channel 1 captured with edges at 126, 189, 196, 220, 228 and 236
// (start-up scale), so band 1 is the only ready band.
class Readout : public WaveView {
  protected:
    void SetUp() override {
        WaveView::SetUp();
        capture(std::vector<double>{9000, 4500, 560, 1690, 560, 560});
    }
    // Each call stands for one elapsed 100 ms tick of Timer2; the box shows after the third.
    void rest(int ticks = 3) {
        for (int i = 0; i < ticks; ++i)
            main_form().Timer2Timer();
    }
    // Ink is any pixel with lightness under 60 in a 12-row strip, columns 5 to 77 of the readout
    // box.
    int dark_pixels(int top) {
        int n = 0;
        const QImage& box = main_form().Image4->canvas();
        for (int y = top; y < top + 12; ++y)
            for (int x = 5; x < 78; ++x)
                n += box.pixelColor(x, y).lightness() < 60 ? 1 : 0;
        return n;
    }
};

TEST_F(Readout, TimerRunsOnlyOverTheBandOfAReadyChannel) {
    // Band 1 accepts rows 28 to 69: 28 and 69 start the timer, while 27 and 70 do not. Rows 112
    // and 200 lie in bands 2 and 3, which hold no ready channel.
    const std::pair<int, bool> cases[] = {{69, true},  {70, false},  {28, true},
                                          {27, false}, {112, false}, {200, false}};
    for (const auto& [y, running] : cases) {
        main_form().Image1MouseMove(10, y);
        EXPECT_EQ(main_form().Timer2->isActive(), running) << "y " << y;
    }
    EXPECT_EQ(main_form().Timer2->interval(), 100);
}

TEST_F(Readout, ShownAfterThePointerRestsAndHiddenWhenItMoves) {
    TmainForm& form = main_form();
    form.Image1MouseMove(100, 50);
    // Two ticks are not enough to show the box, and the timer keeps running.
    rest(2);
    EXPECT_TRUE(form.Image4->isHidden());
    EXPECT_TRUE(form.Timer2->isActive());
    rest(1);
    // The third tick shows the box, stops Timer2 and resets hover_ticks to 0.
    EXPECT_FALSE(form.Image4->isHidden());
    EXPECT_FALSE(form.Timer2->isActive());
    EXPECT_EQ(form.wave_view().hover_ticks, 0);
    // The box is placed at the pointer's x and 20 px below it: (100, 50) gives (100, 70).
    EXPECT_EQ(form.Image4->pos(), QPoint(100, 70));
    EXPECT_GT(dark_pixels(5), 10);   // "channel 1"
    EXPECT_GT(dark_pixels(22), 10);  // "1H_9000"
    EXPECT_EQ(form.Image4->canvas().pixelColor(1, 1), QColor(0, 192, 0));

    // Moving keeps it hidden until the pointer rests again.
    form.Image1MouseMove(127, 50);
    // Any move hides the box again, and the count of ticks starts over from that move.
    EXPECT_TRUE(form.Image4->isHidden());
    form.Image1MouseMove(128, 51);
    rest(2);
    EXPECT_TRUE(form.Image4->isHidden());
    rest(1);
    EXPECT_FALSE(form.Image4->isHidden());

    // Over the bare window.
    form.formMouseMove();
    // A move over the window outside Image1 hides the box.
    EXPECT_TRUE(form.Image4->isHidden());
}

TEST_F(Readout, FollowsTheScrollPositionAndStaysHiddenRightOfTheLastLevel) {
    TmainForm& form = main_form();
    form.ScrollBar1->setValue(1);
    // With one scroll step (70 px), image column 126 shows at window x 56; the box goes to (126 -
    // 70, 60 + 20).
    form.Image1MouseMove(126, 60);
    rest();
    EXPECT_FALSE(form.Image4->isHidden());
    EXPECT_EQ(form.Image4->pos(), QPoint(56, 80));

    // Column 237 lies right of the last edge (236): no level is under the pointer, so the timer
    // stops and the box stays hidden.
    form.Image1MouseMove(237, 60);
    rest();
    EXPECT_TRUE(form.Image4->isHidden());
    EXPECT_FALSE(form.Timer2->isActive());
}

TEST_F(Readout, TheTextNamesTheLevelUnderThePointer) {
    // The same lines the box shows, per pointer position.
    const std::tuple<int, const char*, const char*> cases[] = {{100, "channel 1", "1H_9000"},
                                                               {126, "channel 1", "1H_9000"},
                                                               {127, "channel 1", "2L_4500"}};
    // Column 126 is the lead's own edge and still names level 1; column 127 names level 2.
    for (const auto& [x, first, second] : cases) {
        main_form().Image1MouseMove(x, 40);
        rest();
        ASSERT_FALSE(main_form().Image4->isHidden());
        // find_readout gives the text for an image position, independent of the painted box.
        const lumivex::Readout r = find_readout(store(), x, 40);
        EXPECT_EQ(r.first_line(Language::English), first);
        EXPECT_EQ(r.second_line(), second);
        // What is painted is that text: a fresh box with it equals the readout box.
        QImage box(78, 41, QImage::Format_RGB32);
        box.fill(QColor(0, 192, 0));
        const QFont font = WavePainter::readout_font();
        WavePainter::paint_text(box, font, 5, 5, qs(first), kBlack, QColor(0, 192, 0), 68);
        WavePainter::paint_text(box, font, 5, 22, qs(second), kBlack, QColor(0, 192, 0), 68);
        EXPECT_EQ(main_form().Image4->canvas(), box) << x;
    }
}

TEST(ReadoutText, TheUnderscoreAndTheLongestValueAreDrawnWholeInsideTheBox) {
    // Painted alone on a large image, so that nothing but paint_text itself
    // can cut the text; then the ink must include the underscore below the
    // baseline and stay inside the 78 x 41 readout box.
    const QFont font = WavePainter::readout_font();
    // The first text is the short normal case; the second is the long value that the test name
    // calls the longest.
    const QColor green(0, 192, 0);
    for (const char* text : {"1H_9000", "270L_1399755.3"}) {
        SCOPED_TRACE(text);
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(green);
        // The width limit is the box's inner width, 78 - 2*5 = 68.
        WavePainter::paint_text(image, font, 5, 22, qs(text), kBlack, green, 78 - 2 * 5);
        QPainter probe(&image);
        probe.setFont(font);
        // The baseline is the text top (22) plus the font ascent. Dark pixels at or under it can
        // only come from the underscore.
        const int baseline = 22 + probe.fontMetrics().ascent();
        probe.end();
        int below_baseline = 0;
        int right = 0;
        int bottom = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The same ink threshold as in dark_pixels.
                if (image.pixelColor(x, y).lightness() >= 60)
                    continue;
                below_baseline += y >= baseline ? 1 : 0;
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        EXPECT_GE(below_baseline, 3) << "the underscore is missing";
        EXPECT_LT(right, 78);
        EXPECT_LT(bottom, 41);
    }
}

TEST_F(Readout, MouseEventsReachTheHandlers) {
    TmainForm& form = main_form();
    auto move = [](QWidget* widget, QPoint at) {
        // The event is sent through Qt's event delivery rather than by calling the handler
        // directly, so the widget's event routing is tested too.
        QMouseEvent event(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    move(form.Image1, QPoint(150, 60));
    // mouse_x and mouse_y are kept in Image1 coordinates.
    EXPECT_EQ(form.wave_view().mouse_x, 150);
    EXPECT_EQ(form.wave_view().mouse_y, 60);
    EXPECT_TRUE(form.Timer2->isActive());
    rest();
    EXPECT_FALSE(form.Image4->isHidden());
    // A move over a bare part of the window hides the box.
    move(form.client, QPoint(1005, 380));
    EXPECT_TRUE(form.Image4->isHidden());
}

}  // namespace
}  // namespace lumivex
