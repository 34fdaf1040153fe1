// The waveform view: drawing (Draw_all, Drawwave), the decoded lines in
// Memo1, zoom and channel commands, Clear wave, scrolling and the readout box.
#include "ui/analyser/wave_view.h"
#include "core/words/captions.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <optional>

#include "core/decoding/channel_decoding.h"
#include "core/decoding/wave_layout.h"
#include "ui/analyser/wave_painter.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/memo_batch.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// Ticks of Timer2 the pointer has to rest before the readout is made.
constexpr int kRestTicks = 2;
// Gap in pixels between the pointer and the readout box's top edge.
constexpr int kReadoutBelowPointer = 20;
// The first line's x is also the margin kept on each side: room is the canvas width minus 10 px.
constexpr QPoint kReadoutFirstLine(5, 5);
constexpr QPoint kReadoutSecondLine(5, 22);

// Adds a line after the memo's lines. The caller of a redraw has written the
// level line first, so the memo's first block is always a line of its own,
// even an empty one.
void add_memo_line(QPlainTextEdit* memo, const QString& line) {
    QTextDocument* document = memo->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // setPosition, unlike movePosition, leaves the layout for later.
    cursor.setPosition(document->characterCount() - 1);
    cursor.insertBlock();
    cursor.insertText(line);
    cursor.endEditBlock();
}

// The memo's cursor to its end, scrolled into view.
void show_memo_end(QPlainTextEdit* memo) {
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
}

}  // namespace

WaveView::WaveView(const WaveViewControls& controls, ChannelStore& store,
                   const UiLanguage& language, QObject* parent)
    : QObject(parent),
      c_(controls),
      store_(store),
      language_(language),
      painter_(new WavePainter(this)) {}

// ---- drawing

void WaveView::Draw_all() {
    painter_->draw_background(c_.Image1->canvas(), store_.zoom_index);
    c_.Image1->update();
}

void WaveView::show_level_line(const QString& level_line) {
    c_.Memo1->clear();
    // Written first so that every line added later gets a block of its own.
    c_.Memo1->appendPlainText(level_line);
    Draw_all();
    Drawwave();
    // Emitted only after the picture and memo are complete.
    Q_EMIT channelsChanged();
}

void WaveView::Drawwave() {
    QPlainTextEdit* memo = c_.Memo1;
    // Parsed once per Drawwave; without a whole coefficient the waves are still painted but
    // nothing is decoded.
    const std::optional<int> coefficient = parse_coefficient(to_std(c_.Edit1->text()));
    // Compared after the batch ends so the memo scrolls only when lines were added.
    const int memo_blocks = memo->document()->blockCount();
    std::optional<MemoBatch> batch(std::in_place, memo);
    QImage& image = c_.Image1->canvas();
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        Channel& channel = store_.channel(ch);
        if (channel.channel_ready != 1)
            continue;
        // Fills wave_x and drawn_level_count at the current scale before wave_runs reads them.
        lay_out_channel(channel, store_.px_per_us);
        painter_->paint_wave(
            image, wave_runs(ch, channel.wave_x, channel.drawn_level_count, image.width()));
        if (coefficient)
            decode_channel(ch, *coefficient);
        if (ch == 1)
            c_.Label17->setText(QString::number(channel.drawn_level_count));
    }
    // The note is added once per Drawwave, not per channel, and not while memo text is suppressed.
    if (!coefficient && store_.skip_decode_text == 0)
        add_memo_line(memo, qs(kCoefficientNotWhole.in(language_.language())));
    batch.reset();  // the added lines are laid out here, once
    if (memo->document()->blockCount() != memo_blocks)
        show_memo_end(memo);
    // Cleared on every Drawwave, so one redraw suppresses memo text only once.
    store_.skip_decode_text = 0;
    // Overlays go last, on top of the waves, so the painter can track their pixels too.
    if (paint_overlays)
        paint_overlays(image);
    c_.Image1->update();
}

