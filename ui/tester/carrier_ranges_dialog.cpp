/*
 * Builds a three-column table with one row per learned key, showing that key's carrier range in
 * kHz. Edited rows are turned back into a CarrierRanges only when OK is pressed. Each row's first
 * cell carries its key number as user data, so take_rows maps rows to keys without relying on row
 * order. take_rows rebuilds the whole map from the rows and replaces ranges_ only if every
 * non-empty row passes; otherwise it names the first bad row and the dialog stays open.
 */
#include "ui/tester/carrier_ranges_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/records/line_texts.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// Converts Hz to kHz with three decimals, then strips trailing zeros and a bare point: 38000 gives
// "38.000" then "38", 36700 gives "36.7", and 0 gives "0".
QString khz_field(double hz) {
    return QString::number(hz / 1000, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

}  // namespace

CarrierRangesDialog::CarrierRangesDialog(const KeyTable& table, const CarrierRanges& ranges,
                                         Language language, QWidget* parent)
    : QDialog(parent), keys_(table), language_(language), ranges_(ranges) {
    const LineCaptions& c = kLineCaptions;
    setObjectName(QStringLiteral("CarrierRangesDialog"));
    setWindowTitle(qs(c.carrier_ranges_title.in(language)));
    auto* layout = new QVBoxLayout(this);
    Table = new QTableWidget(this);
    Table->setObjectName(QStringLiteral("CarrierTable"));
    Table->setColumnCount(3);
    Table->setHorizontalHeaderLabels({qs(c.carrier_key.in(language)),
                                      qs(c.carrier_from.in(language)),
                                      qs(c.carrier_to.in(language))});
    Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Only keys whose key_learned is 1 get a row. A range held for any other key therefore has no
    // row, and it is gone from ranges_ once take_rows replaces the map.
    for (int k = 1; k <= kKeyCount; ++k) {
        if (table.key(k).key_learned != 1)
            continue;
        const int row = Table->rowCount();
        Table->insertRow(row);
        auto* key = new QTableWidgetItem(qs(key_label(table, k)));
        // The key number is kept under UserRole for take_rows. The key cell is read-only, so that
        // number cannot be edited away from its row.
        key->setData(Qt::UserRole, k);
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        Table->setItem(row, 0, key);
        // A key with no range shows two empty fields, which means it is not checked.
        const auto found = ranges.find(k);
        Table->setItem(row, 1,
                       new QTableWidgetItem(found != ranges.end() ? khz_field(found->second.low_hz)
                                                                  : QString()));
        Table->setItem(row, 2,
                       new QTableWidgetItem(found != ranges.end() ? khz_field(found->second.high_hz)
                                                                  : QString()));
    }
    layout->addWidget(Table, 1);
    auto* note = new QLabel(qs(c.carrier_ranges_note.in(language)), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    Problem = new QLabel(this);
    Problem->setObjectName(QStringLiteral("CarrierProblem"));
    Problem->setWordWrap(true);
    layout->addWidget(Problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // OK closes the dialog only when take_rows accepts every row; on a refusal the dialog stays
    // open with the reason shown.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (take_rows())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(460, 420);
}

bool CarrierRangesDialog::take_rows() {
    CarrierRanges taken;
    for (int row = 0; row < Table->rowCount(); ++row) {
        const int k = Table->item(row, 0)->data(Qt::UserRole).toInt();
        const QString from = Table->item(row, 1)->text().trimmed();
        const QString to = Table->item(row, 2)->text().trimmed();
        // Both fields empty: the key is left out of the new map, so its carrier is no longer
        // checked.
        if (from.isEmpty() && to.isEmpty())
            continue;
        bool from_ok = false, to_ok = false;
        const double low = from.toDouble(&from_ok) * 1000;
        const double high = to.toDouble(&to_ok) * 1000;
        const CarrierRange range{low, high};
        // The single range is checked by writing it as carrier-range text and parsing that text
        // back, so the dialog refuses exactly what reading the ranges file would refuse.
        if (!from_ok || !to_ok || !parse_carrier_ranges(carrier_ranges_text({{k, range}}))) {
            Problem->setText(qs(carrier_range_refused(keys_, k, language_)));
            // The cursor goes to From when it did not parse, and otherwise to To.
            Table->setCurrentCell(row, from_ok ? 2 : 1);
            return false;
        }
        taken[k] = range;
    }
    // The map is replaced only here, after every row has passed; a refusal leaves the earlier
    // ranges_ untouched.
    ranges_ = std::move(taken);
    Problem->clear();
    return true;
}

}  // namespace lumivex
