/*
 * A label that paints its own text elided at the right to its contents width, and answers tooltip
 * events with the whole text only when elision cut it. shown_text() is recomputed at each paint
 * and tooltip, so a resize or a new text is picked up without stored state.
 */
#include "ui/widgets/status_label.h"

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
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StatusLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shown_text(), foregroundRole());
}

bool whole_text_tooltip(QLabel& label, QEvent* event, const QString& shown) {
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    // Hiding when the text fits removes a tooltip left over from an earlier, narrower width.
    if (shown != label.text())
        QToolTip::showText(help->globalPos(), label.text(), &label);
    else
        QToolTip::hideText();
    // Every tooltip event counts as handled, so QLabel's own tooltip handling never runs.
    return true;
}

bool StatusLabel::event(QEvent* event) {
    // The whole text, only while it does not fit.
    return whole_text_tooltip(*this, event, shown_text()) || QLabel::event(event);
}

}  // namespace lumivex
