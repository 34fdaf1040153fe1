// The analysis overlays read back from the pixels of Image1: off they leave
// the picture as it is, on they mark exactly what they say.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#ifdef LUMIVEX_HAVE_SVG
#include <QSvgRenderer>
#endif
#include <QTableWidget>
#include <QWheelEvent>

#include "core/analysis/histogram.h"
#include "core/decoding/wave_layout.h"
#include "core/protocols/coefficient.h"
#include "core/protocols/encode.h"
#include "core/words/analysis_texts.h"
#include "tests/gui_support.h"
#include "tests/ir_signals.h"
#include "ui/analyser/wave_painter.h"
#include "ui/analysis/analysis_view.h"
#include "ui/analysis/analysis_windows.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

using test::nec_like;

// The NEC frame an identifier names in nec_like(): lead, address, its
// inverse, command, its inverse, stop mark.
AnnotationFrame nec_frame(std::uint64_t address, std::uint64_t command) {
    // The frame covers levels 0 to 66 (67 levels). Each field holds a role, its first level, its
    // level count, its value and its bit count; each 8-bit field spans 16 levels, one mark and one
    // space per bit.
    AnnotationFrame frame{"NEC", 0, 67, {}};
    frame.fields = {
        {FieldRole::Lead, 0, 2, 0, 0},
        {FieldRole::Address, 2, 16, address, 8},
        {FieldRole::Check, 18, 16, address ^ 0xFF, 8},
        {FieldRole::Command, 34, 16, command, 8},
        {FieldRole::Check, 50, 16, command ^ 0xFF, 8},
        {FieldRole::Stop, 66, 1, 0, 0},
    };
    return frame;
}

// reference is the NEC frame of nec_like for bytes 00 FF 45 BA; worn is the same frame with three
// levels stretched or shrunk against it.
class Analysis : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();
        reference = nec_like({0x00, 0xFF, 0x45, 0xBA});
        worn = reference;
        // reference[2] is 560 µs, so the worn level 3 becomes 728 µs.
        worn[2] *= 1.3;   // level 3: 30% long
        worn[9] *= 0.75;  // level 10: 25% short
        worn[5] *= 1.15;  // level 6: within 20%
    }
    AnalysisView& analysis() { return main_form().analysis(); }
    const QImage& canvas() { return main_form().Image1->canvas(); }
    QColor pixel(int x, int y) { return canvas().pixelColor(x, y); }
    void capture_into(int ch, const std::vector<double>& levels) {
        // N11 to N41 make channels 1 to 4 current; the capture that follows fills that channel.
        const char* items[] = {"N11", "N21", "N31", "N41"};
        trigger(items[ch - 1]);
        capture(levels);
    }
    std::vector<int> columns_of(int y, const QColor& colour) {
        std::vector<int> xs;
        for (int x = 0; x < canvas().width(); ++x) {
            if (pixel(x, y) == colour)
                xs.push_back(x);
        }
        return xs;
    }
    std::span<const std::int32_t> wave_x(int ch) {
        const Channel& c = store().channel(ch);
        // Only the drawn levels; wave_x may hold more entries than drawn_level_count.
        return std::span<const std::int32_t>(c.wave_x).first(
            static_cast<std::size_t>(c.drawn_level_count));
    }
    // The columns of levels [first, first + count) without their right edge.
    std::vector<int> level_columns_of(int ch, std::initializer_list<int> levels) {
        std::vector<int> xs;
        for (int level : levels) {
            const auto span = level_columns(wave_x(ch), level, 1);
            // The loop stops before x1, leaving out each level's right edge column.
            for (int x = span->x0; x < span->x1; ++x)
                xs.push_back(x);
        }
        return xs;
    }
    void click(int x, int y) {
        // QTest sends a real press and release, so the click goes through Image1's mouse handling.
        QTest::mouseClick(main_form().Image1, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }

    std::vector<double> reference;
    std::vector<double> worn;
};

