#include "app/exit_after_start.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <cstdio>

#include "app/main_form.h"
#include "ui/widgets/image_box.h"

namespace lumivex {

namespace {

class StartThenClose : public QObject {
  public:
    StartThenClose(TmainForm& form, int give_up_ms)
        : QObject(&form), form_(form), image_(form.Image1) {
        image_->installEventFilter(this);
        // Queued: runs after Timer1Timer, which switches the timer off.
        connect(form.Timer1, &QTimer::timeout, this, &StartThenClose::close_when_done,
                Qt::QueuedConnection);
        QTimer::singleShot(give_up_ms, this, [] {
            std::fputs("lumivex: the main window was never painted\n", stderr);
            QCoreApplication::exit(1);
        });
    }

  protected:
    // Only the image is looked at here: events also arrive while the window
    // is being destroyed, when its members are gone.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == image_ && event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            image_->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &StartThenClose::close_when_done, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void close_when_done() {
        if (!painted_ || form_.Timer1->isActive() || closing_)
            return;
        closing_ = true;
        form_.close();
    }

    TmainForm& form_;
    QObject* image_;
    bool painted_ = false;
    bool closing_ = false;
};

}  // namespace

void exit_after_start(TmainForm& form, int give_up_ms) {
    new StartThenClose(form, give_up_ms);
}

}  // namespace lumivex
