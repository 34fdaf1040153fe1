/*
 * Paints the waveform background onto a QImage in a fixed order: fill, grid, time labels, then
 * base line and ticks. It also paints pixel runs and readout text. Finished backgrounds are cached
 * by zoom index and size. draw_background copies the cached layer, or paints the target directly
 * when caching is off. Fonts are built anew on each call, each with a list of fallback families.
 */
#include "view/wave_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/qt_text.h"

namespace lumivex {

WavePainter::WavePainter(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("wave_painter"));
}

QFont WavePainter::time_label_font() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
    font.setPixelSize(10);
    // Crisp pixels in the label colour, like the rest of the picture.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont WavePainter::readout_font() {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial Narrow"),
                      QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("SimSun")});
    font.setPixelSize(10);
    return font;
}

void WavePainter::paint_runs(QImage& image, std::span<const PixelRun> runs, const QColor& colour) {
    QPainter painter(&image);
    // A QRect built from two points includes both corners, so x1 and y1 are inclusive.
    for (const PixelRun& run : runs)
        painter.fillRect(QRect(QPoint(run.x0, run.y0), QPoint(run.x1, run.y1)), colour);
}

void WavePainter::paint_text(QImage& image, const QFont& font, int x, int y, const QString& text,
                             const QColor& colour, const QColor& background) {
    QPainter painter(&image);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    // The box is exactly the text's size, so the background fill covers only the text.
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    painter.fillRect(box, background);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void WavePainter::ClearAll(QImage& image) {
    image.fill(kWaveBackground);
}

void WavePainter::DrawGrid(QImage& image) {
    paint_runs(image, grid_runs(image.width(), image.height()), kGridColour);
}

void WavePainter::Drawword(QImage& image, int zoom_index) {
    const std::vector<TimeLabel> labels = time_labels(image.width(), zoom_index);
    // Without labels the painter and font are never set up.
    if (labels.empty())
        return;
    const QFont font = time_label_font();
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(kTimeLabelColour);
    const QFontMetrics metrics = painter.fontMetrics();
    for (const TimeLabel& label : labels) {
        const QString text = qs(label.text);
        const QRect box(label.x, label.y, metrics.horizontalAdvance(text), metrics.height());
        // Clears the grid behind each label so the text stays readable.
        painter.fillRect(box, kWaveBackground);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
}

void WavePainter::DrawCoor(QImage& image) {
    paint_runs(image, base_and_tick_runs(image.width(), image.height()), kBaseLineColour);
}

// ClearAll must come first because it overwrites everything. DrawCoor comes last, so the base line
// lies over the grid and labels.
void WavePainter::paint_background(QImage& image, int zoom_index) {
    ClearAll(image);
    DrawGrid(image);
    Drawword(image, zoom_index);
    DrawCoor(image);
}

const QImage& WavePainter::background(int zoom_index, QSize size) {
    // Every index without time labels shares one layer.
    const int key = zoom_step(zoom_index) != nullptr ? zoom_index : 0;
    auto it = cache_.find(key);
    // A size mismatch repaints and replaces the entry, so only the latest size is kept for each
    // key.
    if (it == cache_.end() || it->second.size() != size) {
        QImage layer(size, QImage::Format_RGB32);
        paint_background(layer, zoom_index);
        it = cache_.insert_or_assign(key, std::move(layer)).first;
    }
    return it->second;
}

void WavePainter::draw_background(QImage& image, int zoom_index) {
    if (use_cache_) {
        // QImage assignment shares the data. Later painting on image detaches its own copy, so the
        // cached layer is left unchanged.
        image = background(zoom_index, image.size());
    } else {
        paint_background(image, zoom_index);
    }
}

}  // namespace lumivex
