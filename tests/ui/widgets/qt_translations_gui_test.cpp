// Qt's own texts follow the interface language.
#include "ui/widgets/qt_translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include "app/added_languages.h"
#include "tests/gui_support.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

// A new box is built on each call, so its button shows the translator installed at that moment.
QString message_box_cancel() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lumivex"), QStringLiteral("text"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

QString file_dialog_cancel(const FileDialog& dialog) {
    // The underlying Qt dialog is searched by the child name "buttonBox", and "<no buttons>" makes
    // a missing box show up in the failure text.
    const auto shown = dialog.qt_dialog();
    const auto* buttons = shown->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons != nullptr ? buttons->button(QDialogButtonBox::Cancel)->text()
                              : QStringLiteral("<no buttons>");
}

bool qt_translation_present(const char* file) {
    // The .qm file is looked for only in Qt's own translations folder.
    return QFile::exists(
        QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QLatin1String(file)));
}

class QtTexts : public test::ProgramTest {};

TEST_F(QtTexts, MessageBoxAndFileDialogButtonsFollowTheLanguageSwitch) {
    // The expected Chinese texts come from this file, so the test is skipped when it is absent.
    if (!qt_translation_present("qtbase_zh_CN.qm"))
        GTEST_SKIP() << "Qt's Chinese translation (qt6-translations-l10n) is not installed";
    finish_startup();
    const FileDialog& dialog = *main_form().OpenDialog1;
    trigger("MenuItem22");  // Chinese
    EXPECT_EQ(message_box_cancel(), QStringLiteral("取消"));
    EXPECT_EQ(file_dialog_cancel(dialog), QStringLiteral("取消"));
    trigger("English1");
    EXPECT_EQ(message_box_cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(file_dialog_cancel(dialog), QStringLiteral("Cancel"));
}

TEST_F(QtTexts, AnAddedLanguageBringsQtsFileOfItsCode) {
    if (!qt_translation_present("qtbase_de.qm"))
        GTEST_SKIP() << "Qt's German translation (qt6-translations-l10n) is not installed";
    finish_startup();
    // The texts are empty; only the code "de" decides which Qt file is loaded.
    auto german = parse_catalogue(R"({"language": "Deutsch", "code": "de", "texts": {}})");
    ASSERT_TRUE(german.ok());
    main_form().added_languages().add(std::move(*german));
    trigger("AddedLanguage1");
    EXPECT_EQ(message_box_cancel(), QStringLiteral("Abbrechen"));
    // Switching back must replace the German translator, not leave it installed.
    trigger("MenuItem23");  // English of the English bar
    EXPECT_EQ(message_box_cancel(), QStringLiteral("Cancel"));

    // Qt has no file for this one: Qt's texts stay English.
    auto pseudo = parse_catalogue(R"({"language": "Pseudo", "code": "xx", "texts": {}})");
    ASSERT_TRUE(pseudo.ok());
    main_form().added_languages().add(std::move(*pseudo));
    // No qtbase file exists for the code "xx", so the button keeps Qt's English text.
    trigger("AddedLanguage2");
    EXPECT_EQ(message_box_cancel(), QStringLiteral("Cancel"));
}

TEST_F(QtTexts, WithoutQtsTranslationFileTheProgramRunsInEnglishQtTexts) {
    // No file in the folders: nothing is put in use, nothing fails.
    QtTranslations none({scratch.filePath(QStringLiteral("no-translations"))});
    // use returns false when no folder holds the file, and nothing is recorded as in use.
    EXPECT_FALSE(none.use(QStringLiteral("zh_CN")));
    EXPECT_TRUE(none.file_in_use().isEmpty());
    EXPECT_EQ(message_box_cancel(), QStringLiteral("Cancel"));
    // An empty code is also refused.
    EXPECT_FALSE(none.use(QString()));

    // The Chinese switch of a program whose Qt has no translation works as ever.
    program->qt_translations = std::make_unique<QtTranslations>(
        QStringList{scratch.filePath(QStringLiteral("no-translations"))});
    finish_startup();
    trigger("MenuItem22");
    EXPECT_EQ(program->language.ui_english, Language::Chinese);
    EXPECT_EQ(main_form().windowTitle(), QStringLiteral("Lumivex--2012企业版"));
    // The interface switches to Chinese while Qt's own buttons stay English.
    EXPECT_EQ(message_box_cancel(), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace lumivex
