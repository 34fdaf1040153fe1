// The main window's File/Open and File/Save of the waveform file.
#include <QLabel>
#include <QPlainTextEdit>

#include "app/file_dialog.h"
#include "app/main_form.h"
#include "app/qt_text.h"
#include "storage/waveform_file.h"

namespace lumivex {

void TmainForm::build_waveform_file_dialogs() {
    OpenDialog1 = new FileDialog(FileDialog::Mode::Open, this, QStringLiteral("OpenDialog1"));
    SaveDialog1 = new FileDialog(FileDialog::Mode::Save, this, QStringLiteral("SaveDialog1"));
    for (FileDialog* dialog : {OpenDialog1, SaveDialog1}) {
        dialog->FileName = QStringLiteral("波形");
        dialog->Filter = QStringLiteral("文本文件(.txt)|*.txt|Word文档|*.doc|所有文件|*.*");
        dialog->DefaultExt = QStringLiteral("*.txt");
    }
}

void TmainForm::N2Click() {
    OpenDialog1->Filter = QStringLiteral("文本文件(*.txt)|*.txt");
    if (!OpenDialog1->Execute())
        return;
    open_waveform_file_at(OpenDialog1->FileName);
}

void TmainForm::open_waveform_file_at(const QString& path) {
    const Language lang = language_.language();
    // The whole file is read and checked before the store changes.
    const WaveFileRead read = read_waveform_file(to_path(path));
    if (!read.ok()) {
        Label16->setText(qs(describe(*read.error, lang)));
        return;
    }
    apply_waveform_file(store_, read.content);
    const std::string notice = open_notice(read.content, lang);
    if (!notice.empty())
        Label16->setText(qs(notice));
    Memo1->clear();
    Memo1->appendPlainText(qs(read.content.memo_line));
    Draw_all();
    Drawwave();
}

void TmainForm::N3Click() {
    if (!SaveDialog1->Execute())
        return;
    const Status saved = save_waveform_file(to_path(SaveDialog1->FileName), store_);
    if (!saved)
        Label16->setText(qs(save_failure_text(saved.error(), language_.language())));
}

}  // namespace lumivex