TEST_F(Analysis, EverythingOffGivesThePictureOfAProgramThatNeverTurnedItOn) {
    capture_into(1, reference);
    capture_into(2, worn);
    trigger("N1001");
    // Another program with the same captures and zoom, no overlay ever on.
    const QImage untouched = canvas().copy();
    {
        // A second program on the same bus, fed by the same reports through ReceiveReport, shows
        // the picture of a program whose overlays were never turned on.
        Program other(ProgramOptions{{}, {}, bus, {}, SourceDirectories{}});
        other.mainForm->end_process = [](int) {};
        for (int ch : {1, 2}) {
            other.mainForm->menu_item(ch == 1 ? "N11" : "N21")->trigger();
            const auto reports = encode_frame(ch == 1 ? reference : worn);
            ASSERT_TRUE(reports);
            for (const Report& r : *reports)
                other.mainForm->ReceiveReport(nullptr, 0, r.data(),
                                              static_cast<std::uint16_t>(r.size()));
        }
        other.mainForm->menu_item("N1001")->trigger();
        ASSERT_EQ(other.mainForm->Image1->canvas(), untouched);
    }

    // Turns on frames, cursors and compare, and changes scroll and zoom; asserting that the canvas
    // differs makes the later equality check meaningful.
    analysis().set_frames(1, {nec_frame(0x00, 0x45)});
    trigger("AnalysisFrames");
    trigger("AnalysisCursors");
    click(630, 50);
    click(900, 140);
    analysis().set_compare(CompareChoice{1, 2, 0, 0.2});
    main_form().ScrollBar1->setValue(3);
    trigger("N251");
    trigger("N1001");
    ASSERT_NE(canvas(), untouched);

    // Turning every overlay off must bring back the exact pixels, even after the scroll and zoom
    // changes.
    analysis().set_compare(std::nullopt);
    trigger("AnalysisCursors");
    trigger("AnalysisFrames");
    EXPECT_FALSE(analysis().cursors_enabled());
    EXPECT_FALSE(analysis().frames_enabled());
    EXPECT_EQ(canvas(), untouched);
    // And after the next capture too.
    capture_into(2, worn);
    // A new capture with everything off must not bring any overlay back.
    EXPECT_EQ(canvas(), untouched);
}

TEST_F(Analysis, CompareMarksExactlyTheLevelsBeyondTheTolerance) {
    capture_into(1, reference);
    capture_into(3, worn);
    main_form().compare_window->show();  // channel 1 against channel 2 at 20%
    // The window starts by comparing channel 1 with channel 2, which is empty here, so the table
    // has no rows.
    EXPECT_TRUE(main_form().compare_window->table->rowCount() == 0);
    main_form().compare_window->compared->setCurrentIndex(2);  // channel 3
    main_form().compare_window->apply();
    // Level 3 (+30%) and level 10 (-25%) are beyond 20%; level 6 (+15%) is not.
    ASSERT_TRUE(analysis().comparison());
    EXPECT_EQ(analysis().comparison()->differing_indices(), (std::vector<int>{2, 9}));
    // Under band 1 and under band 3, each on its own channel's levels.
    EXPECT_EQ(columns_of(73, kCompareMarkColour), level_columns_of(1, {2, 9}));
    // Row 73 is 3 px under a band's low line (70); marks appear under bands 1 and 3, and not under
    // band 2.
    EXPECT_EQ(columns_of(73 + 2 * 84, kCompareMarkColour), level_columns_of(3, {2, 9}));
    EXPECT_TRUE(columns_of(73 + 84, kCompareMarkColour).empty());

    QTableWidget* table = main_form().compare_window->table;
    ASSERT_EQ(table->rowCount(), 2);
    // The columns are: level, reference, compared, difference, percent. 728 - 560 = +168, and
    // 168/560 = 30%.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("3H"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("560.0"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("728.0"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("+168.0"));
    EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("+30.0"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("10L"));

    // A wider tolerance leaves only level 3.
    main_form().compare_window->tolerance->setText(QStringLiteral("26%"));
    // At 26%, level 10's 25% is within tolerance; level 3's 30% is still beyond it.
    main_form().compare_window->apply();
    EXPECT_EQ(columns_of(73, kCompareMarkColour), level_columns_of(1, {2}));
    EXPECT_EQ(table->rowCount(), 1);

    // Closing the window ends the comparison.
    main_form().compare_window->hide();
    // Hiding the window removes the comparison, and its marks with it.
    EXPECT_TRUE(columns_of(73, kCompareMarkColour).empty());
}

TEST_F(Analysis, ChoosingACompareRowScrollsThePictureToItsLevel) {
    capture_into(1, reference);
    capture_into(3, worn);
    // At 0.07 px/µs the capture is wider than the visible part of the image.
    trigger("N1001");  // 100 %: the capture is wider than the window
    CompareWindow& window = *main_form().compare_window;
    window.show();
    window.compared->setCurrentIndex(2);  // channel 3
    window.apply();
    ASSERT_EQ(window.table->rowCount(), 2);
    // The left edge of a level of channel 1 (the reference), in scroll steps.
    const auto step_of = [this](int level) { return wave_x(1)[level - 1] / kLabelSpacing; };
    ASSERT_GT(step_of(9), step_of(2));
    window.table->setCurrentCell(1, 0);  // level 10
    // Choosing a row scrolls to the reference level's left edge, divided by kLabelSpacing to give
    // scroll steps.
    EXPECT_EQ(main_form().ScrollBar1->value(), step_of(9));
    // The redraw caused by the scroll must not lose the table's selection.
    EXPECT_EQ(window.table->currentRow(), 1);  // still chosen after the picture is redrawn
    window.table->setCurrentCell(0, 0);        // level 3
    EXPECT_EQ(main_form().ScrollBar1->value(), step_of(2));
    window.hide();
}

