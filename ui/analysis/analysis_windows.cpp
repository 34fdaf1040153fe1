/*
 * Two tool windows over the analysis picture. CompareWindow turns its channel boxes and tolerance
 * field into a CompareChoice handed to the AnalysisView through set_compare, and rebuilds its
 * table of differing levels from view_.comparison() whenever the view emits painted while the
 * window is visible. Showing the window fills the choices and applies them, and hiding it clears
 * the comparison. HistogramWindow reads one channel's levels from the ChannelStore and builds a
 * duration histogram. It turns the box and proposed coefficients from its two optional callbacks
 * into thresholds, then paints them into a kept image with a text summary. Both windows take their
 * texts from the UiLanguage when shown and in apply_language.
 */
#include "ui/analysis/analysis_windows.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/analysis/duration_chart.h"
#include "core/tester/judging.h"
#include "core/tester/tester_texts.h"
#include "core/words/analysis_texts.h"
#include "ui/analysis/analysis_view.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/screen_fit.h"

namespace lumivex {

namespace {

// Gives one decimal place, or a dash when there is no value. With sign "+" a positive value gets a
// leading plus: 2.5 becomes "+2.5", while -2.5 and 0.0 are shown as they are. Without a sign
// argument no plus is added.
QString number_or_dash(std::optional<double> value, const char* sign = "") {
    if (!value)
        return QStringLiteral("-");
    QString text = QString::number(*value, 'f', 1);
    if (*sign == '+' && *value > 0)
        text.prepend(QLatin1Char('+'));
    return text;
}

// The localised channel word followed by the number, so channel 3 reads as that word then "3".
QString channel_text(int ch, Language language) {
    return qs(kCompareChannel.in(language)) + QString::number(ch);
}

}  // namespace

// ---- compare window

CompareWindow::CompareWindow(AnalysisView& view, const UiLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Tool), view_(view), language_(language) {
    setObjectName(QStringLiteral("CompareWindow"));
    reference = new QComboBox(this);
    compared = new QComboBox(this);
    tolerance = new QLineEdit(this);
    // Five columns, filled by fill_table: level, A and B durations, difference in µs and in
    // percent.
    table = new QTableWidget(0, 5, this);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary = new QLabel(this);
    auto* form = new QFormLayout;
    // Placeholder row labels. apply_language replaces them through labelForField, so each of these
    // fields must stay in this form.
    form->addRow(QStringLiteral("A"), reference);
    form->addRow(QStringLiteral("B"), compared);
    form->addRow(QStringLiteral("%"), tolerance);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(table);
    layout->addWidget(summary);
    resize(460, 420);
    // activated is emitted only for a choice made by the user, so the setCurrentIndex calls in
    // fill_choices do not trigger apply.
    connect(reference, &QComboBox::activated, this, [this] { apply(); });
    connect(compared, &QComboBox::activated, this, [this] { apply(); });
    connect(tolerance, &QLineEdit::editingFinished, this, [this] { apply(); });
    // The comparison result lives in the view, so the table is rebuilt after each repaint, but
    // only while the window is shown.
    connect(&view_, &AnalysisView::painted, this, [this] {
        if (isVisible())
            fill_table();
    });
    // A row chosen (click or arrow keys) scrolls the picture to its level.
    connect(table, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Column 0 carries the zero-based level index in Qt::UserRole, set by fill_table.
        // Scrolling goes by channel A's levels.
        const QTableWidgetItem* item = table->item(row, 0);
        if (item != nullptr && view_.compare())
            view_.scroll_to_level(view_.compare()->channel_a, item->data(Qt::UserRole).toInt());
    });
}

void CompareWindow::apply_language() {
    const Language lang = language_.language();
    setWindowTitle(qs(kCompareTitle.in(lang)));
    // Relies on the constructor's layout, where the form is item 0 of the window's QVBoxLayout.
    // Reordering that layout breaks these casts.
    auto* form =
        static_cast<QFormLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    static_cast<QLabel*>(form->labelForField(reference))->setText(qs(kCompareReference.in(lang)));
    static_cast<QLabel*>(form->labelForField(compared))->setText(qs(kCompareCandidate.in(lang)));
    static_cast<QLabel*>(form->labelForField(tolerance))->setText(qs(kCompareTolerance.in(lang)));
    const QString level = qs(kCompareLevel.in(lang));
    const QString difference = qs(kCompareDifference.in(lang));
    table->setHorizontalHeaderLabels({level, QStringLiteral("A µs"), QStringLiteral("B µs"),
                                      difference + QStringLiteral(" µs"),
                                      difference + QStringLiteral(" %")});
    // While hidden, the choices and the table are refilled by showEvent instead.
    if (isVisible()) {
        fill_choices();
        fill_table();
    }
}

