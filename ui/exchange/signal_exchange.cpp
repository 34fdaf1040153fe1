/*
 * Moves signals between the interchange formats and the program's channels and tester. Reading
 * goes through read_file, then import_file picks one or more signals, and put_into_channel stores
 * each one. On the way in, put_into_channel also records the levels and carrier in imported_.
 * channel_text restores that carrier only while the channel still holds exactly those levels, then
 * writes through written_text. Key tables take the same read and write paths with for_tester set.
 * That flag sends messages to the tester's status line instead of the channel label. attach_tester
 * must run before any key-table command, because until then tester_ is null and those commands do
 * nothing.
 */
#include "ui/exchange/signal_exchange.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "core/capture/frame_decoder.h"
#include "core/protocols/format_hooks.h"
#include "core/tester/channel_signals.h"
#include "core/text/text_file.h"
#include "core/words/signal_texts.h"
#include "ui/analyser/wave_view.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// The formats offered in the tester's export submenu, and the ones key_table_formats exposes as a
// span over this static array.
constexpr std::string_view kKeyTableFormats[] = {"lircd", "flipper"};

// "Pronto hex (*.txt)|*.txt" for one format.
QString format_filter(const FormatEntry& format, Language language) {
    // Builds one "caption (*.ext)|*.ext" pair; FileDialog's Filter joins such pairs with '|'.
    const QString pattern = QStringLiteral("*") + qs(format.file_suffix);
    return qs(format_caption(format.name, format.title, language)) + QStringLiteral(" (") +
           pattern + QStringLiteral(")|") + pattern;
}

// Every readable format together, then each one, then all files.
QString import_filter(Language language) {
    // patterns gathers each distinct suffix once for the combined first entry, so two readable
    // formats sharing a suffix add it once there but still get one entry each in `each`.
    QStringList patterns;
    QStringList each;
    for (const FormatEntry& format : format_entries()) {
        // Formats without a reader are left out, so the dialog offers only files that can be
        // imported.
        if (format.read == nullptr)
            continue;
        const QString pattern = QStringLiteral("*") + qs(format.file_suffix);
        if (!patterns.contains(pattern))
            patterns << pattern;
        each << format_filter(format, language);
    }
    const QString all = patterns.join(QLatin1Char(' '));
    const QString signal_files = qs(kSignalFilesFilter.in(language));
    const QString all_files = qs(kAllFilesFilter.in(language));
    return signal_files + QStringLiteral(" (") + all + QStringLiteral(")|") + all +
           QLatin1Char('|') + each.join(QLatin1Char('|')) + QLatin1Char('|') + all_files +
           QStringLiteral("|*");
}

// Only the first URL counts, and only when it names a local file; an empty string means "not a
// droppable file" to eventFilter.
QString first_local_file(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls() || mime->urls().isEmpty())
        return {};
    const QUrl url = mime->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

// Parenting to window makes the window own this object; the event filter below lets it see drags
// and drops on that window.
SignalExchange::SignalExchange(QWidget* window, QLabel* channel_label, WaveView& view,
                               ChannelStore& store, const UiLanguage& language)
    : QObject(window),
      window_(window),
      channel_label_(channel_label),
      view_(view),
      store_(store),
      language_(language),
      hooks_(protocols::format_hooks()) {
    setObjectName(QStringLiteral("SignalExchange"));
    ImportDialog = new FileDialog(FileDialog::Mode::Open, window, QStringLiteral("ImportDialog"));
    ExportDialog = new FileDialog(FileDialog::Mode::Save, window, QStringLiteral("ExportDialog"));
    // The default chooser is the list dialog; a test may replace choose_signal after construction.
    choose_signal = [this](const QStringList& names) { return choose_from_list(names); };
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

std::span<const std::string_view> SignalExchange::key_table_formats() {
    return kKeyTableFormats;
}

// A null tester is accepted and leaves key-table commands inert, because each of them first checks
// tester_.
void SignalExchange::attach_tester(TForm1* tester) {
    tester_ = tester;
    if (tester == nullptr)
        return;
    KeyTableOpenDialog =
        new FileDialog(FileDialog::Mode::Open, tester, QStringLiteral("KeyTableOpenDialog"));
    KeyTableSaveDialog =
        new FileDialog(FileDialog::Mode::Save, tester, QStringLiteral("KeyTableSaveDialog"));
    tester->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is rebuilt on every request, so its captions follow the language current at that
    // moment.
    connect(tester, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const Language lang = language_.language();
        QMenu menu(tester_);
        menu.addAction(qs(kImportKeyTableItem.in(lang)), this, [this] { import_key_table(); });
        QMenu* save = menu.addMenu(qs(kExportKeyTableItem.in(lang)));
        for (const std::string_view name : kKeyTableFormats) {
            const FormatEntry* format = find_format(name);
            save->addAction(qs(format_caption(name, format->title, lang)) + QStringLiteral("..."),
                            this, [this, name] { export_key_table(name); });
        }
        menu.exec(tester_->mapToGlobal(at));
    });
}

