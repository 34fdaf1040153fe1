// Small helpers the windows share for building and styling their controls.
#pragma once

#include <QColor>
#include <QString>
#include <string_view>

class QLabel;
class QWidget;

namespace lumivex {

// A plain-text label with its object name at (x, y), sized to its text.
QLabel* make_label(QWidget* parent, std::string_view name, int x, int y,
                   std::string_view text = {});

// A label of fixed width that shows messages: when the text it holds is wider
// than the label, hovering shows the whole text as a tooltip.
void show_clipped_text_as_tooltip(QLabel* label);
// Sets a label's text and makes the label as wide as the text, never
// narrower than its minimum width, so that a longer text in another language
// is not cut. With `room` above 0 and a text wider than that, the label's
// font is made smaller (down to a readable 8 pixels) until the text fits.
void set_label_text(QLabel* label, const QString& text, int room = 0);

// The colour of a label's text.
void set_text_colour(QLabel* label, const QColor& colour);
// The background colour of a control that fills its background.
void set_background_colour(QWidget* widget, const QColor& colour);
QColor background_colour(const QWidget* widget);
// The font size of a control, in pixels.
void set_pixel_size(QWidget* widget, int pixels);

}  // namespace lumivex
