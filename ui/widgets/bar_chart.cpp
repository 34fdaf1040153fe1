/*
 * Turns a BarChart into pixels. Margins are measured from the font and the chart's texts,
 * bar_chart_layout places the plot, ticks and bars inside them, and paint_bar_chart draws the
 * background, grid, bars, axes, labels, titles and legend in that order. BarChartView keeps one
 * chart and sends its paint events, its picture and its PDF page through that same painting at the
 * widget's present size and font.
 */
#include "ui/widgets/bar_chart.h"

#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

constexpr int kPad = 8;
constexpr int kTickLength = 4;
constexpr int kMostTicks = 6;
constexpr int kLegendMarker = 10;
const QColor kBackground(255, 255, 255);
const QColor kGrid(224, 224, 224);
const QColor kAxis(120, 120, 120);
const QColor kText(40, 40, 40);

QFont title_font(const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

// The rows the texts above and below the plot take, and the columns the
// value labels take on its left.
struct Margins {
    int title = 0;       // title row height
    int categories = 0;  // row of the category labels
    int below = 0;       // category title and legend
    int left = 0;
};

// Example: with a font height of 16, a widest tick label of 30 px and a value title, left = 8 + 20
// + 30 + 4 + 2 = 64. The value title column is fm.height() + 4 wide because that title is drawn on
// its side. An empty chart title leaves a title row of just kPad.
Margins margins_of(const BarChart& chart, const QFont& font, const ValueAxis& axis) {
    const QFontMetrics fm(font);
    const QFontMetrics bold(title_font(font));
    Margins m;
    m.title = chart.title.isEmpty() ? kPad : bold.height() + 2 * kPad;
    m.categories = fm.height() + kTickLength + 2;
    m.below = (chart.category_title.isEmpty() ? 0 : fm.height() + 4) +
              (chart.series.empty() ? 0 : fm.height() + kPad) + kPad;
    int widest = 0;
    for (double tick : axis.ticks)
        widest = std::max(widest, fm.horizontalAdvance(qs(tick_label(tick, axis.decimals))));
    m.left = kPad + (chart.value_title.isEmpty() ? 0 : fm.height() + 4) + widest + kTickLength + 2;
    return m;
}

std::vector<std::vector<double>> values_of(const BarChart& chart) {
    std::vector<std::vector<double>> values;
    for (const ChartSeries& s : chart.series)
        values.push_back(s.values);
    return values;
}

// The plot sits below the title row and right of the labels, with 2 × kPad spare on the right;
// each side is kept at least 1. Example: 480 × 300 with margins left 64, title 8, categories 22
// and below 32 gives a 400 × 238 plot at (64, 8).
BarChartLayout layout_with(const BarChart& chart, QSize size, const Margins& m) {
    const ChartRect plot{m.left, m.title, std::max(1, size.width() - m.left - 2 * kPad),
                         std::max(1, size.height() - m.title - m.categories - m.below)};
    return bar_chart_layout(plot, values_of(chart), static_cast<int>(chart.categories.size()),
                            kMostTicks, chart.whole_numbers);
}

}  // namespace

BarChartLayout bar_chart_geometry(const BarChart& chart, QSize size, const QFont& font) {
    // The value labels' width depends on the axis, which does not depend on
    // the margins: one layout finds the axis, the second places the plot.
    const BarChartLayout first = layout_with(chart, size, Margins{});
    return layout_with(chart, size, margins_of(chart, font, first.axis));
}

