// The yield view: units tested, passed, failed and first-pass yield per test
// file, key, day or station, as a table and a bar chart, and the deviation
// histogram of each key (which levels drift toward the limit before units
// start failing). The figures are the core's (yield_rows,
// deviation_histograms) over the records the source gives.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/records/record_store.h"
#include "core/text/words.h"
#include "ui/widgets/bar_chart.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace lumivex {

class YieldWindow : public QWidget {
    Q_OBJECT
  public:
    using Source = std::function<RecordResult<std::vector<Record>>()>;
    YieldWindow(Source source, const UiLanguage& language, QWidget* parent = nullptr);

    QLabel* GroupCaption = nullptr;
    QComboBox* GroupCombo = nullptr;  // test file, key, day, station
    QPushButton* RefreshButton = nullptr;
    QTableWidget* YieldTable = nullptr;
    BarChartView* YieldChart = nullptr;
    QLabel* KeyCaption = nullptr;
    QComboBox* KeyCombo = nullptr;  // the key of the histogram
    BarChartView* HistogramChart = nullptr;
    QLabel* MessageLabel = nullptr;  // why no records could be read

    // Reads the records again and shows them.
    void refresh();
    void apply_language(Language language);

    const std::vector<YieldRow>& rows() const { return rows_; }
    const std::vector<DeviationHistogram>& histograms() const { return histograms_; }
    double bin_percent() const { return bin_percent_; }

    static constexpr int kHistogramBins = 10;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void build_controls();
    void show_rows();
    void show_histogram();
    Language language() const { return language_.language(); }

    Source source_;
    const UiLanguage& language_;
    std::vector<Record> records_;
    std::vector<YieldRow> rows_;
    std::vector<DeviationHistogram> histograms_;
    double bin_percent_ = 2;
    QString message_;
};

}  // namespace lumivex