TEST_F(Analysis, ALearnedKeyIsDrawnInsideTheBandAndComparedLevelByLevel) {
    capture_into(1, worn);
    const int count = static_cast<int>(reference.size());
    // Key 7 is given the reference levels, so comparing the worn capture with it gives the same
    // differences as comparing two channels.
    program->Form1->import_key_table({{{7, "POWER", count, 0, reference}}, false});
    main_form().compare_window->show();
    QComboBox* b = main_form().compare_window->compared;
    // Five items; the fifth names the imported key.
    ASSERT_EQ(b->count(), 5);
    EXPECT_EQ(b->itemText(4), QStringLiteral("key 7 POWER"));
    b->setCurrentIndex(4);
    main_form().compare_window->apply();
    EXPECT_EQ(analysis().comparison()->differing_indices(), (std::vector<int>{2, 9}));
    EXPECT_EQ(columns_of(73, kCompareMarkColour), level_columns_of(1, {2, 9}));
    // The key's trace: its first edge is the reference's lead, inside the band.
    std::vector<std::int32_t> key_x(reference.size());
    // The key is laid out at the current px_per_us, just as a channel is.
    lay_out_levels(reference, store().px_per_us, key_x);
    // The key's trace lies kReferenceInset inside the band's high (28) and low (70) lines. The
    // lead mark is high before its edge, the edge is vertical through row 49, and the next level
    // is low after it.
    EXPECT_EQ(pixel(key_x[0] - 1, 28 + kReferenceInset), kReferenceColour);
    EXPECT_EQ(pixel(key_x[0], 49), kReferenceColour);
    EXPECT_EQ(pixel(key_x[0] + 1, 70 - kReferenceInset), kReferenceColour);
}

TEST_F(Analysis, CursorsSnapToEdgesAndKeepTheirTimesAcrossZoomAndScroll) {
    capture_into(2, reference);
    // Before AnalysisCursors is turned on, clicks place no cursor.
    click(128, 50 + 84);  // no cursors yet: a click does nothing
    EXPECT_FALSE(analysis().cursors()[0]);
    trigger("AnalysisCursors");
    click(128, 50 + 84);  // 2 px right of the lead's edge (126)
    // Column 400 is far from every edge, so this cursor keeps its own time: 400/0.014 ≈ 28571 µs,
    // with edge -1.
    click(400, 50 + 84);  // far from every edge
    ASSERT_TRUE(analysis().cursors()[0] && analysis().cursors()[1]);
    EXPECT_EQ(analysis().cursors()[0]->edge, 0);
    EXPECT_DOUBLE_EQ(analysis().cursors()[0]->time_us, 9000);
    EXPECT_EQ(analysis().cursors()[1]->edge, -1);
    const double t2 = 400 / 0.014;
    EXPECT_DOUBLE_EQ(analysis().cursors()[1]->time_us, t2);
    EXPECT_DOUBLE_EQ(analysis().cursor_reading()->delta_us, t2 - 9000);

    // Each cursor line runs through rows 40, 200 and 368, across all bands. The second cursor's
    // label is checked as more than 20 pixels of text in rows 16 to 25, to its right.
    const auto check_columns = [&](int x1, int x2) {
        for (int y : {40, 200, 368}) {
            EXPECT_EQ(pixel(x1, y), kCursorColours[0]) << x1 << "," << y;
            EXPECT_EQ(pixel(x2, y), kCursorColours[1]) << x2 << "," << y;
        }
        // The labels carry text over their colour.
        int ink = 0;
        for (int x = x2 + 4; x < x2 + 60; ++x)
            for (int y = 16; y < 26; ++y)
                ink += pixel(x, y) != kCursorColours[1] ? 1 : 0;
        EXPECT_GT(ink, 20);
    };
    check_columns(126, 400);
    trigger("N1001");  // 0.07 px/µs
    // The cursors keep times, not columns: the edge cursor follows wave_x[0] = 9000*0.07 = 630,
    // and the free one moves to t2*0.07 ≈ 2000.
    check_columns(wave_x(2)[0], static_cast<int>(t2 * 0.07));
    EXPECT_EQ(wave_x(2)[0], 630);
    EXPECT_NE(pixel(126, 200), kCursorColours[0]);
    main_form().ScrollBar1->setValue(5);
    trigger("N12");
    // At 0.0007 px/µs the free cursor lands near column 20; the scroll position does not change
    // canvas columns.
    check_columns(wave_x(2)[0], static_cast<int>(t2 * 0.0007));
    trigger("N251");
    // Going back to the start-up scale puts both cursors back at 126 and 400.
    check_columns(126, 400);
    EXPECT_DOUBLE_EQ(analysis().cursors()[1]->time_us, t2);

    // A third click moves the first cursor.
    click(189, 50 + 84);
    // Column 189 is edge 1 (13500*0.014), so the first cursor snaps to it.
    EXPECT_EQ(analysis().cursors()[0]->edge, 1);
    EXPECT_EQ(columns_of(200, kCursorColours[0]), std::vector<int>{189});
}

