/*
 * Loads Qt's own qtbase translation for a language code and installs it into the application.
 * use() searches the folders in the order given and installs the first file found. Only one
 * translator is held at a time.
 */
#include "ui/widgets/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lumivex {

QtTranslations::QtTranslations(QStringList folders) : folders_(std::move(folders)) {}

QtTranslations::~QtTranslations() = default;  // a translator removes itself from the application

QStringList QtTranslations::default_folders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool QtTranslations::use(const QString& code) {
    // Dropping the previous translator first means a failing call leaves Qt's English texts rather
    // than the old language.
    translator_.reset();
    if (code.isEmpty())
        return false;
    // "de" finds qtbase_de.qm, "zh_CN" qtbase_zh_CN.qm; "pt-BR" is "pt_BR".
    const QLocale locale(QString(code).replace(QLatin1Char('-'), QLatin1Char('_')));
    // A code QLocale cannot parse gives the C locale, which is treated as no language.
    if (locale.language() == QLocale::C)
        return false;
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders_) {
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator.get());
            // Ownership moves only after the install, so translator_ is always the installed
            // object.
            translator_ = std::move(translator);
            return true;
        }
    }
    return false;
}

QString QtTranslations::file_in_use() const {
    return translator_ ? translator_->filePath() : QString();
}

}  // namespace lumivex
