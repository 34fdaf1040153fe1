/*
 * Shows its QImage unscaled and passes mouse moves, left presses and Ctrl-wheel turns to optional
 * callbacks. Positions are widget coordinates, which match image pixels because each exposed
 * rectangle is copied from the same rectangle of the image.
 */
#include "ui/widgets/image_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace lumivex {

ImageBox::ImageBox(int width, int height, QWidget* parent)
    : QWidget(parent), image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::black);
    resize(width, height);
    setMouseTracking(true);
    // Qt does not clear the background before paintEvent; mouse tracking reports moves even with
    // no button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect r = event->rect();
    painter.drawImage(r, image_, r);
}

void ImageBox::mouseMoveEvent(QMouseEvent* event) {
    if (on_mouse_move) {
        const QPoint p = event->position().toPoint();
        on_mouse_move(p.x(), p.y());
    }
    QWidget::mouseMoveEvent(event);
}

void ImageBox::mousePressEvent(QMouseEvent* event) {
    if (on_left_press && event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        on_left_press(p.x(), p.y());
    }
    QWidget::mousePressEvent(event);
}

void ImageBox::wheelEvent(QWheelEvent* event) {
    // 120 units are one notch of a common wheel.
    constexpr int kNotch = 120;
    // Integer division drops partial turns: a delta of 240 gives 2 notches, while 60 gives 0 and
    // the event goes on to the base class.
    if (on_ctrl_wheel && (event->modifiers() & Qt::ControlModifier) &&
        event->angleDelta().y() / kNotch != 0) {
        const QPoint p = event->position().toPoint();
        on_ctrl_wheel(p.x(), p.y(), event->angleDelta().y() / kNotch);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

}  // namespace lumivex
