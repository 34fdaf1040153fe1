// A drawable image control: a QImage that is the control's picture, painted
// 1:1, with mouse movement reported in image pixels.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace lumivex {

class ImageBox : public QWidget {
    Q_OBJECT
  public:
    ImageBox(int width, int height, QWidget* parent);

    QImage& canvas() { return image_; }
    const QImage& canvas() const { return image_; }

    // Called with the pointer position over the image.
    std::function<void(int x, int y)> on_mouse_move;
    // A left button press at (x, y).
    std::function<void(int x, int y)> on_left_press;
    // A wheel turn with Ctrl held, in notches (positive away from the user).
    std::function<void(int x, int y, int notches)> on_ctrl_wheel;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    QImage image_;
};

}  // namespace lumivex
