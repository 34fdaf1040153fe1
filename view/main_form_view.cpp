// The main window's waveform view: drawing (Draw_all, Drawwave), the decoded
// lines in Memo1, zoom and channel commands, Clear wave, scrolling and the
// readout box that names the level under a resting mouse pointer.
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "app/image_box.h"
#include "app/main_form.h"
#include "app/memo_batch.h"
#include "app/qt_text.h"
#include "view/channel_decoding.h"
#include "view/wave_layout.h"
#include "view/wave_painter.h"

namespace lumivex {

namespace {

// Ticks of Timer2 the pointer has to rest before the readout is made.
constexpr int kRestTicks = 2;
constexpr int kReadoutBelowPointer = 20;
constexpr QPoint kReadoutFirstLine(5, 5);
constexpr QPoint kReadoutSecondLine(5, 22);

// Mouse movement over the bare window: parts of the client area that no
// control covers.
class BareWindowMouse : public QObject {
  public:
    BareWindowMouse(QWidget* client, std::function<void()> moved)
        : QObject(client), client_(client), moved_(std::move(moved)) {
        client->setMouseTracking(true);
        client->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == client_ && event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (client_->childAt(mouse->position().toPoint()) == nullptr)
                moved_();
        }
        return false;
    }

  private:
    QWidget* client_;
    std::function<void()> moved_;
};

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

void TmainForm::bind_view() {
    wave_painter_ = new WavePainter(this);
    connect(Timer2, &QTimer::timeout, this, &TmainForm::Timer2Timer);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TmainForm::ScrollBar1Change);
    Image1->on_mouse_move = [this](int x, int y) { Image1MouseMove(x, y); };
    new BareWindowMouse(client, [this] { formMouseMove(); });
}

// ---- drawing

void TmainForm::Draw_all() {
    wave_painter_->draw_background(Image1->canvas(), store_.zoom_index);
    Image1->update();
}

void TmainForm::Drawwave() {
    const std::optional<int> coefficient = parse_coefficient(to_std(Edit1->text()));
    const int memo_blocks = Memo1->document()->blockCount();
    std::optional<MemoBatch> batch(std::in_place, Memo1);
    QImage& image = Image1->canvas();
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        Channel& channel = store_.channel(ch);
        if (channel.channel_ready != 1)
            continue;
        lay_out_channel(channel, store_.px_per_us);
        wave_painter_->paint_wave(
            image, wave_runs(ch, channel.wave_x, channel.drawn_level_count, image.width()));
        if (coefficient)
            decode_channel(ch, *coefficient);
        if (ch == 1)
            Label17->setText(QString::number(channel.drawn_level_count));
    }
    if (!coefficient && store_.skip_decode_text == 0)
        add_memo_line(Memo1, qs(kCoefficientNotWhole.in(language_.language())));
    batch.reset();  // the added lines are laid out here, once
    if (Memo1->document()->blockCount() != memo_blocks)
        show_memo_end(Memo1);
    store_.skip_decode_text = 0;
    Image1->update();
}

void TmainForm::decode_channel(int ch, int coefficient) {
    const CodeLines lines = channel_code_lines(store_, ch, coefficient, language_.language());
    if (store_.skip_decode_text != 0)
        return;
    add_memo_line(Memo1, QString());
    add_memo_line(Memo1, qs(lines.bit_line));
    add_memo_line(Memo1, qs(lines.hex_line));
}

// ---- channel commands

void TmainForm::select_channel(int ch) {
    store_.current_channel = ch;
    Label16->setText(qs(channel_label(ch).in(language_.language())));
}

void TmainForm::N11Click() {
    select_channel(1);
}
void TmainForm::N21Click() {
    select_channel(2);
}
void TmainForm::N31Click() {
    select_channel(3);
}
void TmainForm::N41Click() {
    select_channel(4);
}

void TmainForm::N16Click() {
    store_.clear_channels();
    Memo1->clear();
    Label16->setText(qs(channel_label(1).in(language_.language())));
    Draw_all();
    Clear_little();
    Image4->hide();
}

// ---- zoom

void TmainForm::set_zoom(int zoom_index) {
    const ZoomStep* step = zoom_step(zoom_index);
    if (step == nullptr)
        return;
    store_.px_per_us = step->px_per_us;
    store_.zoom_index = step->zoom_index;
    Draw_all();
    store_.skip_decode_text = 1;
    Drawwave();
}

void TmainForm::N1001Click() {
    set_zoom(3);
}
void TmainForm::N501Click() {
    set_zoom(4);
}
void TmainForm::N251Click() {
    set_zoom(5);
}
void TmainForm::N101Click() {
    set_zoom(6);
}
void TmainForm::N51Click() {
    set_zoom(7);
}
void TmainForm::N22Click() {
    set_zoom(8);
}
void TmainForm::N12Click() {
    set_zoom(9);
}

void TmainForm::ScrollBar1Change() {
    Image1->move(-kLabelSpacing * ScrollBar1->value(), Image1->y());
}

// ---- mouse readout

void TmainForm::Image1MouseMove(int x, int y) {
    mouse_x = x;
    mouse_y = y;
    if (ready_band_channel(store_, y) != 0) {
        if (!Timer2->isActive())
            Timer2->start();
    } else {
        Timer2->stop();
    }
    if (hover_ticks <= kRestTicks) {
        Image4->hide();
        hover_ticks = 0;
    }
}

void TmainForm::Timer2Timer() {
    ++hover_ticks;
    if (hover_ticks <= kRestTicks)
        return;
    const Readout readout = find_readout(store_, mouse_x, mouse_y);
    Image4->move(mouse_x - kLabelSpacing * ScrollBar1->value(), mouse_y + kReadoutBelowPointer);
    Clear_little();
    const Language lang = language_.language();
    const QFont font = WavePainter::readout_font();
    WavePainter::paint_text(Image4->canvas(), font, kReadoutFirstLine.x(), kReadoutFirstLine.y(),
                            qs(readout.first_line(lang)), kReadoutText, kReadoutBackground);
    WavePainter::paint_text(Image4->canvas(), font, kReadoutSecondLine.x(), kReadoutSecondLine.y(),
                            qs(readout.second_line()), kReadoutText, kReadoutBackground);
    if (readout.found) {
        Image4->show();
        Image4->raise();
    } else {
        Image4->hide();
    }
    Timer2->stop();
    hover_ticks = 0;
}

void TmainForm::formMouseMove() {
    Image4->hide();
}

void TmainForm::Clear_little() {
    Image4->canvas().fill(kReadoutBackground);
    Image4->update();
}

}  // namespace lumivex