TEST_F(Analysis, FrameFieldsLieOverTheFramesLevelsAndNameTheirValueOnHover) {
    capture_into(3, reference);
    analysis().set_frames(3, {nec_frame(0x00, 0x45)});
    // A channel's strip starts at row 100 + (channel - 1)*84, which is 268 for channel 3.
    const int strip = 100 + 2 * 84;
    EXPECT_TRUE(columns_of(strip, kFrameBarColour).empty());  // off until turned on
    trigger("AnalysisFrames");
    const auto x = wave_x(3);
    // The bar over the frame: from the start to the stop mark's edge.
    const std::vector<int> bar = columns_of(strip, kFrameBarColour);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.front(), 0);
    // The bar runs from column 0 through the stop mark's edge, both ends included, hence x[66] + 1
    // columns.
    EXPECT_EQ(bar.back(), x[66]);
    EXPECT_EQ(bar.size(), static_cast<std::size_t>(x[66] + 1));
    // Each field box covers its levels' columns (less one at each side) on
    // every row of the strip below the bar, in its own colour or its text.
    const QColor address(0, 128, 0);
    // The address field covers levels 2 to 17.
    const auto address_columns = *level_columns(x, 2, 16);
    for (int row = strip + 2; row <= strip + 11; ++row) {
        int colour = 0;
        // Inside the box, rows strip+2 to strip+11, columns x0+1 to x1-1; every pixel is either
        // the field colour or the text colour.
        for (int c = address_columns.x0 + 1; c <= address_columns.x1 - 1; ++c) {
            const QColor p = pixel(c, row);
            ASSERT_TRUE(p == address || p == kFieldTextColour) << c << "," << row;
            colour += p == address ? 1 : 0;
        }
        EXPECT_GT(colour, 0);
        // The boundary columns x0 and x1 are left out of the box.
        EXPECT_NE(pixel(address_columns.x0, row), address);
        EXPECT_NE(pixel(address_columns.x1, row), address);
    }
    // Nothing in the strips of the other bands.
    EXPECT_TRUE(columns_of(100, kFrameBarColour).empty());

    // A point inside a field box names the field, its value and its bit count.
    analysis().hover((address_columns.x0 + address_columns.x1) / 2, strip + 6);
    EXPECT_EQ(analysis().hover_text(), QStringLiteral("NEC · address 0x00 (8 bits)"));
    const auto command = *level_columns(x, 34, 16);
    analysis().hover((command.x0 + command.x1) / 2, strip + 6);
    EXPECT_EQ(analysis().hover_text(), QStringLiteral("NEC · command 0x45 (8 bits)"));
    // On the bar row above the boxes, only the protocol is named.
    analysis().hover((command.x0 + command.x1) / 2, strip);
    EXPECT_EQ(analysis().hover_text(), QStringLiteral("NEC"));
    // Right of the stop mark there is no frame, so there is no text.
    analysis().hover(x[66] + 20, strip + 6);
    EXPECT_TRUE(analysis().hover_text().isEmpty());
    // Chinese words for the same field.
    program->language.ui_english = Language::Chinese;
    analysis().hover((command.x0 + command.x1) / 2, strip + 6);
    EXPECT_EQ(analysis().hover_text(), QStringLiteral("NEC · 命令 0x45 (8 bits)"));
}

// A bi-phase frame (RC5) has no field boxes; its strip is still filled to its
// last row, also under the last band at the canvas bottom.
TEST_F(Analysis, TheFrameStripOfTheLastChannelIsWholeOnTheCanvas) {
    protocols::FieldValues fields;
    fields.set(protocols::kAddress, 5);
    fields.set(protocols::kCommand, 0x35);
    const auto rc5 = protocols::encode_protocol("RC5", fields);
    ASSERT_TRUE(rc5.ok());
    std::vector<double> levels = *rc5;
    // An odd level count gets a closing space, so the levels form whole pairs.
    if (levels.size() % 2 == 1)
        levels.push_back(30000);  // the gap after the frame: whole pairs
    capture_into(4, levels);
    trigger("AnalysisFrames");
    ASSERT_EQ(analysis().frames(4).size(), 1u);
    // Channel 4's strip starts at row 352, so its last row, 363, must still fit inside the 369-row
    // canvas.
    const int strip = 100 + 3 * 84;
    const std::vector<int> bar = columns_of(strip, kFrameBarColour);
    ASSERT_FALSE(bar.empty());
    // Every row of the strip down to its last, inside the canvas.
    ASSERT_LT(strip + 11, canvas().height());
    // The boxes are computed apart from the painting, giving the rows and columns to check.
    const auto fields_boxes =
        annotation_boxes(4, analysis().frames(4), wave_x(4), canvas().width());
    ASSERT_GT(fields_boxes.size(), 1u);
    analysis().hover((bar.front() + bar.back()) / 2, strip + 6);
    EXPECT_EQ(analysis().hover_text(), QStringLiteral("RC5"));
    for (const AnnotationBox& box : fields_boxes) {
        // A box with field -1 is not a field box and is skipped.
        if (box.field == -1)
            continue;
        EXPECT_EQ(box.area.y1, strip + 11);
        const int mid = (box.area.x0 + box.area.x1) / 2;
        for (int row = strip + 2; row <= strip + 11; ++row) {
            const QColor p = pixel(mid, row);
            // Each row at the box's middle column must be filled: neither black background nor
            // grid.
            EXPECT_TRUE(p != QColor(0, 0, 0) && p != kGridColour) << mid << "," << row;
        }
    }
}