// Rebuilds both boxes. A keeps its position by index, and B keeps its choice by item data, because
// B's list changes with the learned keys. Item data encodes the source: a positive number is a
// channel, and -k is learned key k, which apply decodes.
void CompareWindow::fill_choices() {
    const Language lang = language_.language();
    const int a = reference->currentIndex();
    const QVariant b = compared->currentData();
    reference->clear();
    compared->clear();
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        reference->addItem(channel_text(ch, lang), ch);
        compared->addItem(channel_text(ch, lang), ch);
    }
    // key_table is an optional callback on the view. Without it, only channels are offered.
    if (const KeyTable* keys = view_.key_table ? view_.key_table() : nullptr) {
        for (int k = 1; k <= kKeyCount; ++k) {
            const Key& key = keys->key(k);
            // Only keys whose key_learned is exactly 1 are listed.
            if (key.key_learned != 1)
                continue;
            QString name = qs(kCompareKey.in(lang)) + QString::number(k);
            if (!key.name.empty())
                name += QStringLiteral(" ") + qs(key.name);
            compared->addItem(name, -k);
        }
    }
    // On the first fill, A starts on the first channel and B on the second (index 1). If B's
    // former key is no longer listed, findData returns -1 and B also falls back to index 1.
    reference->setCurrentIndex(a >= 0 ? a : 0);
    const int b_index = b.isValid() ? compared->findData(b) : 1;
    compared->setCurrentIndex(b_index >= 0 ? b_index : 1);
}

// A tolerance that does not parse, or is negative, turns the comparison off and shows a message in
// place of a summary. Otherwise B's data is split into a channel or a key, with the other left 0:
// data -3 gives channel_b 0 and key_b 3.
void CompareWindow::apply() {
    const std::optional<double> t = parse_tolerance(to_std(tolerance->text()));
    if (!t || *t < 0) {
        summary->setText(qs(kCompareBadTolerance.in(language_.language())));
        view_.set_compare(std::nullopt);
        return;
    }
    CompareChoice choice;
    choice.channel_a = reference->currentData().toInt();
    const int b = compared->currentData().toInt();
    choice.channel_b = b > 0 ? b : 0;
    choice.key_b = b < 0 ? -b : 0;
    choice.tolerance = *t;
    view_.set_compare(choice);
}

// Table signals are blocked while rows are cleared and refilled, so currentCellChanged does not
// fire and scroll the view.
void CompareWindow::fill_table() {
    const std::optional<LevelComparison> result = view_.comparison();
    // The chosen row stays chosen when the picture is painted again.
    const int current = table->currentRow();
    const QSignalBlocker quiet(table);
    table->setRowCount(0);
    if (!result) {
        summary->clear();
        return;
    }
    // Each differing level becomes one row: its number with H for a mark or L otherwise, both
    // durations, and the signed differences, with dashes where a value is missing.
    table->setRowCount(static_cast<int>(result->differing.size()));
    int row = 0;
    for (const LevelDifference& d : result->differing) {
        const QString cells[] = {
            QString::number(d.number) + (d.is_mark() ? QStringLiteral("H") : QStringLiteral("L")),
            number_or_dash(d.a), number_or_dash(d.b), number_or_dash(d.difference_us(), "+"),
            number_or_dash(d.difference_percent(), "+")};
        for (int col = 0; col < 5; ++col)
            table->setItem(row, col, new QTableWidgetItem(cells[col]));
        // Stored zero-based (number minus one), the form scroll_to_level is given.
        table->item(row, 0)->setData(Qt::UserRole, d.number - 1);
        ++row;
    }
    // Restores the earlier row if it still exists. The blocker is still active, so this does not
    // scroll the view.
    if (current >= 0 && current < table->rowCount())
        table->setCurrentCell(current, 0);
    const Language lang = language_.language();
    // When every level is within tolerance, the within text is shown. Otherwise the count of
    // differing levels is followed by the differing wording.
    summary->setText(result->within() ? qs(kCompareWithin.in(lang))
                                      : QString::number(result->differing.size()) +
                                            qs(kCompareDiffering.in(lang)));
}

// The order matters. Labels and choices are set first. The tolerance is then taken from the
// pass_range callback, and from the fixed default only if it is still empty, so a tolerance typed
// earlier survives reopening. apply runs last, once the controls are complete.
void CompareWindow::showEvent(QShowEvent* event) {
    apply_language();
    fill_choices();
    if (tolerance->text().isEmpty() && pass_range)
        tolerance->setText(pass_range());
    if (tolerance->text().isEmpty())
        tolerance->setText(qs(kPassRangeDefault));
    keep_on_screen(*this);
    QWidget::showEvent(event);
    apply();
}

void CompareWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding turns the comparison off in the view.
    view_.set_compare(std::nullopt);
}

// ---- histogram window

HistogramWindow::HistogramWindow(const ChannelStore& store, const UiLanguage& language,
                                 QWidget* parent)
    : QWidget(parent, Qt::Tool), store_(store), language_(language) {
    setObjectName(QStringLiteral("HistogramWindow"));
    channel = new QComboBox(this);
    channel->setObjectName(QStringLiteral("HistogramChannel"));
    // Item data carries the channel number. The item texts are set in apply_language.
    for (int ch = 1; ch <= kChannelCount; ++ch)
        channel->addItem(QString(), ch);
    picture = new QLabel(this);
    summary = new QLabel(this);
    summary->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(channel);
    layout->addWidget(picture);
    layout->addWidget(summary);
    // Matches the 600×240 image that show_channel paints.
    picture->setMinimumSize(600, 240);
    resize(630, 360);
    connect(channel, &QComboBox::activated, this,
            [this] { show_channel(channel->currentData().toInt()); });
}

void HistogramWindow::apply_language() {
    const Language lang = language_.language();
    setWindowTitle(qs(kHistogramTitle.in(lang)));
    // Relabels every item from its stored channel number.
    for (int i = 0; i < channel->count(); ++i)
        channel->setItemText(i, channel_text(channel->itemData(i).toInt(), lang));
    // Repaints the shown channel so the summary text follows the language.
    refresh();
}

void HistogramWindow::showEvent(QShowEvent* event) {
    apply_language();
    keep_on_screen(*this);
    QWidget::showEvent(event);
}

void HistogramWindow::refresh() {
    show_channel(shown_);
}

// ch is clamped to 1..kChannelCount, so 0 shows channel 1 and any larger number shows the last
// channel.
void HistogramWindow::show_channel(int ch) {
    const Language lang = language_.language();
    shown_ = std::clamp(ch, 1, kChannelCount);
    {
        // Keeps the box's signals quiet while its selection is moved to shown_.
        const QSignalBlocker quiet(channel);
        channel->setCurrentIndex(channel->findData(shown_));
    }
    const Channel& c = store_.channel(shown_);
    // Only a channel whose channel_ready is 1 contributes levels, namely its first level_count()
    // entries. Any other channel gives an empty span and so an empty histogram.
    const std::span<const double> levels =
        c.channel_ready == 1 ? std::span<const double>(c.wave_levels)
                                   .first(static_cast<std::size_t>(c.level_count()))
                             : std::span<const double>();
    histogram_ = duration_histogram(levels);
    // Resolves an optional coefficient into a Threshold through coefficient_space_threshold.
    // Having no coefficient, or no threshold for it, both give nullopt.
    const auto threshold_of = [&](std::optional<int> k) -> std::optional<Threshold> {
        if (!k)
            return std::nullopt;
        if (const std::optional<double> us = coefficient_space_threshold(levels, *k))
            return Threshold{*k, *us};
        return std::nullopt;
    };
    // Either callback may be unset, which leaves its threshold empty.
    box_ = threshold_of(box_coefficient ? box_coefficient() : std::nullopt);
    proposed_ = threshold_of(proposed_coefficient ? proposed_coefficient(levels) : std::nullopt);
    image_ = paint(histogram_, box_, proposed_, QSize(600, 240));
    picture->setPixmap(QPixmap::fromImage(image_));
    // The image is painted even with no bins, but the summary then reads only the empty text.
    if (histogram_.bins.empty()) {
        summary->setText(qs(kHistogramEmpty.in(lang)));
        return;
    }
    // Each cluster reads as count×mean µs ±half its spread percent. Twelve levels around 560 µs
    // with a 20% spread read "12×560 µs ±10.0%".
    const auto clusters_text = [](const std::vector<DurationCluster>& clusters) {
        QStringList parts;
        for (const DurationCluster& c : clusters)
            parts << QStringLiteral("%1×%2 µs ±%3%")
                         .arg(c.count)
                         .arg(c.mean_us, 0, 'f', 0)
                         .arg(c.spread_percent() / 2, 0, 'f', 1);
        return parts.join(QStringLiteral(", "));
    };
    QString text =
        qs(kHistogramMarks.in(lang)) + QStringLiteral(": ") +
        QString::number(histogram_.mark_clusters.size()) + qs(kHistogramTimings.in(lang)) +
        QStringLiteral(" (") + clusters_text(histogram_.mark_clusters) + QStringLiteral(")\n") +
        qs(kHistogramSpaces.in(lang)) + QStringLiteral(": ") +
        QString::number(histogram_.space_clusters.size()) + qs(kHistogramTimings.in(lang)) +
        QStringLiteral(" (") + clusters_text(histogram_.space_clusters) + QStringLiteral(")");
    // One line per threshold: the coefficient and its space in µs, or a dash when there is none.
    const auto threshold_text = [&](const Wording& name, const std::optional<Threshold>& t) {
        return QStringLiteral("\n") + qs(name.in(lang)) +
               (t ? QStringLiteral("K=%1: %2 µs").arg(t->coefficient).arg(t->us, 0, 'f', 0)
                  : QStringLiteral("-"));
    };
    text += threshold_text(kHistogramBoxThreshold, box_);
    text += threshold_text(kHistogramProposedThreshold, proposed_);
    summary->setText(text);
}