void SignalExchange::show_message(const std::string& text) {
    channel_label_->setText(qs(text));
}

void SignalExchange::show_tester_message(const std::string& text) {
    if (tester_ != nullptr)
        tester_->show_status(qs(text));
    // The key table is exchanged from the main window's menu too: with the
    // tester window closed its status line is seen by nobody.
    if (tester_ == nullptr || !tester_->isVisible())
        channel_label_->setText(qs(text));
}

// ---- reading

std::optional<SignalList> SignalExchange::read_file(const QString& path, bool for_tester) {
    const Language lang = language_.language();
    const auto refuse = [&](const std::string& reason) {
        const std::string text =
            fill_in(kCannotReadFile.in(lang), {to_std(QFileInfo(path).fileName()), reason});
        for_tester ? show_tester_message(text) : show_message(text);
        return std::nullopt;
    };
    // Reading stops at kMaxTextFileBytes and refuses anything but a regular file; the failure is
    // described before any parsing happens.
    auto bytes = read_file_bytes(to_path(path), kMaxTextFileBytes, FileKinds::RegularOnly);
    if (!bytes)
        return refuse(describe(bytes.failure()));
    // A recording (WAV) is read as its bytes; everything else as text.
    const bool binary = is_binary_recording(*bytes);
    std::string text;
    if (!binary) {
        text = text_from_bytes(std::move(*bytes));
        // XML is refused before any format parser sees it, with the list of readable formats as
        // the reason.
        if (looks_like_xml(text))
            return refuse(fill_in(kXmlNotRead.in(lang), {readable_formats(lang)}));
    }
    FormatResult<ReadFile> read = binary ? read_binary_recording(*bytes, hooks_)
                                         : read_signal_file(text, to_std(path), hooks_);
    if (!read)
        return refuse(describe(read.failure(), lang));
    return std::move(read->signals);
}

void SignalExchange::import_signal() {
    const Language lang = language_.language();
    ImportDialog->Filter = import_filter(lang);
    if (!ImportDialog->Execute())
        return;
    import_file(ImportDialog->FileName);
}

void SignalExchange::import_file(const QString& path) {
    const std::optional<SignalList> signals = read_file(path, false);
    if (!signals)
        return;
    // One signal is taken without asking. With several, the chooser's indices are filtered to the
    // list's range, so a chooser returning -1 or too large an index imports nothing for that
    // entry.
    std::vector<int> chosen{0};
    if (signals->size() > 1) {
        QStringList names;
        for (const Signal& signal : *signals)
            names << qs(signal.name);
        chosen = choose_signal(names);
        std::erase_if(chosen, [&names](int i) { return i < 0 || i >= names.size(); });
    }
    if (chosen.empty())
        return;
    // Only the first chosen signal is imported when one was chosen or when the current channel
    // number is not a valid channel to count on from.
    if (chosen.size() == 1 || !ChannelStore::is_channel(store_.current_channel)) {
        put_into_channel((*signals)[static_cast<std::size_t>(chosen.front())]);
        return;
    }
    // Several: channel after channel from the current one; the current
    // channel stays the one the user chose.
    const int first = store_.current_channel;
    // Channels are numbered from 1 (imported_ is indexed by ch - 1), so room counts the current
    // channel and those after it. For example, first = kChannelCount - 1 gives room 2, and
    // choosing 5 imports 2.
    const int room = kChannelCount - first + 1;
    const int count = std::min(static_cast<int>(chosen.size()), room);
    for (int i = 0; i < count; ++i) {
        // put_into_channel always writes to current_channel, so each import switches to its
        // channel first; the line after the loop switches back.
        store_.current_channel = first + i;
        put_into_channel((*signals)[static_cast<std::size_t>(chosen[static_cast<std::size_t>(i)])]);
    }
    store_.current_channel = first;
    const Language lang = language_.language();
    const std::vector<std::string> values{std::to_string(count), std::to_string(first),
                                          std::to_string(first + count - 1),
                                          std::to_string(chosen.size())};
    // When signals were dropped for lack of room, the message also gives how many were chosen.
    show_message(
        count < static_cast<int>(chosen.size())
            ? fill_in(kSignalsImportedFirst.in(lang), {values[0], values[1], values[2], values[3]})
            : fill_in(kSignalsImported.in(lang), {values[0], values[1], values[2]}));
}