TEST_F(Analysis, AFrameSourceIsAskedOncePerCapture) {
    int asked = 0;
    // The frame source is called with the capture's 68 levels.
    analysis().frame_source = [&](std::span<const double> levels) {
        ++asked;
        EXPECT_EQ(levels.size(), 68u);
        return std::vector<AnnotationFrame>{nec_frame(0x00, 0x45)};
    };
    trigger("AnalysisFrames");
    capture_into(1, reference);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(analysis().frames(1).size(), 1u);
    trigger("N1001");
    // A zoom reuses the frames found for the capture and does not call the source again.
    EXPECT_EQ(asked, 1);
    capture_into(1, worn);
    EXPECT_EQ(asked, 2);
    // Row 100 is channel 1's strip; the bar shows because frames are on and the second capture's
    // frames exist.
    EXPECT_FALSE(columns_of(100, kFrameBarColour).empty());
}

TEST_F(Analysis, CtrlWheelZoomsAroundThePointerAndFitShowsTheWholeCapture) {
    capture_into(1, reference);
    ASSERT_EQ(store().zoom_index, 5);
    // Builds a vertical wheel event at Image1 column x; each 120 of delta is one notch.
    const auto wheel = [&](int x, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(x, 50), main_form().Image1->mapToGlobal(QPointF(x, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(main_form().Image1, &event);
    };
    wheel(700, 120, Qt::NoModifier);  // without Ctrl: nothing
    EXPECT_EQ(store().zoom_index, 5);
    // With Ctrl held, one notch forward goes from index 5 (0.014 px/µs) to index 4. Column 700 is
    // 50000 µs, which at index 4 is column 1750. Scrolling 15 steps (1050 px) keeps that time
    // under the pointer.
    wheel(700, 120, Qt::ControlModifier);
    EXPECT_EQ(store().zoom_index, 4);
    EXPECT_EQ(main_form().ScrollBar1->value(), 15);  // column 1750 stays at 700
    // -240 is two notches back, from index 4 to index 6.
    wheel(1750, -240, Qt::ControlModifier);
    EXPECT_EQ(store().zoom_index, 6);
    EXPECT_EQ(main_form().ScrollBar1->value(), 0);

    trigger("N1001");
    // A scroll position left over from before must be reset by the fit.
    main_form().ScrollBar1->setValue(30);
    trigger("AnalysisFit");
    EXPECT_EQ(store().zoom_index, 6);  // 108 ms: 756 px at 10%
    EXPECT_EQ(main_form().ScrollBar1->value(), 0);
}

TEST_F(Analysis, PicturesOfTheCanvasAsPngSvgPdfAndOnTheClipboard) {
    capture_into(1, reference);
    capture_into(2, worn);
    main_form().ScrollBar1->setValue(1);
    analysis().set_compare(CompareChoice{1, 2, 0, 0.2});
    const QRect visible = analysis().visible_area();
    // At one scroll step the visible area starts at column 70; it is 1012 px wide and spans the
    // full canvas height.
    EXPECT_EQ(visible, QRect(70, 0, 1012, 369));

    const QString png = scratch.filePath(QStringLiteral("visible.png"));
    FileDialog::answer_next(png);
    trigger("AnalysisSavePng");
    // The saved PNG, converted to the canvas format, must equal the visible crop pixel by pixel.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), canvas().copy(visible));

    trigger("N21");
    const QString channel_png = scratch.filePath(QStringLiteral("channel.png"));
    FileDialog::answer_next(channel_png);
    trigger("AnalysisSaveChannelPng");
    const QRect band = analysis().channel_picture_area(2);
    // Channel 2's picture covers rows 98 to 195, and reaches 14 px past its last drawn edge.
    EXPECT_EQ(band, QRect(QPoint(0, 98), QPoint(wave_x(2).back() + 14, 195)));
    EXPECT_EQ(QImage(channel_png).convertToFormat(QImage::Format_RGB32), canvas().copy(band));

#ifdef LUMIVEX_HAVE_SVG
    // The SVG is drawn with vectors: rendered again, its waves and marks lie
    // in the columns of the canvas.
    const QString svg = scratch.filePath(QStringLiteral("visible.svg"));
    FileDialog::answer_next(svg);
    trigger("AnalysisSaveSvg");
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage drawn(visible.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(visible.size())));
    painter.end();
    // Rows 49 and 73 of bands 1 and 2 hold wave and compare-mark pixels. Each one must come back
    // in the same colour and column after the SVG is rendered again; other pixels are not
    // compared.
    for (int y : {49, 73, 49 + 84, 73 + 84}) {
        for (int x = 0; x < visible.width(); ++x) {
            const QColor on_canvas = pixel(visible.x() + x, y);
            if (on_canvas == kWaveColour || on_canvas == kCompareMarkColour) {
                ASSERT_EQ(drawn.pixelColor(x, y), on_canvas) << x << "," << y;
            }
        }
    }
#else
    // Without Qt SVG there is no SVG item to choose.
    EXPECT_EQ(main_form().menu_item("AnalysisSaveSvg"), nullptr);
#endif

    // PDF on every platform: one page of vectors the size of the picture.
    const QString saved_pdf = scratch.filePath(QStringLiteral("visible.pdf"));
    FileDialog::answer_next(saved_pdf);
    trigger("AnalysisSavePdf");
    QFile pdf_file(saved_pdf);
    ASSERT_TRUE(pdf_file.open(QIODevice::ReadOnly));
    const QByteArray pdf_bytes = pdf_file.readAll();
    EXPECT_TRUE(pdf_bytes.startsWith("%PDF-"));
    // The page size is read from the PDF's MediaBox and must equal the visible area, 1012 x 369.
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
            .match(QString::fromLatin1(pdf_bytes));
    ASSERT_TRUE(page.hasMatch());
    EXPECT_DOUBLE_EQ(page.captured(1).toDouble(), 1012);
    EXPECT_DOUBLE_EQ(page.captured(2).toDouble(), 369);

    // Printing, into a PDF file instead of through the dialog.
    const QString pdf = scratch.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // A PDF-format printer lets print() run without a print dialog.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    analysis().print(printer, visible);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5) == "%PDF-");
    // Anything more than a bare header suggests the page was actually drawn.
    EXPECT_GT(printed.size(), 2000);

    trigger("AnalysisCopy");
    // The clipboard receives the same visible crop that the PNG holds.
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              canvas().copy(visible));
}

