/*
 * Shrinks a window to fit the free area of its screen and then moves its frame inside that area.
 * The frame's size is the difference between the frame and client geometry.
 */
#include "ui/widgets/screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace lumivex {

void keep_on_screen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    const QRect free = screen->availableGeometry();
    // The frame's share: title bar and borders around the client area.
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const int frame_w = std::max(0, frame.width() - inner.width());
    const int frame_h = std::max(0, frame.height() - inner.height());
    const QSize room(free.width() - frame_w, free.height() - frame_h);
    // The minimum size wins over the room, so a window whose minimum is larger than the screen
    // stays larger.
    const QSize fitted = window.size().boundedTo(room).expandedTo(window.minimumSize());
    if (fitted != window.size())
        window.resize(fitted);
    const QSize outer(fitted.width() + frame_w, fitted.height() + frame_h);
    // Example: free area 0..1919 wide, outer width 1000, frame x 1500 gives an upper bound of 920,
    // so x becomes 920. The max keeps the left edge visible when the window is wider than the
    // area.
    const int x =
        std::clamp(frame.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width()));
    const int y =
        std::clamp(frame.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height()));
    if (x != frame.x() || y != frame.y())
        window.move(x, y);
}

}  // namespace lumivex
