/*
 * Draws plain text elided at the right edge when it is too wide, and shows the whole text as a
 * tooltip only while it is cut.
 */
#include "widgets/status_label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace lumivex {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

QString StatusLabel::shown_text() const {
    // The result follows the current contents width, so resizing changes both what is drawn and
    // whether the tooltip appears.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StatusLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shown_text(), foregroundRole());
}

bool StatusLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The whole text, only while it does not fit.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shown_text() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Returning true marks every tooltip event handled, so QLabel's own tooltip handling never
        // runs.
        return true;
    }
    return QLabel::event(event);
}

}  // namespace lumivex
