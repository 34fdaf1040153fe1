// Import, export and copy of signals in the interchange formats: a file's
// signal into the current channel (as a capture goes there), the current
// channel into a file or onto the clipboard, a file dropped on the main
// window, and the tester's key table to and from a LIRC or Flipper file.
// Messages go to the channel label, the tester's to its status line.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/formats/format_table.h"
#include "core/words/captions.h"

class QLabel;
class QWidget;

namespace lumivex {

class FileDialog;
class TForm1;
class WaveView;

class SignalExchange : public QObject {
    Q_OBJECT
  public:
    // Files dropped on `window` are imported; messages go to `channel_label`.
    SignalExchange(QWidget* window, QLabel* channel_label, WaveView& view, ChannelStore& store,
                   const UiLanguage& language);

    // The tester window: its context menu offers the key-table commands, and
    // imported signals are handed over to it as captures are.
    void attach_tester(TForm1* tester);
    // The formats a key table is exported in: "lircd", "flipper".
    static std::span<const std::string_view> key_table_formats();

    // --- the current channel
    void import_signal();  // Import...: the dialog, then import_file
    void import_file(const QString& path);
    void export_channel(std::string_view format_name);  // the dialog, then export_to
    void export_to(const QString& path, const FormatEntry& format);
    void copy_channel(std::string_view format_name);
    // A capture from a source other than the box, on the path of an imported
    // signal: the current channel, the level line and picture, the tester;
    // its carrier is kept for exports of those levels.
    void put_capture(const Signal& signal) { put_into_channel(signal); }
    // The carrier kept with channel `ch`'s levels (imported or captured),
    // none when the channel's levels came from elsewhere.
    std::optional<double> channel_carrier(int ch) const;
    // A signal made here (generated) into channel `channel` as an imported
    // one goes: the store, the level line and the picture, then the tester
    // when it waits for a capture. The current channel stays as it was.
    void put_signal(const Signal& signal, int channel);

    // --- the tester's key table
    void import_key_table();  // the dialog, then import_key_table_file
    void import_key_table_file(const QString& path);
    void export_key_table(std::string_view format_name);

    // Which signals of a file with several to import: their indices in the
    // order chosen, none to import none. A list dialog (several may be chosen
    // with Ctrl and Shift) unless a test puts its own here. The first goes
    // into the current channel, each next one into the channel after.
    std::function<std::vector<int>(const QStringList& names)> choose_signal;

    FileDialog* ImportDialog = nullptr;
    FileDialog* ExportDialog = nullptr;
    FileDialog* KeyTableOpenDialog = nullptr;
    FileDialog* KeyTableSaveDialog = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_message(const std::string& text);
    void show_tester_message(const std::string& text);
    // The file's text and signals, or a message and nothing.
    std::optional<SignalList> read_file(const QString& path, bool for_tester);
    void put_into_channel(const Signal& signal);
    std::vector<int> choose_from_list(const QStringList& names);
    std::optional<std::string> channel_text(const FormatEntry& format);
    std::optional<std::string> written_text(const SignalList& signals, const FormatEntry& format,
                                            bool for_tester);

    QWidget* window_;
    QLabel* channel_label_;
    WaveView& view_;
    ChannelStore& store_;
    const UiLanguage& language_;
    TForm1* tester_ = nullptr;
    FormatHooks hooks_;
    // The carrier of the signal last imported into each channel, with the
    // levels it gave: exports of those very levels keep it.
    struct Imported {
        std::vector<double> levels;
        std::optional<double> carrier_hz;
    };
    std::array<Imported, kChannelCount> imported_{};
};

}  // namespace lumivex
