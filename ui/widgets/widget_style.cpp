/*
 * Helpers that create and style labels and widgets. set_label_text stores a label's first font in
 * a dynamic property, so repeated calls shrink from that base and not from an already shrunk font.
 * The tooltip filter has the label as its parent, so it is deleted with the label.
 */
#include "ui/widgets/widget_style.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "ui/widgets/qt_text.h"

namespace lumivex {

QLabel* make_label(QWidget* parent, std::string_view name, int x, int y, std::string_view text) {
    auto* label = new QLabel(parent);
    // Labels show messages and names as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(qs(text));
    label->setObjectName(qs(name));
    label->move(x, y);
    // Sizes the label to the text just set.
    label->adjustSize();
    return label;
}

namespace {

// Sets the label's tooltip to its text just before Qt shows tooltips, so that
// every way of setting the text is covered.
class ClippedTextTooltip : public QObject {
  public:
    explicit ClippedTextTooltip(QLabel* label) : QObject(label), label_(label) {}

  protected:
    // The tooltip is set just before the event reaches the label. Returning false lets QLabel then
    // show that tooltip; an empty tooltip shows nothing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::ToolTip) {
            const QString text = label_->text();
            // The one-line advance is compared with the contents width, with no elision.
            const bool clipped =
                label_->fontMetrics().horizontalAdvance(text) > label_->contentsRect().width();
            label_->setToolTip(clipped ? text : QString());
        }
        return false;
    }

  private:
    QLabel* label_;
};

}  // namespace

void show_clipped_text_as_tooltip(QLabel* label) {
    label->installEventFilter(new ClippedTextTooltip(label));
}

void set_label_text(QLabel* label, const QString& text, int room) {
    constexpr const char* kBaseFont = "lumivex_base_font";
    // Stored only once, so every later call starts from the original font.
    if (!label->property(kBaseFont).isValid())
        label->setProperty(kBaseFont, label->font());
    QFont font = label->property(kBaseFont).value<QFont>();
    const auto advance = [&text](const QFont& f) {
        return QFontMetrics(f).horizontalAdvance(text);
    };
    constexpr int kSmallestPixels = 8;
    // A room of 0 or less skips shrinking entirely.
    if (room > 0 && advance(font) > room) {
        // pixelSize() is -1 for a font set in points, so the actual pixel size is taken from
        // QFontInfo.
        int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        // Example: base 12 px, room 100, text 130 wide at 12 px. The size steps down one pixel at
        // a time until the text fits; at 8 px it stops, even if the text is still too wide.
        while (pixels > kSmallestPixels && advance(font) > room) {
            --pixels;
            font.setPixelSize(pixels);
        }
    }
    label->setFont(font);
    label->setText(text);
    // Everything around the text that the label adds to its width.
    const int margins = label->contentsMargins().left() + label->contentsMargins().right() +
                        2 * label->margin() + 2 * label->frameWidth();
    // Only the width changes; the height stays as it was.
    label->resize(std::max(label->minimumWidth(), advance(font) + margins), label->height());
}

void set_text_colour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void set_background_colour(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
}

QColor background_colour(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

void set_pixel_size(QWidget* widget, int pixels) {
    QFont f = widget->font();
    f.setPixelSize(pixels);
    widget->setFont(f);
}

}  // namespace lumivex
