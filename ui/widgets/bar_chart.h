// A stacked bar chart painted with QPainter: a title above, a value axis on
// the left with grid lines, one bar per category, the categories and the axis
// title below, a legend of the series at the bottom. The geometry comes from
// bar_chart_layout; the same painting serves the screen, PNG and PDF.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "core/charts/chart_layout.h"

class QPainter;

namespace lumivex {

struct ChartSeries {
    QString name;
    QColor colour;
    std::vector<double> values;  // one per category
};

struct BarChart {
    QString title;
    QString category_title;  // under the categories
    QString value_title;     // beside the value axis
    QStringList categories;
    std::vector<ChartSeries> series;  // stacked from the axis up
    bool whole_numbers = true;        // counts: whole-number ticks only
};

// The geometry of a chart drawn into a rectangle of that size with the font
// of the widget given (its labels decide the margins).
BarChartLayout bar_chart_geometry(const BarChart& chart, QSize size, const QFont& font);

// Paints the chart into the rectangle (0, 0, size) of the painter.
void paint_bar_chart(QPainter& painter, const BarChart& chart, QSize size, const QFont& font);

class BarChartView : public QWidget {
    Q_OBJECT
  public:
    explicit BarChartView(QWidget* parent = nullptr);

    void set_chart(BarChart chart);
    const BarChart& chart() const { return chart_; }
    // Where the plot, the ticks and the bars lie at the present size.
    BarChartLayout geometry() const;

    // The chart as a picture of the present size, and as a PDF page of
    // vectors; false when the file could not be written.
    QImage picture() const;
    bool save_pdf(const QString& path) const;

    QSize sizeHint() const override { return {480, 300}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    BarChart chart_;
};

}  // namespace lumivex
