// The carrier range each learned key requires: a table of the learned keys
// with two kHz fields each (both empty: not checked).
#pragma once

#include <QDialog>

#include "core/tester/carrier_ranges.h"
#include "core/tester/key_table.h"
#include "core/text/words.h"

class QLabel;
class QTableWidget;

namespace lumivex {

class CarrierRangesDialog : public QDialog {
  public:
    CarrierRangesDialog(const KeyTable& table, const CarrierRanges& ranges, Language language,
                        QWidget* parent = nullptr);

    // The ranges as entered; kept only when every row is a range or empty.
    const CarrierRanges& ranges() const { return ranges_; }
    QTableWidget* table() const { return Table; }
    QLabel* problem() const { return Problem; }
    // Takes the rows (OK): false, with the row named, when one is no range.
    bool take_rows();

  private:
    const KeyTable& keys_;
    Language language_;
    CarrierRanges ranges_;
    QTableWidget* Table = nullptr;
    QLabel* Problem = nullptr;
};

}  // namespace lumivex
