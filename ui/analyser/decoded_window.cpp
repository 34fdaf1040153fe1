/*
 * Window that lists the decoded frames of the channels in a table. refresh rebuilds rows_ from the
 * store with decoded_rows and fills one table row per entry, and selecting a row scrolls the
 * waveform to that frame through show_row. The coefficient box and propose_coefficient both end in
 * redecode, which hands the memo's first line to the waveform view, while channelsChanged from
 * that view calls refresh.
 */
#include "ui/analyser/decoded_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "core/decoding/channel_decoding.h"
#include "core/decoding/wave_layout.h"
#include "core/words/signal_texts.h"
#include "ui/analyser/wave_view.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

// A separate top-level window owned by the main window. With WA_QuitOnClose off, closing it does
// not count toward the application quitting.
DecodedWindow::DecodedWindow(QWidget* main_window, const DecodedWindowControls& controls,
                             WaveView& view, const ChannelStore& store, const UiLanguage& language)
    : QWidget(main_window, Qt::Window),
      c_(controls),
      view_(view),
      store_(store),
      language_(language),
      table_(new QTableWidget(0, kDecodedColumns, this)) {
    setObjectName(QStringLiteral("DecodedWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(820, 260);
    table_->setObjectName(QStringLiteral("DecodedTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(table_);
    // Only the top row of the first selected range is used; single selection keeps that range to
    // one row.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
        if (!ranges.isEmpty())
            show_row(ranges.front().topRow());
    });
    connect(&view_, &WaveView::channelsChanged, this, &DecodedWindow::refresh);
    // A coefficient typed in the box decodes the channels again at once.
    connect(c_.Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (parse_coefficient(to_std(text)))
            redecode();
    });
    // This also fills the table, since apply_language ends in refresh.
    apply_language(language_.language());
}

void DecodedWindow::open() {
    refresh();
    show();
    raise();
}

void DecodedWindow::refresh() {
    const Language lang = language_.language();
    rows_ = decoded_rows(store_, lang);
    // Blocks itemSelectionChanged while rows are cleared and refilled, so show_row is never called
    // against a half-built table.
    const QSignalBlocker quiet(table_);
    table_->clearContents();
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < table_->rowCount(); ++r) {
        const DecodedRow& row = rows_[static_cast<std::size_t>(r)];
        for (int c = 0; c < kDecodedColumns; ++c) {
            auto* item = new QTableWidgetItem(qs(row.cells[static_cast<std::size_t>(c)]));
            // The rows of the channel the next capture fills stand out.
            QFont font = item->font();
            font.setBold(row.channel == store_.current_channel);
            item->setFont(font);
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
}

void DecodedWindow::show_row(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const DecodedRow& chosen = rows_[static_cast<std::size_t>(row)];
    const Channel& channel = store_.channel(chosen.channel);
    // Right edges of the levels before the frame as the picture lays them out.
    std::vector<std::int32_t> edges(static_cast<std::size_t>(chosen.first_level));
    lay_out_levels(std::span<const double>(channel.wave_levels.data(), edges.size()),
                   store_.px_per_us, edges);
    // With first_level 0 no level comes before the frame and the position is 0. Otherwise the last
    // right edge, laid out at px_per_us, is where the frame begins.
    const int x = edges.empty() ? 0 : edges.back();
    // The pixel position is divided by kLabelSpacing and clamped to the scroll bar's maximum.
    c_.ScrollBar1->setValue(std::min(x / kLabelSpacing, c_.ScrollBar1->maximum()));
}

void DecodedWindow::propose_coefficient() {
    const CoefficientProposal proposal = propose_channel_coefficient(store_);
    // Without a coefficient the label explains why: a fixed text when no channel was considered,
    // otherwise the per-channel text.
    if (!proposal.coefficient) {
        const Language language = language_.language();
        c_.Label16->setText(qs(proposal.channels.empty()
                                   ? std::string(kNoCoefficient.in(language))
                                   : coefficient_per_channel_text(proposal, language)));
        return;
    }
    c_.Edit1->setText(QString::number(*proposal.coefficient));
    redecode();
}

void DecodedWindow::redecode() {
    // Nothing is done without a ready channel or without a level line in the memo.
    if (ready_channels(store_).empty() || c_.Memo1->document()->isEmpty())
        return;
    view_.show_level_line(c_.Memo1->document()->firstBlock().text());
}

void DecodedWindow::apply_language(Language language) {
    setWindowTitle(qs(kDecodedWindowTitle.in(language)));
    QStringList headers;
    for (const std::string& header : decoded_headers(language))
        headers << qs(header);
    table_->setHorizontalHeaderLabels(headers);
    // Rebuilt because the row cells are worded in the chosen language.
    refresh();
}

}  // namespace lumivex
