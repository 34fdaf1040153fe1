/*
 * Wraps QFileDialog for the windows' open and save dialogs. It turns the pipe-separated filter
 * into Qt's form and completes typed save names with the default extension. A process-wide queue
 * filled by the static answer_next calls lets Execute() take a result without showing anything.
 * While the queue holds answers, each Execute() takes the front one, in the order they were added.
 */
#include "ui/widgets/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <deque>

namespace lumivex {

namespace {

// A function-local static, so the queue is created on first use and shared by every FileDialog.
std::deque<FileDialog::Answer>& answers() {
    static std::deque<FileDialog::Answer> queue;
    return queue;
}

}  // namespace

FileDialog::FileDialog(Mode mode, QWidget* parent, const QString& name)
    : QObject(parent), mode_(mode), parent_(parent) {
    setObjectName(name);
}

QString FileDialog::qt_filter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read as caption, pattern pairs; a trailing caption without a pattern is dropped.
    // Example: "Text|*.txt|All|*.*" gives "Text (*.txt);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> FileDialog::qt_dialog() const {
    auto dialog = std::make_unique<QFileDialog>(parent_, QString(), FileName, qt_filter(Filter));
    dialog->setObjectName(objectName());
    if (mode_ == Mode::Open) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !ConfirmOverwrite);
    }
    // "文本文件(.txt)", not "文本文件(.txt) (*.txt)": the caption says it all.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    return dialog;
}

bool FileDialog::Execute() {
    std::optional<QString> chosen;
    if (!answers().empty()) {
        Answer answer = std::move(answers().front());
        answers().pop_front();
        // The answer is given this dialog, so it can check its Filter, FileName or mode.
        chosen = answer(*this);
    } else {
        const std::unique_ptr<QFileDialog> dialog = qt_dialog();
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().front();
    }
    // No choice and an empty path both count as cancel, and FileName is left unchanged.
    if (!chosen || chosen->isEmpty())
        return false;
    QString path = *chosen;
    // A name typed without extension gets the default one when saving; an
    // opened file is taken as it is named, with or without extension.
    if (mode_ == Mode::Open) {
        FileName = path;
        return true;
    }
    QString ext = DefaultExt;
    if (ext.startsWith(QStringLiteral("*")))
        ext.remove(0, 1);
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    // Example with DefaultExt "*.txt", which becomes ".txt": "report" turns into "report.txt",
    // while "report.csv" and "report." stay as typed.
    if (!ext.isEmpty() && QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.'))) {
        path += ext;
    }
    FileName = path;
    return true;
}

void FileDialog::answer_next(Answer answer) {
    answers().push_back(std::move(answer));
}

void FileDialog::answer_next(const std::optional<QString>& path) {
    answers().push_back([path](const FileDialog&) { return path; });
}

void FileDialog::clear_answers() {
    answers().clear();
}

int FileDialog::pending_answers() {
    return static_cast<int>(answers().size());
}

}  // namespace lumivex