// Returns selected rows from top to bottom, or nothing when the dialog is cancelled; row 0 starts
// selected so OK alone imports the first.
std::vector<int> SignalExchange::choose_from_list(const QStringList& names) {
    const Language lang = language_.language();
    QDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("ChooseSignalsDialog"));
    dialog.setWindowTitle(qs(kChooseSignalTitle.in(lang)));
    auto* label = new QLabel(
        qs(fill_in(kChooseSignalLabel.in(lang), {std::to_string(names.size())})), &dialog);
    auto* list = new QListWidget(&dialog);
    list->addItems(names);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    std::vector<int> chosen;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            chosen.push_back(row);
    }
    return chosen;
}

// An invalid channel leaves the current one as the target; either way current_channel is restored
// afterwards.
void SignalExchange::put_signal(const Signal& signal, int channel) {
    const int current = store_.current_channel;
    if (ChannelStore::is_channel(channel))
        store_.current_channel = channel;
    put_into_channel(signal);
    store_.current_channel = current;
}

void SignalExchange::put_into_channel(const Signal& signal) {
    const Language lang = language_.language();
    // A signal with no durations stores nothing and reports NoDurations under the signal's name.
    if (signal.durations_us.empty()) {
        const FormatError none{FormatError::Code::NoDurations, 0, signal.name, {}};
        show_message(describe(none, lang));
        return;
    }
    const ChannelLevels levels = channel_levels(signal.durations_us);
    // The path of a capture: the store, then the level line and the picture,
    // then the tester when it waits for one.
    store_levels(store_, levels.levels, levels.pair_count, levels.level_line,
                 {signal.carrier_hz, signal.duty_cycle, signal.carrier_measured});
    // Records the stored levels with the signal's carrier; channel_text and channel_carrier trust
    // that carrier only while the channel still holds exactly these levels.
    if (ChannelStore::is_channel(store_.current_channel))
        imported_.at(static_cast<std::size_t>(store_.current_channel - 1)) = {levels.levels,
                                                                              signal.carrier_hz};
    view_.show_level_line(qs(levels.level_line));
    // A cut signal is still stored, truncated; the message gives its level count against
    // kChannelLevelRoom.
    if (levels.cut) {
        show_message(
            fill_in(kImportCut.in(lang), {signal.name, std::to_string(levels.signal_levels),
                                          std::to_string(kChannelLevelRoom)}));
    }
    // The tester is told only while tester_active is 1, so a capture it waits for can be one
    // imported from a file.
    if (store_.tester_active == 1 && tester_ != nullptr)
        tester_->capture_handed_over();
}

// ---- writing

std::optional<std::string> SignalExchange::written_text(const SignalList& signals,
                                                        const FormatEntry& format,
                                                        bool for_tester) {
    const Language lang = language_.language();
    const FormatResult<std::string> text = format.write(signals, hooks_);
    if (!text) {
        const std::string message = describe(text.failure(), lang);
        for_tester ? show_tester_message(message) : show_message(message);
        return std::nullopt;
    }
    // The "carrier assumed" note applies only to formats that keep a carrier when some signal has
    // none. It appears on the channel label only; export_key_table adds its own note.
    const bool carrier_assumed =
        format.keeps_carrier &&
        std::ranges::any_of(signals, [](const Signal& s) { return !s.carrier_hz.has_value(); });
    if (carrier_assumed && !for_tester)
        show_message(std::string(kCarrierAssumed.in(lang)));
    return *text;
}

std::optional<std::string> SignalExchange::channel_text(const FormatEntry& format) {
    const int ch = store_.current_channel;
    std::optional<Signal> signal = channel_signal(store_, ch);
    if (!signal) {
        show_message(fill_in(kChannelEmpty.in(language_.language()), {std::to_string(ch)}));
        return std::nullopt;
    }
    const Imported& imported = imported_.at(static_cast<std::size_t>(ch - 1));
    // The carrier comes back only if the channel's durations still equal the imported levels, so a
    // channel overwritten by a capture is not exported with a stale carrier.
    if (imported.levels == signal->durations_us)
        signal->carrier_hz = imported.carrier_hz;
    return written_text({*signal}, format, false);
}

std::optional<double> SignalExchange::channel_carrier(int ch) const {
    if (!ChannelStore::is_channel(ch))
        return std::nullopt;
    const std::optional<Signal> signal = channel_signal(store_, ch);
    const Imported& imported = imported_.at(static_cast<std::size_t>(ch - 1));
    // No carrier for an invalid or empty channel, or when the levels have changed since they were
    // imported or captured.
    if (!signal || imported.levels != signal->durations_us)
        return std::nullopt;
    return imported.carrier_hz;
}

