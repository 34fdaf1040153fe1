// Qt's own texts (the buttons of message boxes, the file dialogs) in the
// interface language: Qt's translation file of the language is put in use
// when there is one ("qtbase_zh_CN.qm", Debian package qt6-translations-l10n);
// without it Qt's texts stay English and nothing else changes.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QTranslator;

namespace lumivex {

class QtTranslations {
  public:
    // Looks for Qt's translation files in `folders`, in order.
    explicit QtTranslations(QStringList folders = default_folders());
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Puts Qt's translation of the language `code` ("zh_CN", "de") in use in
    // place of the one before. An empty code, or a language without a file,
    // leaves Qt's own English texts. True when a translation is in use.
    bool use(const QString& code);
    // The file in use, or an empty text.
    QString file_in_use() const;

    // The folder beside the program (where a Windows installation keeps
    // them), then Qt's own translations folder.
    static QStringList default_folders();

  private:
    QStringList folders_;
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace lumivex