// Paints onto a black RGB32 image. The axis line is always drawn, but bars, ticks and thresholds
// only when the layout has bars and some bin has a nonzero count.
QImage HistogramWindow::paint(const DurationHistogram& histogram, std::optional<Threshold> box,
                              std::optional<Threshold> proposed, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    QPainter p(&image);
    QFont font = form_font();
    p.setFont(font);
    const QFontMetrics fm(font);
    // Ticks are spaced by the width of a sample label plus 12 px, so neighbouring labels do not
    // overlap.
    const int spacing = fm.horizontalAdvance(QStringLiteral("500 µs")) + 12;
    const DurationChartLayout layout =
        duration_chart_layout(histogram, size.width(), size.height(), spacing);
    p.fillRect(QRect(0, layout.axis_y, size.width(), 1), QColor(128, 128, 0));
    if (layout.marks.empty() || histogram.largest_count() == 0)
        return image;
    const auto rect = [](const ChartRect& r) { return QRect(r.x, r.y, r.width, r.height); };
    // The i-th mark bar (red) and the i-th space bar (blue) are drawn as a pair.
    for (std::size_t i = 0; i < layout.marks.size(); ++i) {
        p.fillRect(rect(layout.marks[i]), QColor(255, 0, 0));
        p.fillRect(rect(layout.spaces[i]), QColor(0, 128, 255));
    }
    // Durations along the top, each over a short tick; the first label
    // starts at its tick, the others are centred on theirs.
    p.setPen(QColor(255, 255, 0));
    for (const DurationTick& tick : layout.ticks) {
        const QString label = qs(tick.label);
        const int w = fm.horizontalAdvance(label);
        // The centred label is clamped inside the image. A tick at x 5 with a label 40 px wide
        // would start at -15, so it starts at 0.
        const int left = std::clamp(tick.x - w / 2, 0, size.width() - w);
        p.drawText(QRect(left, 0, w + 1, kDurationLabelRows - 3), Qt::AlignLeft | Qt::AlignVCenter,
                   label);
        p.fillRect(QRect(tick.x, kDurationLabelRows - 3, 1, 3), QColor(160, 160, 160));
    }
    // Thresholds from under the labels to the bottom, each named by its K at
    // its foot; the box's drawn last, over a proposed one at the same place.
    const auto draw_threshold = [&](const std::optional<Threshold>& t, const QColor& colour,
                                    int label_row) {
        // A missing threshold, or one at zero or fewer µs, draws nothing.
        if (!t || t->us <= 0)
            return;
        const int x = static_cast<int>(duration_x(histogram, layout.bin_width, t->us));
        p.fillRect(QRect(x, kDurationLabelRows, 1, size.height() - kDurationLabelRows), colour);
        const QString label = QStringLiteral("K=%1").arg(t->coefficient);
        const int w = fm.horizontalAdvance(label);
        // The K label goes 3 px right of the line, unless it would pass the right edge; then it
        // goes 3 px left of it.
        const int left = x + 3 + w <= size.width() ? x + 3 : x - 3 - w;
        p.setPen(colour);
        p.drawText(QRect(left, label_row, w + 1, fm.height()), Qt::AlignLeft, label);
    };
    // The proposed label sits one text row above the box's, so both remain readable when the lines
    // coincide.
    draw_threshold(proposed, proposed_colour(), size.height() - 2 * fm.height() - 2);
    draw_threshold(box, box_colour(), size.height() - fm.height() - 1);
    return image;
}

}  // namespace lumivex
