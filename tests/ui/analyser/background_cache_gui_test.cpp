// The background cache of the waveform picture: Draw_all takes the layer of
// the zoom step from the cache and puts back only what the waves covered.
// Every redraw must give the same pixels as painting the background afresh.
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "tests/gui_support.h"
#include "tests/ir_signals.h"
#include "ui/analyser/wave_painter.h"
#include "ui/widgets/image_box.h"

namespace lumivex {
namespace {

using test::long_capture;

class BackgroundCache : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();
    }
    WavePainter& painter() {
        return *main_form().findChild<WavePainter*>(QStringLiteral("wave_painter"));
    }
    const QImage& canvas() { return main_form().Image1->canvas(); }
    static QImage fresh_background(int zoom_index) {
        QImage image(8800, 369, QImage::Format_RGB32);
        WavePainter::paint_background(image, zoom_index);
        return image;
    }

    // The picture after each step of a session that captures, replaces long
    // waves by short ones, zooms, clears and opens nothing else.
    std::vector<QImage> session_pictures(bool background_cache) {
        painter().set_background_cache(background_cache);
        std::vector<QImage> pictures;
        const auto step = [&](const char* item) {
            if (item != nullptr)
                trigger(item);
            pictures.push_back(canvas().copy());
        };
        const char* channel_items[] = {"N11", "N21", "N31", "N41"};
        for (int ch = 1; ch <= 4; ++ch) {
            trigger(channel_items[ch - 1]);
            capture(long_capture(ch));
            step(nullptr);
        }
        trigger("N21");
        capture(std::vector<double>{2400, 600, 1200, 600});  // channel 2 gets short
        step(nullptr);
        step("N1001");  // another zoom step: another layer
        step("N12");    // waves far shorter than before
        trigger("N31");
        capture(long_capture(0));
        step(nullptr);
        step("N251");
        step("N16");  // Clear wave: the background alone
        capture(std::vector<double>{9000, 4500, 560, 1690});
        step(nullptr);
        return pictures;
    }
};

TEST_F(BackgroundCache, CachedAndFreshBackgroundsGiveTheSamePictures) {
    const std::vector<QImage> cached = session_pictures(true);
    start_program();
    finish_startup();
    const std::vector<QImage> fresh = session_pictures(false);
    ASSERT_EQ(cached.size(), fresh.size());
    for (std::size_t i = 0; i < cached.size(); ++i)
        EXPECT_TRUE(cached[i] == fresh[i]) << "step " << i;
    // The steps really change the picture.
    EXPECT_NE(cached[3], cached[4]);
    EXPECT_NE(cached[4], cached[5]);
    EXPECT_EQ(cached[9], fresh_background(5));
}

TEST_F(BackgroundCache, APictureChangedOutsideThePainterIsRedrawnWhole) {
    capture(long_capture(0));
    // Drawn over behind the painter's back: the waves' pixels alone would
    // not make it whole again.
    {
        QPainter over(&main_form().Image1->canvas());
        over.fillRect(QRect(4000, 100, 500, 200), Qt::white);
    }
    main_form().Draw_all();
    EXPECT_EQ(canvas(), fresh_background(5));

    capture(long_capture(1));
    main_form().Image1->canvas().setPixelColor(8000, 10, Qt::white);
    main_form().Draw_all();
    EXPECT_EQ(canvas(), fresh_background(5));

    // A canvas replaced as a whole, of another format.
    main_form().Image1->canvas() = QImage(8800, 369, QImage::Format_RGB888);
    main_form().Image1->canvas().fill(Qt::white);
    main_form().Draw_all();
    EXPECT_EQ(canvas().convertToFormat(QImage::Format_RGB32), fresh_background(5));
}

TEST_F(BackgroundCache, AfterACaptureTheMemoShowsItsLastLine) {
    main_form().Memo1->setFixedHeight(60);  // the memo has to scroll
    const char* channel_items[] = {"N11", "N21", "N31", "N41"};
    for (int ch = 1; ch <= 4; ++ch) {
        trigger(channel_items[ch - 1]);
        capture(long_capture(ch));
    }
    QPlainTextEdit* memo = main_form().Memo1;
    ASSERT_EQ(main_form().memo_lines().size(), 13);
    EXPECT_TRUE(memo->textCursor().atEnd());
    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect()));
}

}  // namespace
}  // namespace lumivex
