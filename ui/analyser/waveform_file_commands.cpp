#include "ui/analyser/waveform_file_commands.h"

#include <QLabel>

#include "core/formats/waveform_file.h"
#include "ui/analyser/wave_view.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

WaveformFileCommands::WaveformFileCommands(QWidget* window, QLabel* channel_label, WaveView& view,
                                           ChannelStore& store, const UiLanguage& language)
    : QObject(window),
      window_(window),
      channel_label_(channel_label),
      view_(view),
      store_(store),
      language_(language) {
    OpenDialog1 = new FileDialog(FileDialog::Mode::Open, window, QStringLiteral("OpenDialog1"));
    SaveDialog1 = new FileDialog(FileDialog::Mode::Save, window, QStringLiteral("SaveDialog1"));
    for (FileDialog* dialog : {OpenDialog1, SaveDialog1}) {
        dialog->FileName = qs(kWaveformFileDefaultName);
        dialog->Filter = qs(kWaveformFileFilter);
        dialog->DefaultExt = qs(kTextFileDefaultExt);
    }
    // A waveform file is replaced without a question, as it always was.
    SaveDialog1->ConfirmOverwrite = false;
}

void WaveformFileCommands::open() {
    OpenDialog1->Filter = qs(kTextFileOpenFilter);
    if (!OpenDialog1->Execute())
        return;
    open_at(OpenDialog1->FileName);
}

void WaveformFileCommands::open_at(const QString& path) {
    const Language lang = language_.language();
    // The whole file is read and checked before the store changes.
    const WaveFileRead read = read_waveform_file(to_path(path), FileKinds::RegularOnly);
    if (!read.ok()) {
        // A file that is no waveform file says so in the channel label; a
        // file that cannot be read or holds a bad duration needs the whole
        // reason, in the error box.
        if (read.failure().kind == WaveFileError::Kind::FirstTagRejected)
            channel_label_->setText(qs(describe(read.failure(), lang)));
        else
            show_message(window_, qs(describe(read.failure(), lang)));
        return;
    }
    apply_waveform_file(store_, read.value());
    const std::string notice = open_notice(read.value(), lang);
    if (!notice.empty())
        channel_label_->setText(qs(notice));
    view_.show_level_line(qs(memo_shown(read.value().memo_line)));
}

void WaveformFileCommands::save() {
    if (!SaveDialog1->Execute())
        return;
    const Status saved = save_waveform_file(to_path(SaveDialog1->FileName), store_);
    if (!saved) {
        show_message(window_, qs(save_failure_text(to_std(SaveDialog1->FileName), saved.failure(),
                                                   language_.language())));
    }
}

}  // namespace lumivex
