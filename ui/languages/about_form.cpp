/*
 * Builds the About window: a fixed-size top-level window with a drawn picture at top right and two
 * group boxes of labels. The labels are first filled with the Chinese texts, and apply_language
 * sets every caption again for any language. The feature lines are created from
 * about_feature_labels and captioned by position from kAboutCaptions.feature_lines. picture paints
 * the image at construction with QPainter: a sky gradient, a waveform grid, a remote control with
 * infrared arcs, a pulse burst and the title text.
 */
#include "ui/languages/about_form.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/languages/language_table.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// Size of the drawn picture in pixels; Image1 uses the same size, so the pixmap fills its label
// exactly.
constexpr int kPictureWidth = 377;
constexpr int kPictureHeight = 257;

QLabel* named_label(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(qs(kAboutCaptions.window_title.zh));
    setFixedSize(642, 639);
    // Closing this window does not count as the last window closing, so it cannot end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(198, 196, 225));
    setPalette(p);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // x = 642 - 377 - 6 = 259, exactly where GroupBox1 (x 2, width 257) ends, leaving 6 pixels at
    // the right edge.
    Image1->setGeometry(642 - kPictureWidth - 6, 10, kPictureWidth, kPictureHeight);
    Image1->setPixmap(picture());

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(2, 4, 257, 263);
    auto* top = new QVBoxLayout(GroupBox1);
    Label1 = named_label(QStringLiteral("Label1"), GroupBox1);

    QFont name_font = Label1->font();
    name_font.setPixelSize(22);
    name_font.setBold(true);
    Label1->setFont(name_font);
    Label9 = named_label(QStringLiteral("Label9"), GroupBox1);
    Label9->setWordWrap(true);
    Label9->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(Label1);
    top->addWidget(Label9, 1);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(4, 276, 633, 329);
    auto* bottom = new QVBoxLayout(GroupBox2);
    bottom->setSpacing(1);
    Label12 = named_label(QStringLiteral("Label12"), GroupBox2);
    QFont heading_font = Label12->font();
    heading_font.setBold(true);
    Label12->setFont(heading_font);
    bottom->addWidget(Label12);
    // One label per name; apply_language gives line i the caption feature_lines.at(i), so that
    // table needs at least as many entries.
    for (std::string_view name : about_feature_labels()) {
        QLabel* line = named_label(qs(name), GroupBox2);
        feature_lines << line;
        bottom->addWidget(line);
    }
    bottom->addStretch(1);

    // Created with the Chinese texts; the language switch sets them all.
    apply_language(Language::Chinese);
}

void TForm2::apply_language(Language language) {
    const AboutCaptions& c = kAboutCaptions;
    setWindowTitle(qs(c.window_title.in(language)));
    Label1->setText(qs(c.product_name.in(language)));
    Label12->setText(qs(c.features_heading.in(language)));
    Label9->setText(qs(c.product_paragraph.in(language)));
    for (qsizetype i = 0; i < feature_lines.size(); ++i)
        feature_lines[i]->setText(qs(c.feature_lines.at(static_cast<std::size_t>(i)).in(language)));
}

QPixmap TForm2::picture() {
    QPixmap pixmap(kPictureWidth, kPictureHeight);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor(24, 28, 60));
    sky.setColorAt(1, QColor(8, 10, 24));
    painter.fillRect(pixmap.rect(), sky);

    // Grid of the waveform view.
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    // The grid fills only the part below y 150, at 14-pixel steps, leaving the area above for the
    // remote and title.
    for (int x = 0; x <= kPictureWidth; x += 14)
        painter.drawLine(x, 150, x, kPictureHeight);
    for (int y = 150; y <= kPictureHeight; y += 14)
        painter.drawLine(0, y, kPictureWidth, y);

    // A remote control pointing right.
    QPainterPath body;
    body.addRoundedRect(QRectF(26, 22, 62, 118), 14, 14);
    painter.setPen(QPen(QColor(150, 150, 170), 2));
    painter.setBrush(QColor(52, 54, 70));
    painter.drawPath(body);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 40, 40));
    painter.drawEllipse(QPointF(57, 40), 7, 7);
    painter.setBrush(QColor(170, 170, 190));
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            painter.drawRoundedRect(QRectF(36 + col * 16, 60 + row * 18, 10, 10), 3, 3);
        }
    }
    // Infrared arcs.
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // Each outer arc is less green and more transparent: i = 2 gives green 60 and alpha 120.
        // drawArc takes sixteenths of a degree, so the arc runs from -50° through 100°, centred on
        // the right.
        painter.setPen(QPen(QColor(255, 120 - i * 30, 60, 220 - i * 50), 3));
        const QRectF arc(96 + i * 18 - 20, 40 - i * 10, 40 + i * 10, 60 + i * 20);
        painter.drawArc(arc, -50 * 16, 100 * 16);
    }

    // A captured burst as the analyser draws it.
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    const int high = 172;
    const int low = 232;
    // Widths alternate high and low starting high; they sum to 314, so from x = 10 the burst ends
    // at 324, inside the 377-pixel width. Each piece draws its level, then a vertical edge at its
    // end.
    const int widths[] = {60, 30, 8, 8, 8, 24, 8, 8, 8, 24, 8, 24, 8, 8, 8, 24, 8, 40};
    int x = 10;
    bool level_high = true;
    for (int w : widths) {
        const int y = level_high ? high : low;
        painter.drawLine(x, y, x + w, y);
        painter.drawLine(x + w, high, x + w, low);
        x += w;
        level_high = !level_high;
    }
    QFont title;
    title.setPixelSize(30);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(255, 255, 0));
    // Text is centred in rectangles right of the arcs; the smaller subtitle sits just below the
    // title.
    painter.drawText(QRect(150, 40, 220, 50), Qt::AlignCenter, QStringLiteral("Lumivex"));
    title.setPixelSize(13);
    title.setBold(false);
    painter.setFont(title);
    painter.setPen(QColor(200, 200, 230));
    painter.drawText(QRect(150, 88, 220, 24), Qt::AlignCenter,
                     QStringLiteral("IR analyser & tester"));
    return pixmap;
}

}  // namespace lumivex
