// File dialogs with the properties the windows set on them: a start file
// name, filters in "caption|pattern|caption|pattern" form and a default
// extension. Execute() shows the dialog and answers whether a file was chosen.
// A filter reads as its caption alone: Qt's copy of the pattern after it is
// hidden. A save dialog asks before it replaces a file, unless told not to.
//
// Tests answer dialogs through answer_next() instead of showing them.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace lumivex {

class FileDialog : public QObject {
    Q_OBJECT
  public:
    enum class Mode { Open, Save };

    FileDialog(Mode mode, QWidget* parent, const QString& name);

    QString FileName;    // start name; the chosen file after Execute()
    QString Filter;      // "文本文件(.txt)|*.txt|所有文件|*.*"
    QString DefaultExt;  // "*.txt": added to a name typed without extension
    // Save dialogs ask before an existing file is replaced; the waveform and
    // test-file dialogs replace it without asking.
    bool ConfirmOverwrite = true;

    // Shows the dialog. False when the user cancels.
    bool Execute();

    Mode mode() const { return mode_; }

    // Filters in Qt's form: "文本文件(.txt) (*.txt);;所有文件 (*.*)".
    static QString qt_filter(const QString& filter);
    // The Qt dialog Execute() shows, with the filters, start name and options
    // of this one.
    std::unique_ptr<QFileDialog> qt_dialog() const;

    // The next Execute() calls, in order, take their answers from here (the
    // chosen path, or nothing for cancel) without showing anything.
    using Answer = std::function<std::optional<QString>(const FileDialog&)>;
    static void answer_next(Answer answer);
    static void answer_next(const std::optional<QString>& path);
    static void clear_answers();
    static int pending_answers();

  private:
    Mode mode_;
    QWidget* parent_;
};

}  // namespace lumivex