void paint_bar_chart(QPainter& painter, const BarChart& chart, QSize size, const QFont& font) {
    const BarChartLayout layout = bar_chart_geometry(chart, size, font);
    const ChartRect& plot = layout.plot;
    const ValueAxis& axis = layout.axis;
    const QFontMetrics fm(font);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The whole rectangle is filled first, so a fresh QImage or PDF page gets a white ground under
    // the chart.
    painter.fillRect(QRect(QPoint(0, 0), size), kBackground);

    // Title.
    painter.setPen(kText);
    if (!chart.title.isEmpty()) {
        painter.setFont(title_font(font));
        painter.drawText(QRect(0, kPad, size.width(), QFontMetrics(title_font(font)).height()),
                         Qt::AlignHCenter | Qt::AlignTop, chart.title);
    }
    painter.setFont(font);

    // Grid lines and value labels.
    for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
        const int y = layout.tick_y[i];
        // The first tick gets a tick mark and a label but no grid line.
        if (i > 0)
            painter.fillRect(QRect(plot.x, y, plot.width, 1), kGrid);
        painter.fillRect(QRect(plot.x - kTickLength, y, kTickLength, 1), kAxis);
        const QString label = qs(tick_label(axis.ticks[i], axis.decimals));
        // The box ends 2 px left of the tick mark and is centred on the tick's y, so right
        // alignment puts each label against the axis.
        const QRect box(0, y - fm.height() / 2, plot.x - kTickLength - 2, fm.height());
        painter.setPen(kText);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
    }

    // Bars, then the axes over their feet.
    for (std::size_t c = 0; c < layout.bars.size(); ++c) {
        for (std::size_t s = 0; s < layout.bars[c].size(); ++s) {
            const ChartRect& r = layout.bars[c][s];
            // Zero-height bars are skipped; bars[c][s] takes the colour of series s.
            if (r.height > 0)
                painter.fillRect(QRect(r.x, r.y, r.width, r.height), chart.series[s].colour);
        }
    }
    painter.fillRect(QRect(plot.x, plot.y, 1, plot.height), kAxis);
    painter.fillRect(QRect(plot.x, plot.bottom() - 1, plot.width, 1), kAxis);

    // Category labels under their bars, shortened to their band.
    painter.setPen(kText);
    const int label_top = plot.bottom() + kTickLength;
    for (std::size_t c = 0; c < layout.category_x.size(); ++c) {
        const int x = layout.category_x[c];
        // A narrow band still gives its label at least one line height of room. A 30 px band
        // leaves 28 px; a 10 px band with a 16 px font leaves 16 px. Longer text is cut with an
        // ellipsis.
        const int room = std::max(layout.band_width - 2, fm.height());
        const QString text =
            fm.elidedText(chart.categories[static_cast<qsizetype>(c)], Qt::ElideRight, room);
        painter.drawText(QRect(x - room / 2, label_top, room, fm.height()), Qt::AlignCenter, text);
    }
    // row tracks the next free line below the category labels, so the category title and then the
    // legend stack under it.
    int row = label_top + fm.height() + 2;
    if (!chart.category_title.isEmpty()) {
        painter.drawText(QRect(plot.x, row, plot.width, fm.height()), Qt::AlignHCenter,
                         chart.category_title);
        row += fm.height() + 4;
    }

    // The value title, turned to read upwards along the axis.
    if (!chart.value_title.isEmpty()) {
        painter.save();
        // After turning by -90°, x runs up the screen and y to the right. A box from -h/2 to h/2
        // is therefore centred on the plot's height, and its text fills the column margins_of
        // reserved from kPad.
        painter.translate(kPad, plot.y + plot.height / 2);
        painter.rotate(-90);
        painter.drawText(QRect(-plot.height / 2, 0, plot.height, fm.height()), Qt::AlignHCenter,
                         chart.value_title);
        painter.restore();
    }

    // Legend: a marker and a name per series, centred.
    if (!chart.series.empty()) {
        int total = 0;
        for (const ChartSeries& s : chart.series)
            total += kLegendMarker + 4 + fm.horizontalAdvance(s.name) + 2 * kPad;
        // Each series takes its marker, 4 px, its name and 2 × kPad. The row starts at half the
        // spare width, or at 0 when the legend is wider than the chart.
        int x = std::max(0, (size.width() - total) / 2);
        row += kPad / 2;
        for (const ChartSeries& s : chart.series) {
            painter.fillRect(
                QRect(x, row + (fm.height() - kLegendMarker) / 2, kLegendMarker, kLegendMarker),
                s.colour);
            x += kLegendMarker + 4;
            painter.drawText(QRect(x, row, fm.horizontalAdvance(s.name) + 1, fm.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, s.name);
            x += fm.horizontalAdvance(s.name) + 2 * kPad;
        }
    }
    painter.restore();
}

BarChartView::BarChartView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(240, 160);
}

void BarChartView::set_chart(BarChart chart) {
    chart_ = std::move(chart);
    update();
}

BarChartLayout BarChartView::geometry() const {
    return bar_chart_geometry(chart_, size(), font());
}

QImage BarChartView::picture() const {
    // paint_bar_chart fills the background, so the image needs no fill of its own.
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    paint_bar_chart(painter, chart_, size(), font());
    return image;
}

bool BarChartView::save_pdf(const QString& path) const {
    QPdfWriter pdf(path);
    // One point per pixel, the page the size of the chart.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(size()), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(chart_.title);
    QPainter painter;
    // Returns false when the PDF cannot be opened for painting; otherwise it returns whether end()
    // succeeded.
    if (!painter.begin(&pdf))
        return false;
    paint_bar_chart(painter, chart_, size(), font());
    return painter.end();
}

void BarChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole chart is repainted on each event, whatever part was exposed.
    paint_bar_chart(painter, chart_, size(), font());
}

}  // namespace lumivex