TEST_F(Analysis, HistogramOfAChannelWithBothThresholdsNamed) {
    capture_into(2, reference);
    // The coefficient box is set to 25 before the histogram opens.
    main_form().Edit1->setText(QStringLiteral("25"));
    trigger("N21");
    trigger("AnalysisHistogram");
    HistogramWindow& window = *main_form().histogram_window;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.shown_channel(), 2);
    EXPECT_EQ(window.channel->currentData().toInt(), 2);
    // The reference NEC capture has 34 marks and 34 spaces.
    EXPECT_EQ(window.histogram().marks, 34);
    EXPECT_EQ(window.histogram().spaces, 34);
    // The box's coefficient and the proposed one, each with its threshold.
    const std::optional<int> proposed = propose_coefficient(reference);
    ASSERT_TRUE(proposed);
    // The proposed coefficient must differ from 25, so the two thresholds can be told apart.
    ASSERT_NE(*proposed, 25);
    ASSERT_TRUE(window.box_threshold());
    ASSERT_TRUE(window.proposed_threshold());
    EXPECT_EQ(window.box_threshold()->coefficient, 25);
    EXPECT_DOUBLE_EQ(window.box_threshold()->us, *coefficient_space_threshold(reference, 25));
    EXPECT_EQ(window.proposed_threshold()->coefficient, *proposed);
    EXPECT_DOUBLE_EQ(window.proposed_threshold()->us,
                     *coefficient_space_threshold(reference, *proposed));
    const QString text = window.summary->text();
    EXPECT_TRUE(text.contains(QStringLiteral("marks: 2 timings"))) << to_std(text);
    EXPECT_TRUE(text.contains(QStringLiteral("spaces: 4 timings"))) << to_std(text);
    EXPECT_TRUE(text.contains(QStringLiteral("threshold of the coefficient box K=25: %1 µs")
                                  .arg(window.box_threshold()->us, 0, 'f', 0)))
        << to_std(text);
    EXPECT_TRUE(text.contains(QStringLiteral("threshold of the proposed coefficient K=%1: %2 µs")
                                  .arg(*proposed)
                                  .arg(window.proposed_threshold()->us, 0, 'f', 0)))
        << to_std(text);
    // Each threshold's column in its colour from under the labels to the bottom.
    const QImage& image = window.image();
    // The canvas is 600 px wide and split evenly into the bins.
    const double bin_width = 600.0 / static_cast<double>(window.histogram().bins.size());
    const auto column = [&](double us) {
        // A duration's bin is log10(us)*kHistogramBinsPerDecade minus first_step; times bin_width,
        // that gives its column.
        return static_cast<int>((std::log10(us) * kHistogramBinsPerDecade -
                                 static_cast<double>(window.histogram().first_step)) *
                                bin_width);
    };
    const int box_x = column(window.box_threshold()->us);
    const int proposed_x = column(window.proposed_threshold()->us);
    ASSERT_NE(box_x, proposed_x);
    // Each threshold line spans rows 20 to 200.
    for (int y : {20, 120, 200}) {
        EXPECT_EQ(image.pixelColor(box_x, y), HistogramWindow::box_colour()) << y;
        EXPECT_EQ(image.pixelColor(proposed_x, y), HistogramWindow::proposed_colour()) << y;
    }
    // Marks above the axis, spaces below.
    const int bin560 = window.histogram().bin_of(560);
    // Row 120 is the axis: the centre column of the 560 µs bin is red just above it and blue just
    // below it.
    const int x560 = static_cast<int>((bin560 + 0.5) * bin_width);
    EXPECT_EQ(image.pixelColor(x560, 119), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(x560, 121), QColor(0, 128, 255));

    // Typing another coefficient moves the box's threshold at once.
    main_form().Edit1->setText(QString::number(*proposed));
    // Changing Edit1 updates the histogram at once; the box colour now sits on the column the
    // proposed threshold had.
    EXPECT_EQ(window.box_threshold()->coefficient, *proposed);
    EXPECT_EQ(window.image().pixelColor(proposed_x, 200), HistogramWindow::box_colour());

    // Reopened for another channel, the channel box shows that channel, and
    // an empty channel says so.
    window.hide();
    // N41 makes channel 4 current, and reopening the histogram follows it.
    trigger("N41");
    trigger("AnalysisHistogram");
    EXPECT_EQ(window.shown_channel(), 4);
    EXPECT_EQ(window.channel->currentData().toInt(), 4);
    EXPECT_EQ(window.channel->currentText(), QStringLiteral("channel 4"));
    EXPECT_EQ(window.summary->text(), QStringLiteral("The channel holds no wave"));
    // Chosen in the box, its bars follow.
    window.channel->setCurrentIndex(1);
    // Qt emits activated only for user choices, so after setCurrentIndex the signal is emitted by
    // hand.
    Q_EMIT window.channel->activated(1);
    EXPECT_EQ(window.shown_channel(), 2);
    EXPECT_EQ(window.histogram().marks, 34);
}

