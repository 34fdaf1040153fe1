// The decoded view: a window of its own listing, for every ready channel,
// the frames the protocol identifier finds (protocol, address, command, the
// other fields, kind, levels, timing deviation). It follows the channels as
// the waveform view changes them; choosing a row scrolls the waveform to that
// frame. It also carries out "Propose coefficient" and decodes the channels
// again when a coefficient is typed.
#pragma once

#include <QWidget>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/decoding/decoded_rows.h"
#include "core/text/words.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;
class QTableWidget;

namespace lumivex {

class WaveView;

struct DecodedWindowControls {
    QScrollBar* ScrollBar1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // the coefficient box
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label16 = nullptr;  // channel label, also the window's messages
};

class DecodedWindow : public QWidget {
    Q_OBJECT
  public:
    DecodedWindow(QWidget* main_window, const DecodedWindowControls& controls, WaveView& view,
                  const ChannelStore& store, const UiLanguage& language);

    QTableWidget* table() const { return table_; }
    const std::vector<DecodedRow>& rows() const { return rows_; }

    // Shows and raises the window.
    void open();
    // The rows again from the store.
    void refresh();
    // Scrolls the waveform so that row's frame starts at its left.
    void show_row(int row);
    // Sets the coefficient box to the proposal for the ready channels and
    // redraws the memo as a new level line does; a message when there is none.
    void propose_coefficient();
    // The memo's level line decoded again with the coefficient in the box.
    void redecode();
    void apply_language(Language language);

  private:
    DecodedWindowControls c_;
    WaveView& view_;
    const ChannelStore& store_;
    const UiLanguage& language_;
    QTableWidget* table_;
    std::vector<DecodedRow> rows_;
};

}  // namespace lumivex
