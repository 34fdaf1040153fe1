/*
 * Tests switching to a language added at run time and the handling of language files. A
 * pseudo-language wraps every indexed English text in brackets, except one key that must fall back
 * to English. The tests check every row of the language table through read_caption, and every item
 * of the English menu bar. They also cover the carried channel label, the settings file, refused
 * files at load and at start, and caption widths. Choosing built-in English or Chinese afterwards
 * must bring back the compiled texts.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <fstream>
#include <map>

#include "app/added_languages.h"
#include "core/languages/language_table.h"
#include "core/languages/text_index.h"
#include "tests/gui_support.h"
#include "tests/ui/languages/caption_reader.h"
#include "ui/languages/about_form.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

// A pseudo-language: every text the index lists, marked, except the one key
// left out to show the English fallback.
constexpr std::string_view kLeftOut = "tester.sound_check";

// Brackets mark a text as taken from the catalogue: "Open" becomes "[Open]", so any caption
// starting with '[' came from the added language.
std::string pseudo(std::string_view english) {
    return "[" + std::string(english) + "]";
}

// Holds every indexed key except kLeftOut, whose caption must then fall back to its English text.
TextCatalogue pseudo_language() {
    TextCatalogue catalogue;
    catalogue.name = "Pseudo";
    catalogue.code = "xx";
    for (const Wording& w : indexed_wordings()) {
        if (w.key != kLeftOut)
            catalogue.texts[std::string(w.key)] = pseudo(w.en);
    }
    return catalogue;
}

class AddedLanguageSwitch : public test::ProgramTest {
  protected:
    QString caption(const CaptionRow& row) { return test::read_caption(*program, row); }
    // Every caption of the table as `text` makes it from the row's Wording.
    template <class Text>
    void expect_all_captions(Text text) {
        for (const CaptionRow& row : language_rows())
            EXPECT_EQ(caption(row), qs(text(row.text))) << row.window << "." << row.control;
    }
    void expect_compiled(Language lang) {
        expect_all_captions([lang](const Wording& w) {
            return std::string(lang == Language::English ? w.en : w.zh);
        });
    }
    void expect_pseudo() {
        expect_all_captions(
            [](const Wording& w) { return w.key == kLeftOut ? std::string(w.en) : pseudo(w.en); });
    }
    // The caption of an item of our own on the English bar (the same object
    // name is on both bars).
    QString english_item(const char* name) {
        QAction* action = main_form().MainMenu2->findChild<QAction*>(QLatin1String(name));
        return action != nullptr ? action->text() : QStringLiteral("<none>");
    }
    AddedLanguages& added() { return main_form().added_languages(); }
    // Creates the languages folder under the scratch folder first. Binary mode writes the text
    // byte for byte, without newline translation.
    QString write_file(const QString& name, const std::string& text) {
        QDir().mkpath(scratch.filePath(QStringLiteral("languages")));
        const QString path = scratch.filePath(QStringLiteral("languages/") + name);
        std::ofstream(to_path(path), std::ios::binary) << text;
        return path;
    }
    // Counts the entries of the added-languages submenu on the English bar, or 0 when there is no
    // submenu.
    int added_items() const {
        QMenu* menu =
            program->mainForm->MainMenu2->findChild<QMenu*>(QStringLiteral("AddedLanguagesMenu"));
        return menu != nullptr ? static_cast<int>(menu->actions().size()) : 0;
    }
};

TEST_F(AddedLanguageSwitch, WithoutLanguageFilesThereIsNoMenuOfThem) {
    finish_startup();
    EXPECT_EQ(added().count(), 0u);
    EXPECT_EQ(main_form().MainMenu1->findChild<QMenu*>(QStringLiteral("AddedLanguagesMenu")),
              nullptr);
}

TEST_F(AddedLanguageSwitch, EveryCaptionTakesTheAddedTextAndTheFixedItemsBringTheCompiledBack) {
    finish_startup();
    // AddedLanguage1 is the first added catalogue. Choosing it puts the English bar up and keeps
    // English as the UI base, while the Chinese bar keeps its own texts.
    added().add(pseudo_language());
    trigger("AddedLanguage1");
    expect_pseudo();
    EXPECT_EQ(main_form().active_menu(), main_form().MainMenu2);
    EXPECT_EQ(program->language.ui_english, Language::English);
    // The English bar, fixed items and menus of our own alike.
    EXPECT_EQ(main_form().menu_item("MenuItem2")->text(), qs(pseudo("Open")));
    EXPECT_EQ(main_form().menu_item("MenuItem1")->text(), qs(pseudo("File ")));
    EXPECT_EQ(english_item("AnalysisCompare"), qs(pseudo("Compare...")));
    // The Chinese bar is not touched.
    EXPECT_EQ(main_form().menu_item("N2")->text(), QStringLiteral("打开"));

    // Chinese and then English bring the compiled texts back. MenuItem23 does the same when left
    // from the added language.
    trigger("MenuItem22");
    expect_compiled(Language::Chinese);
    trigger("English1");
    expect_compiled(Language::English);
    EXPECT_EQ(main_form().menu_item("MenuItem2")->text(), QStringLiteral("Open"));
    EXPECT_EQ(english_item("AnalysisCompare"), QStringLiteral("Compare..."));

    trigger("AddedLanguage1");
    trigger("MenuItem23");  // English of the English bar
    expect_compiled(Language::English);
    EXPECT_EQ(main_form().menu_item("MenuItem1")->text(), QStringLiteral("File "));
}

// Every caption of the English bar has a text key: submenus ("Export as")
// and the format items ("Pronto hex...") included. Only the language files'
// own names stay as they are.
TEST_F(AddedLanguageSwitch, EveryItemOfTheEnglishBarTakesTheAddedText) {
    finish_startup();
    added().add(pseudo_language());
    trigger("AddedLanguage1");
    QMenu* languages =
        main_form().MainMenu2->findChild<QMenu*>(QStringLiteral("AddedLanguagesMenu"));
    ASSERT_NE(languages, nullptr);
    int checked = 0;
    // Checks every action on the English bar except separators, empty items and the language
    // entries themselves. More than 60 must be checked, so a nearly empty loop cannot pass.
    for (QAction* action : main_form().MainMenu2->findChildren<QAction*>()) {
        if (action->isSeparator() || action->text().isEmpty() ||
            languages->actions().contains(action))
            continue;
        ++checked;
        EXPECT_TRUE(action->text().startsWith(QLatin1Char('[')))
            << to_std(action->objectName()) << ": " << to_std(action->text());
    }
    EXPECT_GT(checked, 60);
    EXPECT_EQ(english_item("SignalExportMenu"), qs(pseudo("Export as")));
    // The format item is the bracketed name with "..." added after it, so the ellipsis is not part
    // of the translated text.
    EXPECT_EQ(english_item("SignalExport_pronto"), qs(pseudo("Pronto hex") + "..."));
    EXPECT_EQ(english_item("SignalExportKeyTableMenu"), qs(pseudo("Export key table as")));

    trigger("English1");
    EXPECT_EQ(english_item("SignalExportMenu"), QStringLiteral("Export as"));
    EXPECT_EQ(english_item("SignalExportKeyTable_lircd"),
              QStringLiteral("LIRC remote (lircd.conf)..."));
}

TEST_F(AddedLanguageSwitch, TheChannelLabelIsCarriedThroughTheAddedLanguage) {
    finish_startup();
    added().add(pseudo_language());
    // Text set directly on the label is translated again on each switch: bracketed, then Chinese,
    // then bracketed again, then back to the English it began as.
    main_form().Label16->setText(QStringLiteral("select channel 3"));
    trigger("AddedLanguage1");
    EXPECT_EQ(main_form().Label16->text(), qs(pseudo("select channel 3")));
    trigger("MenuItem22");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("显示通道 3"));
    trigger("AddedLanguage1");
    EXPECT_EQ(main_form().Label16->text(), qs(pseudo("select channel 3")));
    trigger("English1");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("select channel 3"));
}

// Saving under the added language writes the same file as saving in English.
TEST_F(AddedLanguageSwitch, TheSettingsFileKeepsEnglishForAnAddedLanguage) {
    finish_startup();
    trigger("English1");
    main_form().save_IR_set();
    const std::string english = settings_text();
    added().add(pseudo_language());
    trigger("AddedLanguage1");
    main_form().save_IR_set();
    EXPECT_EQ(settings_text(), english);
}

TEST_F(AddedLanguageSwitch, AMalformedFileIsRefusedWithItsLineAndTheListStaysAsItWas) {
    finish_startup();
    added().add(pseudo_language());
    const QString bad = write_file(QStringLiteral("bad.json"),
                                   "{\n  \"language\": \"Broken\",\n  \"texts\": {\n    \"a.b\": "
                                   "\"1\",\n  }\n}\n");
    const auto result = added().add_file(to_path(bad));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().line, 5);
    EXPECT_EQ(added().count(), 1u);
    EXPECT_EQ(added_items(), 1);
    EXPECT_EQ(added().catalogue(0).name, "Pseudo");
}

TEST_F(AddedLanguageSwitch, StartUpReadsTheLanguageFolderAndReportsTheFilesItRefuses) {
    write_file(QStringLiteral("a_good.json"), catalogue_template("Pseudo", "xx"));
    write_file(QStringLiteral("b_bad.json"), "{\n  \"language\": 3\n}\n");
    write_file(QStringLiteral("notes.txt"), "not a language file");
    start_program();
    finish_startup();
    ASSERT_EQ(added().count(), 1u);
    EXPECT_EQ(added().catalogue(0).name, "Pseudo");
    EXPECT_EQ(added_items(), 1);
    ASSERT_EQ(added().refused().size(), 1u);
    EXPECT_NE(added().refused()[0].find("b_bad.json: Language file line 2"), std::string::npos)
        << added().refused()[0];
}

// A translator whose file is refused learns it in the window, once, in the
// interface language, not only on standard error.
TEST_F(AddedLanguageSwitch, ARefusedLanguageFileIsToldInTheWindowOnceAtStart) {
    finish_startup();
    // Saves a settings file in each built-in language. The program restarts with each one, then
    // switches to the other language.
    std::map<Language, std::string> settings;  // a settings file of each language
    trigger("MenuItem22");
    main_form().save_IR_set();
    settings[Language::Chinese] = settings_text();
    trigger("English1");
    main_form().save_IR_set();
    settings[Language::English] = settings_text();
    write_file(QStringLiteral("b_bad.json"), "{\n  \"language\": 3\n}\n");
    for (const Language lang : {Language::Chinese, Language::English}) {
        messages.clear();
        restart_with_settings(settings[lang]);
        finish_startup();
        trigger(lang == Language::English ? "MenuItem22" : "English1");
        QStringList told;
        for (const QString& message : messages.messages()) {
            if (message.contains(QStringLiteral("b_bad.json")))
                told << message;
        }
        // The refusal must be told once, in the language the program started in. Switching
        // language afterwards must not repeat it.
        ASSERT_EQ(told.size(), 1) << to_std(messages.messages().join(QLatin1Char('\n')));
        EXPECT_TRUE(told[0].startsWith(qs(kLanguageFilesRefused.in(lang)))) << to_std(told[0]);
        EXPECT_TRUE(told[0].contains(
            qs(describe(CatalogueError{CatalogueError::Code::NoName, 2, {}, {}}, lang))))
            << to_std(told[0]);
    }
}

TEST_F(AddedLanguageSwitch, TheShippedGermanFileNamesTheMenusOfTheEnglishBar) {
    // The shipped German file must name the English bar's items and the tester's window title.
    ASSERT_TRUE(added().add_file(std::filesystem::path(LUMIVEX_SOURCE_DIR) / "core" / "languages" /
                                 "files" / "de.json"));
    finish_startup();
    trigger("AddedLanguage1");
    EXPECT_EQ(main_form().menu_item("MenuItem2")->text(), QStringLiteral("Öffnen"));
    EXPECT_EQ(program->Form1->windowTitle(), QStringLiteral("Infrarot-Fernbedienungstester--2012"));
}

// A heading or caption is as wide as its text in the language shown (the
// English "The remote data storage:" was cut to "The remote data"); a caption
// before an edit box never runs under it. The mode title and the status line
// keep their places and sizes.
TEST_F(AddedLanguageSwitch, CaptionsAreAsWideAsTheirTextInEveryLanguage) {
    // In English, German and Chinese, each caption's box must hold its text's advance. The caption
    // must end before the next control's x, or within its parent, and its font may not drop below
    // 8 pixels.
    ASSERT_TRUE(added().add_file(std::filesystem::path(LUMIVEX_SOURCE_DIR) / "core" / "languages" /
                                 "files" / "de.json"));
    finish_startup();
    TForm1& tester = *program->Form1;
    struct Caption {
        QLabel* label;
        QWidget* next;  // the edit box after it, if any
    };
    const std::vector<Caption> captions = {{controls(tester).Label5, nullptr},
                                           {controls(tester).Label111, controls(tester).Edit2},
                                           {controls(tester).Label1, controls(tester).ComboBox1},
                                           {controls(tester).Label2, controls(tester).Edit1},
                                           {main_form().Label3, nullptr}};
    for (const char* item : {"English1", "AddedLanguage1", "MenuItem22"}) {
        trigger(item);
        for (const Caption& c : captions) {
            const std::string what = std::string(item) + " " + to_std(c.label->objectName()) +
                                     ": " + to_std(c.label->text());
            const int advance = QFontMetrics(c.label->font()).horizontalAdvance(c.label->text());
            EXPECT_GE(c.label->contentsRect().width(), advance) << what;
            const int end = c.next != nullptr ? c.next->x() : c.label->parentWidget()->width();
            EXPECT_LE(c.label->x() + advance, end) << what;
            EXPECT_GE(QFontInfo(c.label->font()).pixelSize(), 8) << what;
        }
    }
    trigger("English1");
    EXPECT_EQ(controls(tester).Label5->text(), QStringLiteral("The remote data storage:"));
    // Back in English, the mode title and the status line keep their exact geometry.
    EXPECT_EQ(controls(tester).Label7->geometry(), QRect(325, 616, 324, 25));
    EXPECT_EQ(controls(tester).Label3->geometry(), QRect(327, 640, 634, 16));
}

}  // namespace
}  // namespace lumivex