TEST_F(Analysis, CompareAndHistogramWindowsFollowTheLanguage) {
    capture_into(1, reference);
    trigger("AnalysisCompare");
    trigger("AnalysisHistogram");
    CompareWindow& compare = *main_form().compare_window;
    HistogramWindow& histogram = *main_form().histogram_window;
    EXPECT_EQ(compare.windowTitle(), QStringLiteral("Compare"));
    EXPECT_EQ(histogram.windowTitle(), QStringLiteral("Duration histogram"));

    // Both windows are open while the language changes, and must take the new texts at once.
    trigger("MenuItem22");  // Chinese, with both windows open
    EXPECT_EQ(compare.windowTitle(), qs(kCompareTitle.zh));
    EXPECT_EQ(compare.reference->itemText(0), qs(kCompareChannel.zh) + QStringLiteral("1"));
    EXPECT_EQ(compare.table->horizontalHeaderItem(0)->text(), qs(kCompareLevel.zh));
    EXPECT_EQ(histogram.windowTitle(), qs(kHistogramTitle.zh));
    EXPECT_EQ(histogram.channel->itemText(0), qs(kCompareChannel.zh) + QStringLiteral("1"));
    EXPECT_TRUE(histogram.summary->text().startsWith(qs(kHistogramMarks.zh)))
        << to_std(histogram.summary->text());

    // Closed, switched back, reopened: English.
    compare.hide();
    histogram.hide();
    // After both windows are closed and English is chosen again, reopening them gives English
    // texts.
    trigger("English1");
    trigger("AnalysisCompare");
    trigger("AnalysisHistogram");
    EXPECT_EQ(compare.windowTitle(), QStringLiteral("Compare"));
    EXPECT_EQ(histogram.windowTitle(), QStringLiteral("Duration histogram"));
    EXPECT_TRUE(histogram.summary->text().startsWith(QStringLiteral("marks: ")));
}

// A 1366 x 768 screen less a task bar and a title bar leaves 1366 x 698; and
// wherever a window was left, it opens inside the screen's free area.
TEST_F(Analysis, CompareAndHistogramWindowsFitASmallScreen) {
    capture_into(1, reference);
    capture_into(2, worn);
    for (QWidget* window : std::initializer_list<QWidget*>{main_form().compare_window,
                                                           main_form().histogram_window}) {
        for (const char* language : {"English1", "MenuItem22"}) {
            trigger(language);
            window->hide();
            // Left below the screen, each window must be brought back into the screen's free area
            // when it is shown.
            window->move(200, 5000);  // left below the screen
            window->show();
            QApplication::processEvents();
            const QRect free = window->screen()->availableGeometry();
            EXPECT_TRUE(free.contains(window->frameGeometry()))
                << to_std(window->objectName()) << " " << window->frameGeometry().y();
            EXPECT_LE(window->width(), 1366) << to_std(window->objectName());
            EXPECT_LE(window->height(), 698) << to_std(window->objectName());
            // The minimum size hints must also fit 1366 x 698, so a layout cannot force the window
            // larger.
            EXPECT_LE(window->minimumSizeHint().height(), 698) << to_std(window->objectName());
            EXPECT_LE(window->minimumSizeHint().width(), 1366) << to_std(window->objectName());
            window->hide();
        }
    }
}

