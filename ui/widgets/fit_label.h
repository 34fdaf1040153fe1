// A label for large type that keeps its place in a layout: its text never
// widens it. Each line is drawn as large as the label's height allows and
// shrinks to fit its width; a line that does not fit even at the smallest
// size is cut with an ellipsis, and the whole text is then the tooltip.
// text() always holds the whole text; font() gives the family and weight.
#pragma once

#include <QLabel>

namespace lumivex {

class FitLabel : public QLabel {
    Q_OBJECT
  public:
    // `lines_of_room`: how many lines the height is shared by (a shorter
    // text is drawn no larger); `largest` caps the size in pixels (0: none).
    FitLabel(QWidget* parent, int lines_of_room, int largest = 0);

    static constexpr int kSmallest = 14;

    // The pixel size the text is drawn in at the label's present size.
    int shown_pixel_size() const;
    // The lines as drawn (elided where they do not fit), joined by '\n'.
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QFont sized_font(int pixels) const;

    int lines_of_room_;
    int largest_;
};

}  // namespace lumivex
