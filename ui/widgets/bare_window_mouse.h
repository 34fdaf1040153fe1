// Mouse movement over the bare part of a window: the parts of its client area
// that no control covers.
#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <functional>

namespace lumivex {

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

}  // namespace lumivex