TEST_F(Analysis, TheAnalysisMenuComesAfterTheFixedMenusOnBothBars) {
    // The six fixed menus (File, Channel, Function, View, Language, Help) come
    // first; the Analysis menu after them.
    constexpr qsizetype kFixedMenus = 6;
    // Returns the menu only at index 6 or later; found earlier, it returns nullptr, so the
    // assertion fails.
    const auto analysis_menu = [](QMenuBar* bar) -> QAction* {
        const QList<QAction*> menus = bar->actions();
        for (qsizetype i = 0; i < menus.size(); ++i) {
            if (menus[i]->objectName() == QStringLiteral("AnalysisMenu"))
                return i >= kFixedMenus ? menus[i] : nullptr;
        }
        return nullptr;
    };
    ASSERT_NE(analysis_menu(main_form().MainMenu1), nullptr);
    ASSERT_NE(analysis_menu(main_form().MainMenu2), nullptr);
    // Alt+A opens it.
    EXPECT_EQ(analysis_menu(main_form().MainMenu1)->text(), QStringLiteral("分析(&A)"));
    EXPECT_EQ(analysis_menu(main_form().MainMenu2)->text(), QStringLiteral("&Analysis"));
    // A switch is checked on both bars together.
    trigger("AnalysisCursors");
    // Both menu bars hold an AnalysisCursors action, and each must be checked after one trigger.
    for (QMenuBar* bar : {main_form().MainMenu1, main_form().MainMenu2}) {
        for (QAction* a : bar->findChildren<QAction*>()) {
            if (a->objectName() == QStringLiteral("AnalysisCursors")) {
                EXPECT_TRUE(a->isChecked());
            }
        }
    }
}

// The pictures of docs/analysis.md: scripts/screenshots.sh runs this with
// LUMIVEX_SCREENSHOT_DIR set to docs/screenshots; otherwise they go to the
// scratch folder and are only checked.
TEST_F(Analysis, ScreenshotsOfEachFeature) {
    const QByteArray wanted_dir = qgetenv("LUMIVEX_SCREENSHOT_DIR");
    // With the variable unset or empty, the pictures go to the scratch directory.
    const QString dir = wanted_dir.isEmpty() ? scratch.path() : QString::fromUtf8(wanted_dir);
    std::vector<QString> written;
    // Every saved path is kept, so the end of the test can load it again.
    const auto save = [&](const QString& name, const QImage& image) {
        const QString path = dir + QStringLiteral("/") + name;
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
        written.push_back(path);
    };
    // Renders the visible area cut to the given width through picture(), not by copying the
    // canvas.
    const auto visible = [&](int width = 700) {
        QRect area = analysis().visible_area();
        area.setWidth(width);
        return analysis().picture(area);
    };
    capture_into(1, reference);
    capture_into(2, worn);
    trigger("N501");

    main_form().compare_window->show();
    // Compare marks come from the open window's default choice, channel 1 against channel 2.
    save(QStringLiteral("compare.png"), visible());
    save(QStringLiteral("compare-window.png"), main_form().compare_window->grab().toImage());
    main_form().compare_window->hide();

    trigger("AnalysisCursors");
    // Two clicks on band 1 place both cursors.
    click(315, 50);
    click(430, 50);
    save(QStringLiteral("cursors.png"), visible().copy(0, 0, 700, 180));
    trigger("AnalysisCursors");

    analysis().set_frames(1, {nec_frame(0x00, 0x45)});
    analysis().set_frames(2, {nec_frame(0x00, 0x45)});
    trigger("AnalysisFrames");
    save(QStringLiteral("frames.png"), visible().copy(0, 0, 700, 200));
    trigger("AnalysisFrames");

    trigger("AnalysisFit");
    save(QStringLiteral("fit.png"), visible(1012).copy(0, 0, 1012, 180));

    trigger("N11");
    trigger("AnalysisHistogram");
    save(QStringLiteral("histogram.png"), main_form().histogram_window->grab().toImage());
    main_form().histogram_window->hide();

    // Each written file must load as an image and be no larger than 100 KiB.
    for (const QString& path : written) {
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_LE(QFileInfo(path).size(), 100 * 1024) << path.toStdString();
    }
}

}  // namespace
}  // namespace lumivex
