/*
 * Shows the stored test records' yield, grouped one of four ways, as a table beside a
 * passed/failed bar chart, and below it a histogram of one key's deviations. Records are read only
 * by refresh, which fills records_, the bin width and histograms_, refills the key list and then
 * redraws both parts. A change of group or key redraws only its own part from those cached
 * results, without reading again. The constructor only calls apply_language, so the window stays
 * empty until refresh runs.
 */
#include "ui/tester/yield_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/records/line_texts.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/screen_fit.h"

namespace lumivex {

namespace {

// The range split into bins when no record has a positive pass range, giving a bin width of 20 /
// kHistogramBins percent.
constexpr double kDefaultPassRange = 20;
const QColor kPassedBars(0, 150, 0);
const QColor kFailedBars(210, 0, 0);
const QColor kHistogramBars(40, 90, 200);

// `share` is a fraction: 0.853 gives "85.3%".
QString percent_text(double share) {
    return QString::number(share * 100, 'f', 1) + QLatin1Char('%');
}

}  // namespace

YieldWindow::YieldWindow(Source source, const UiLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(std::move(source)), language_(language) {
    setObjectName(QStringLiteral("YieldWindow"));
    // Closing this window does not end the application, even when it is the last one open.
    setAttribute(Qt::WA_QuitOnClose, false);
    build_controls();
    apply_language(language_.language());
}

void YieldWindow::build_controls() {
    // Fits a 1366 x 768 screen with its task bar and title bar.
    resize(900, 640);
    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    GroupCaption = new QLabel(this);
    GroupCombo = new QComboBox(this);
    GroupCombo->setObjectName(QStringLiteral("GroupCombo"));
    // Four blank items: apply_language gives them their captions, and their order must match the
    // YieldGroup values that show_rows casts the current index to.
    for (int i = 0; i < 4; ++i)
        GroupCombo->addItem(QString());
    RefreshButton = new QPushButton(this);
    RefreshButton->setObjectName(QStringLiteral("RefreshButton"));
    top->addWidget(GroupCaption);
    top->addWidget(GroupCombo);
    top->addWidget(RefreshButton);
    top->addStretch();
    page->addLayout(top);

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setTextFormat(Qt::PlainText);
    page->addWidget(MessageLabel);

    auto* middle = new QHBoxLayout;
    // Seven columns, one for each header label that show_rows sets.
    YieldTable = new QTableWidget(0, 7, this);
    YieldTable->setObjectName(QStringLiteral("YieldTable"));
    YieldTable->verticalHeader()->hide();
    YieldTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    YieldChart = new BarChartView(this);
    YieldChart->setObjectName(QStringLiteral("YieldChart"));
    middle->addWidget(YieldTable, 2);
    middle->addWidget(YieldChart, 3);
    page->addLayout(middle, 1);

    auto* key_row = new QHBoxLayout;
    KeyCaption = new QLabel(this);
    KeyCombo = new QComboBox(this);
    KeyCombo->setObjectName(QStringLiteral("KeyCombo"));
    key_row->addWidget(KeyCaption);
    key_row->addWidget(KeyCombo, 1);
    key_row->addStretch(2);
    page->addLayout(key_row);
    HistogramChart = new BarChartView(this);
    HistogramChart->setObjectName(QStringLiteral("HistogramChart"));
    page->addWidget(HistogramChart, 1);

    connect(RefreshButton, &QPushButton::clicked, this, &YieldWindow::refresh);
    // Regrouping reuses records_ as refresh left them; nothing is read again.
    connect(GroupCombo, &QComboBox::currentIndexChanged, this, [this] { show_rows(); });
    connect(KeyCombo, &QComboBox::currentIndexChanged, this, [this] { show_histogram(); });
}

void YieldWindow::showEvent(QShowEvent* event) {
    keep_on_screen(*this);
    QWidget::showEvent(event);
}

void YieldWindow::refresh() {
    // Old records and message are dropped first, so a failed read or a missing source leaves an
    // empty table rather than stale rows.
    records_.clear();
    message_.clear();
    if (source_) {
        auto read = source_();
        // On failure the text of the failure becomes the message that show_rows shows above the
        // table.
        if (read)
            records_ = std::move(read.value());
        else
            message_ = qs(describe(read.failure(), language()));
    }
    // Ten bins across the widest pass range of the records: the last one
    // is the band next to the limit, and beyond.
    double range = 0;
    for (const Record& record : records_)
        range = std::max(range, record.pass_range_percent);
    // Example: if the widest pass range among the records is 15, each bin is 15 / kHistogramBins
    // percent wide.
    bin_percent_ = (range > 0 ? range : kDefaultPassRange) / kHistogramBins;
    histograms_ = deviation_histograms(records_, bin_percent_, kHistogramBins);
    {
        // Blocked so that clearing and refilling the list does not redraw the histogram once per
        // change; it is drawn once at the end of refresh.
        const QSignalBlocker quiet(KeyCombo);
        const int was = KeyCombo->currentIndex();
        KeyCombo->clear();
        for (const DeviationHistogram& h : histograms_)
            KeyCombo->addItem(qs(key_label(h.key)));
        KeyCombo->setCurrentIndex(std::clamp(was, 0, KeyCombo->count() - 1));
    }
    show_rows();
    show_histogram();
}

void YieldWindow::show_rows() {
    const Language lang = language();
    const LineCaptions& c = kLineCaptions;
    const auto word = [lang](const Wording& w) { return qs(w.in(lang)); };
    // An index of -1 (no current item) is taken as the first group.
    const auto group = static_cast<YieldGroup>(std::max(0, GroupCombo->currentIndex()));
    rows_ = yield_rows(records_, group);
    MessageLabel->setText(message_);
    MessageLabel->setVisible(!message_.isEmpty());

    YieldTable->setRowCount(static_cast<int>(rows_.size()));
    // The first header is the chosen grouping's own caption.
    YieldTable->setHorizontalHeaderLabels({GroupCombo->currentText(), word(c.tested),
                                           word(c.passed), word(c.failed), word(c.first_pass),
                                           word(c.first_pass_yield), word(c.final_yield)});
    BarChart chart;
    chart.title = word(c.yield_title) + QStringLiteral(" - ") + GroupCombo->currentText();
    chart.category_title = GroupCombo->currentText();
    chart.value_title = word(c.tested);
    chart.series = {{word(c.passed), kPassedBars, {}}, {word(c.failed), kFailedBars, {}}};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const YieldRow& row = rows_[i];
        // Records with no test file name get a caption of their own, but only under test-file
        // grouping.
        const QString name = row.group.empty() && group == YieldGroup::TestFile
                                 ? word(c.no_test_file)
                                 : qs(row.group);
        const QStringList cells = {name,
                                   QString::number(row.tested),
                                   QString::number(row.passed),
                                   QString::number(row.failed),
                                   QString::number(row.first_pass),
                                   percent_text(row.first_pass_yield()),
                                   percent_text(row.final_yield())};
        for (int column = 0; column < cells.size(); ++column)
            YieldTable->setItem(static_cast<int>(i), column, new QTableWidgetItem(cells[column]));
        chart.categories << name;
        // Series values are pushed in row order, so bar i of each series belongs to categories[i].
        chart.series[0].values.push_back(row.passed);
        chart.series[1].values.push_back(row.failed);
    }
    YieldTable->resizeColumnsToContents();
    YieldChart->set_chart(std::move(chart));
}

void YieldWindow::show_histogram() {
    const Language lang = language();
    const LineCaptions& c = kLineCaptions;
    const auto word = [lang](const Wording& w) { return qs(w.in(lang)); };
    const int index = KeyCombo->currentIndex();
    BarChart chart;
    chart.title = word(c.histogram_title);
    chart.category_title = word(c.deviation_axis);
    chart.value_title = word(c.count_axis);
    chart.series = {{word(c.count_axis), kHistogramBars, {}}};
    // With no records the key list is empty and the index is -1, so the chart keeps its titles but
    // has no bars.
    if (index >= 0 && index < static_cast<int>(histograms_.size())) {
        const DeviationHistogram& h = histograms_[static_cast<std::size_t>(index)];
        chart.title += QStringLiteral(" - ") + KeyCombo->currentText();
        for (std::size_t i = 0; i < h.counts.size(); ++i) {
            const double from = bin_percent_ * static_cast<double>(i);
            // The last bin has no upper bound: with a bin width of 2 and four bins, the captions
            // are "0.0-2.0", "2.0-4.0", "4.0-6.0" and "≥6.0".
            chart.categories << (i + 1 == h.counts.size()
                                     ? QStringLiteral("≥%1").arg(from, 0, 'f', 1)
                                     : QStringLiteral("%1-%2")
                                           .arg(from, 0, 'f', 1)
                                           .arg(from + bin_percent_, 0, 'f', 1));
            chart.series[0].values.push_back(h.counts[i]);
        }
    }
    HistogramChart->set_chart(std::move(chart));
}

void YieldWindow::apply_language(Language language) {
    const LineCaptions& c = kLineCaptions;
    const auto word = [language](const Wording& w) { return qs(w.in(language)); };
    setWindowTitle(word(c.yield_title));
    GroupCaption->setText(word(c.group_by));
    KeyCaption->setText(word(c.by_key));
    RefreshButton->setText(word(c.refresh));
    // The same order as the items added in build_controls and as the YieldGroup values.
    const Wording* groups[] = {&c.by_file, &c.by_key, &c.by_day, &c.by_station};
    {
        const QSignalBlocker quiet(GroupCombo);
        for (int i = 0; i < 4; ++i)
            GroupCombo->setItemText(i, word(*groups[i]));
    }
    // The table header and chart titles use the group list's current text, so both parts are
    // redrawn after the captions change.
    show_rows();
    show_histogram();
}

}  // namespace lumivex
