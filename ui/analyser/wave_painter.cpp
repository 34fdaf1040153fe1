#include "ui/analyser/wave_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstring>

#include "ui/widgets/qt_text.h"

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

namespace {

// Beyond this many runs over one background, copying the whole layer is as
// cheap as putting back run by run.
constexpr std::size_t kMaxCanvasRuns = 20000;

bool is_32_bit_opaque_target(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// Every zoom index without time labels shares one layer.
int layer_key(int zoom_index) {
    return zoom_step(zoom_index) != nullptr ? zoom_index : 0;
}

QRect run_rect(const PixelRun& run) {
    return QRect(QPoint(run.x0, run.y0), QPoint(run.x1, run.y1)).normalized();
}

// Applies f(pixel offset, pixel count) to every row piece of every run
// inside a 32-bit image, offsets counted in pixels from the first pixel;
// a run one pixel wide is handed over pixel by pixel down its column.
template <class F>
void for_each_run_piece(const QImage& image, std::span<const PixelRun> runs, F f) {
    const QRect bounds = image.rect();
    const qsizetype stride = image.bytesPerLine() / 4;
    for (const PixelRun& run : runs) {
        const QRect r = run_rect(run) & bounds;
        if (r.isEmpty())
            continue;
        qsizetype offset = r.top() * stride + r.left();
        for (int y = r.top(); y <= r.bottom(); ++y, offset += stride)
            f(offset, r.width());
    }
}

}  // namespace

void WavePainter::paint_runs(QImage& image, std::span<const PixelRun> runs, const QColor& colour) {
    if (!is_32_bit_opaque_target(image)) {
        QPainter painter(&image);
        for (const PixelRun& run : runs)
            painter.fillRect(run_rect(run), colour);
        return;
    }
    const quint32 pixel = colour.rgb();  // opaque: the same value in all three formats
    auto* to = reinterpret_cast<quint32*>(image.bits());
    for_each_run_piece(image, runs, [to, pixel](qsizetype offset, int count) {
        if (count == 1) {
            to[offset] = pixel;
        } else {
            std::fill_n(to + offset, count, pixel);
        }
    });
}

void WavePainter::paint_text(QImage& image, const QFont& font, int x, int y, const QString& text,
                             const QColor& colour, const QColor& background, int max_width) {
    QPainter painter(&image);
    painter.setFont(font);
    // A text wider than its room is drawn smaller, pixel by pixel, until it
    // fits, rather than cut.
    constexpr int kSmallestPixelSize = 6;
    QFont fitted = font;
    while (max_width > 0 && fitted.pixelSize() > kSmallestPixelSize &&
           painter.fontMetrics().horizontalAdvance(text) > max_width) {
        fitted.setPixelSize(fitted.pixelSize() - 1);
        painter.setFont(fitted);
    }
    const QFontMetrics metrics = painter.fontMetrics();
    // Drawn from its baseline without clipping: glyph parts below the line
    // box (the underscore) stay whole, on a background that covers them.
    const QPoint baseline(x, y + metrics.ascent());
    const QRect line_box(x, y, metrics.horizontalAdvance(text), metrics.height());
    painter.fillRect(line_box.united(metrics.boundingRect(text).translated(baseline)), background);
    painter.setPen(colour);
    painter.drawText(baseline, text);
}

void WavePainter::ClearAll(QImage& image) {
    image.fill(kWaveBackground);
}

void WavePainter::DrawGrid(QImage& image) {
    paint_runs(image, grid_runs(image.width(), image.height()), kGridColour);
}

void WavePainter::Drawword(QImage& image, int zoom_index) {
    const std::vector<TimeLabel> labels = time_labels(image.width(), zoom_index);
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
        painter.fillRect(box, kWaveBackground);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
}

void WavePainter::DrawCoor(QImage& image) {
    paint_runs(image, base_and_tick_runs(image.width(), image.height()), kBaseLineColour);
}

void WavePainter::paint_background(QImage& image, int zoom_index) {
    ClearAll(image);
    DrawGrid(image);
    Drawword(image, zoom_index);
    DrawCoor(image);
}

const QImage& WavePainter::background(int zoom_index, QSize size) {
    const int key = layer_key(zoom_index);
    auto it = cache_.find(key);
    if (it == cache_.end() || it->second.size() != size) {
        QImage layer(size, QImage::Format_RGB32);
        paint_background(layer, zoom_index);
        it = cache_.insert_or_assign(key, std::move(layer)).first;
    }
    return it->second;
}

void WavePainter::set_background_cache(bool enabled) {
    use_cache_ = enabled;
    forget_canvas();
}

void WavePainter::forget_canvas() {
    canvas_key_ = 0;
    canvas_layer_ = -1;
    canvas_runs_.clear();
}

void WavePainter::draw_background(QImage& image, int zoom_index) {
    if (!use_cache_) {
        paint_background(image, zoom_index);
        forget_canvas();
        return;
    }
    const int key = layer_key(zoom_index);
    const QImage& layer = background(zoom_index, image.size());
    const bool same_buffer_shape = image.format() == layer.format() &&
                                   image.bytesPerLine() == layer.bytesPerLine() &&
                                   is_32_bit_opaque_target(image);
    if (same_buffer_shape && image.cacheKey() == canvas_key_ && canvas_layer_ == key &&
        canvas_runs_.size() <= kMaxCanvasRuns) {
        // Only the waves differ from the layer: put their pixels back.
        const auto* from = reinterpret_cast<const quint32*>(layer.constBits());
        auto* to = reinterpret_cast<quint32*>(image.bits());
        for_each_run_piece(image, canvas_runs_, [from, to](qsizetype offset, int count) {
            if (count == 1) {
                to[offset] = from[offset];
            } else {
                std::copy_n(from + offset, count, to + offset);
            }
        });
    } else if (same_buffer_shape && image.size() == layer.size()) {
        // Into the image's own buffer: no new allocation.
        std::memcpy(image.bits(), layer.constBits(), static_cast<std::size_t>(layer.sizeInBytes()));
    } else {
        image = layer.copy();
    }
    canvas_runs_.clear();
    canvas_layer_ = key;
    canvas_key_ = image.cacheKey();
}

void WavePainter::paint_wave(QImage& image, std::span<const PixelRun> runs) {
    paint_over(image, runs, kWaveColour);
}

void WavePainter::paint_over(QImage& image, std::span<const PixelRun> runs, const QColor& colour) {
    const bool ours = canvas_key_ != 0 && image.cacheKey() == canvas_key_;
    paint_runs(image, runs, colour);
    if (ours) {
        canvas_runs_.insert(canvas_runs_.end(), runs.begin(), runs.end());
        canvas_key_ = image.cacheKey();
    }
}

void WavePainter::paint_within(QImage& image, std::span<const PixelRun> areas,
                               const std::function<void(QImage&)>& paint) {
    const bool ours = canvas_key_ != 0 && image.cacheKey() == canvas_key_;
    paint(image);
    if (ours) {
        canvas_runs_.insert(canvas_runs_.end(), areas.begin(), areas.end());
        canvas_key_ = image.cacheKey();
    }
}

}  // namespace lumivex
