/*
 * Draws a label's text at the largest pixel size that fits both the label's height and width,
 * worked out anew from the contents rectangle at each paint. Lines that still do not fit at the
 * smallest size are elided. shown_pixel_size picks the size and shown_text cuts the lines with it;
 * both paintEvent and the tooltip use that elided text.
 */
#include "ui/widgets/fit_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ui/widgets/status_label.h"

namespace lumivex {

namespace {

constexpr double kLineSpacing = 1.25;  // line height per pixel of type

}  // namespace

FitLabel::FitLabel(QWidget* parent, int lines_of_room, int largest)
    : QLabel(parent), lines_of_room_(std::max(1, lines_of_room)), largest_(largest) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // Ignored horizontally: the layout sets the width, and the length of the text never asks for
    // more.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QFont FitLabel::sized_font(int pixels) const {
    QFont sized = font();
    sized.setPixelSize(std::max(1, pixels));
    return sized;
}

int FitLabel::shown_pixel_size() const {
    const QStringList lines = text().split(QLatin1Char('\n'));
    const QRect room = contentsRect();
    const int count = std::max<int>(lines_of_room_, static_cast<int>(lines.size()));
    // Example: a 100 px high room shared by 2 lines gives 100 / 2.5 = 40 px. If the widest line
    // measures 500 px at 100 px type, a 150 px wide room then caps the size at 30 px.
    int pixels = static_cast<int>(room.height() / (count * kLineSpacing));
    if (largest_ > 0)
        pixels = std::min(pixels, largest_);
    // The widest line at a reference size tells the size that fits the
    // width; the type's hinting is not quite linear, so step down to be sure.
    constexpr int kReference = 100;
    const QFontMetrics reference(sized_font(kReference));
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, reference.horizontalAdvance(line));
    if (widest > 0)
        pixels = std::min(pixels, kReference * room.width() / widest);
    // The size never drops below kSmallest, even when the room has no height; lines still too wide
    // at that size are elided by shown_text.
    pixels = std::max(pixels, kSmallest);
    while (pixels > kSmallest) {
        const QFontMetrics metrics(sized_font(pixels));
        const bool fits = std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
            return metrics.horizontalAdvance(line) <= room.width();
        });
        if (fits)
            break;
        --pixels;
    }
    return pixels;
}

QString FitLabel::shown_text() const {
    const QFontMetrics metrics(sized_font(shown_pixel_size()));
    QStringList shown;
    for (const QString& line : text().split(QLatin1Char('\n')))
        shown << metrics.elidedText(line, Qt::ElideRight, contentsRect().width());
    return shown.join(QLatin1Char('\n'));
}

QSize FitLabel::sizeHint() const {
    // For 2 lines of room this is 2 × 14 × 1.25 × 2 = 70 px high; the minimum below is one line of
    // the smallest type, 17 px.
    return {160, static_cast<int>(lines_of_room_ * kSmallest * kLineSpacing * 2)};
}

QSize FitLabel::minimumSizeHint() const {
    return {40, static_cast<int>(kSmallest * kLineSpacing)};
}

void FitLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setFont(sized_font(shown_pixel_size()));
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()), shown_text());
}

bool FitLabel::event(QEvent* event) {
    // whole_text_tooltip gets each event first, given the text as drawn; when it returns false,
    // QLabel handles the event.
    return whole_text_tooltip(*this, event, shown_text()) || QLabel::event(event);
}

}  // namespace lumivex
