// A one-line status label: its text is shown as plain text and, when wider
// than the label, cut with an ellipsis; the whole text is then its tooltip.
// text() always holds the whole text.
#pragma once

#include <QLabel>

namespace lumivex {

class StatusLabel : public QLabel {
    Q_OBJECT
  public:
    explicit StatusLabel(QWidget* parent);

    // What the label shows: the text, or its elided form.
    QString shown_text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// For a label that may show less than its text: a tooltip event shows the
// whole text while `shown` is not all of it. True when the event is handled.
bool whole_text_tooltip(QLabel& label, QEvent* event, const QString& shown);

}  // namespace lumivex
