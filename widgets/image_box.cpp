/*
 * A widget that owns a fixed-size RGB32 image, shows it, and passes mouse moves to an optional
 * callback in widget coordinates. Mouse tracking reports moves even with no button pressed.
 */
#include "widgets/image_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumivex {

ImageBox::ImageBox(int width, int height, QWidget* parent)
    : QWidget(parent), image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::black);
    resize(width, height);
    setMouseTracking(true);
    // paintEvent covers every pixel of the update rectangle, so Qt can skip clearing the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect r = event->rect();
    // Only the damaged rectangle is copied, using the same rectangle in source and target because
    // the image sits at the widget's origin.
    painter.drawImage(r, image_, r);
}

void ImageBox::mouseMoveEvent(QMouseEvent* event) {
    if (on_mouse_move) {
        const QPoint p = event->position().toPoint();
        on_mouse_move(p.x(), p.y());
    }
    QWidget::mouseMoveEvent(event);
}

}  // namespace lumivex