void WaveView::decode_channel(int ch, int coefficient) {
    const CodeLines lines = channel_code_lines(store_, ch, coefficient, language_.language());
    // The lines are still computed when memo text is suppressed; only adding them is skipped.
    if (store_.skip_decode_text != 0)
        return;
    // Three lines per channel: an empty separator, the bit line, the hex line.
    add_memo_line(c_.Memo1, QString());
    add_memo_line(c_.Memo1, qs(lines.bit_line));
    add_memo_line(c_.Memo1, qs(lines.hex_line));
}

// ---- channel commands

void WaveView::select_channel(int ch) {
    store_.current_channel = ch;
    c_.Label16->setText(qs(channel_label(ch).in(language_.language())));
    Q_EMIT channelsChanged();
}

void WaveView::clear_wave() {
    store_.clear_channels();
    c_.Memo1->clear();
    c_.Label16->setText(qs(channel_label(1).in(language_.language())));
    Draw_all();
    Clear_little();
    c_.Image4->hide();
    Q_EMIT channelsChanged();
}

// ---- zoom and scrolling

void WaveView::set_zoom(int zoom_index) {
    const ZoomStep* step = zoom_step(zoom_index);
    // An unknown zoom index changes nothing.
    if (step == nullptr)
        return;
    store_.px_per_us = step->px_per_us;
    store_.zoom_index = step->zoom_index;
    redraw();
}

void WaveView::redraw() {
    Draw_all();
    // Set between the two calls so the memo keeps its lines; Drawwave clears it again.
    store_.skip_decode_text = 1;
    Drawwave();
}

void WaveView::scroll_changed() {
    // One scroll step is kLabelSpacing pixels: value 3 moves Image1 left by three spacings, its y
    // kept.
    c_.Image1->move(-kLabelSpacing * c_.ScrollBar1->value(), c_.Image1->y());
}

// ---- mouse readout

void WaveView::mouse_moved(int x, int y) {
    mouse_x = x;
    mouse_y = y;
    // Started only when idle, so moving within a ready band does not restart the interval.
    if (ready_band_channel(store_, y) != 0) {
        if (!c_.Timer2->isActive())
            c_.Timer2->start();
    } else {
        c_.Timer2->stop();
    }
    // rest_tick leaves hover_ticks at 0, so in practice every move hides the box and the count
    // starts over.
    if (hover_ticks <= kRestTicks) {
        c_.Image4->hide();
        hover_ticks = 0;
    }
}

void WaveView::rest_tick() {
    ++hover_ticks;
    // With kRestTicks 2, ticks one and two return here; the readout is made on the third.
    if (hover_ticks <= kRestTicks)
        return;
    ImageBox* box = c_.Image4;
    const Readout readout = find_readout(store_, mouse_x, mouse_y);
    // Image x minus the scroll offset gives the box's position in the client area.
    box->move(mouse_x - kLabelSpacing * c_.ScrollBar1->value(), mouse_y + kReadoutBelowPointer);
    // The box is cleared first so no text of the previous readout remains.
    Clear_little();
    const Language lang = language_.language();
    const QFont font = WavePainter::readout_font();
    const int room = box->canvas().width() - 2 * kReadoutFirstLine.x();
    WavePainter::paint_text(box->canvas(), font, kReadoutFirstLine.x(), kReadoutFirstLine.y(),
                            qs(readout.first_line(lang)), kReadoutText, kReadoutBackground, room);
    WavePainter::paint_text(box->canvas(), font, kReadoutSecondLine.x(), kReadoutSecondLine.y(),
                            qs(readout.second_line()), kReadoutText, kReadoutBackground, room);
    if (readout.found) {
        box->show();
        box->raise();
    } else {
        box->hide();
    }
    // One readout per rest; the next move starts the timer again.
    c_.Timer2->stop();
    hover_ticks = 0;
}

void WaveView::hide_readout() {
    c_.Image4->hide();
}

void WaveView::Clear_little() {
    c_.Image4->canvas().fill(kReadoutBackground);
    c_.Image4->update();
}

}  // namespace lumivex