void SignalExchange::export_channel(std::string_view format_name) {
    const FormatEntry* format = find_format(format_name);
    if (format == nullptr || format->write == nullptr)
        return;
    // An empty channel is reported before the dialog, so no file name is asked for nothing.
    // Channel 3 in a format with suffix ".txt" proposes "CH3.txt".
    if (!channel_signal(store_, store_.current_channel)) {
        show_message(fill_in(kChannelEmpty.in(language_.language()),
                             {std::to_string(store_.current_channel)}));
        return;
    }
    ExportDialog->Filter = format_filter(*format, language_.language());
    ExportDialog->DefaultExt = qs(format->file_suffix);
    ExportDialog->FileName =
        QStringLiteral("CH%1").arg(store_.current_channel) + qs(format->file_suffix);
    if (!ExportDialog->Execute())
        return;
    export_to(ExportDialog->FileName, *format);
}

void SignalExchange::export_to(const QString& path, const FormatEntry& format) {
    const std::optional<std::string> text = channel_text(format);
    if (!text)
        return;
    // Any write error goes to the channel label with the file's name.
    const Status saved = write_file_atomic(to_path(path), *text);
    if (!saved) {
        show_message(fill_in(kCannotWriteFile.in(language_.language()),
                             {to_std(QFileInfo(path).fileName()), saved.error()}));
    }
}

void SignalExchange::copy_channel(std::string_view format_name) {
    const FormatEntry* format = find_format(format_name);
    if (format == nullptr || format->write == nullptr)
        return;
    // The clipboard changes only when text was written; failures are already reported by
    // channel_text.
    if (const std::optional<std::string> text = channel_text(*format))
        QApplication::clipboard()->setText(qs(*text));
}

// ---- the tester's key table

void SignalExchange::import_key_table() {
    if (tester_ == nullptr)
        return;
    KeyTableOpenDialog->Filter = import_filter(language_.language());
    if (!KeyTableOpenDialog->Execute())
        return;
    import_key_table_file(KeyTableOpenDialog->FileName);
}

void SignalExchange::import_key_table_file(const QString& path) {
    if (tester_ == nullptr)
        return;
    const Language lang = language_.language();
    const std::optional<SignalList> signals = read_file(path, true);
    if (!signals)
        return;
    // Content is built from the whole file before the tester is touched, so a failing file leaves
    // the existing table unchanged.
    const FormatResult<TestFileContent> content = key_table_content(*signals);
    if (!content) {
        show_tester_message(describe(content.failure(), lang));
        return;
    }
    // Everything is read: only now does the table change.
    tester_->import_key_table(*content);
    const std::string loaded = std::to_string(content->records.size());
    // Fewer records than signals in the file means only the first ones were loaded, and the
    // message then gives both counts.
    show_tester_message(
        signals->size() > content->records.size()
            ? fill_in(kKeysImportedFirst.in(lang), {loaded, std::to_string(signals->size())})
            : fill_in(kKeysImported.in(lang), {loaded}));
}

void SignalExchange::export_key_table(std::string_view format_name) {
    const FormatEntry* format = find_format(format_name);
    if (tester_ == nullptr || format == nullptr || format->write == nullptr)
        return;
    const Language lang = language_.language();
    // With no learned keys the save dialog is never opened.
    const SignalList signals = key_table_signals(tester_->learned_keys());
    if (signals.empty()) {
        show_tester_message(std::string(kNoLearnedKey.in(lang)));
        return;
    }
    KeyTableSaveDialog->Filter = format_filter(*format, lang);
    KeyTableSaveDialog->DefaultExt = qs(format->file_suffix);
    KeyTableSaveDialog->FileName = QStringLiteral("remote") + qs(format->file_suffix);
    if (!KeyTableSaveDialog->Execute())
        return;
    const std::optional<std::string> text = written_text(signals, *format, true);
    if (!text)
        return;
    const QString path = KeyTableSaveDialog->FileName;
    const Status saved = write_file_atomic(to_path(path), *text);
    if (!saved) {
        show_tester_message(fill_in(kCannotWriteFile.in(lang),
                                    {to_std(QFileInfo(path).fileName()), saved.error()}));
        return;
    }
    std::string message(kKeyTableExported.in(lang));
    // For formats that keep a carrier, the note is always appended, whether or not a key lacks
    // one.
    if (format->keeps_carrier)
        message.append(" - ").append(kCarrierAssumed.in(lang));
    show_tester_message(message);
}

// ---- a file dropped on the window

bool SignalExchange::eventFilter(QObject* watched, QEvent* event) {
    // Only the main window is handled here; other watched objects go to the default filter.
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Returning
            // false for a drag without a local file leaves the event to the window, and the drop
            // is not accepted.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (first_local_file(drag->mimeData()).isEmpty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = first_local_file(drop->mimeData());
            if (path.isEmpty())
                return false;
            drop->acceptProposedAction();
            // The dropped file takes the same path as Import..., including the chooser when the
            // file holds several signals.
            import_file(path);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace lumivex
