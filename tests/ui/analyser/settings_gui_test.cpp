/*
 * Checks how the program reads, repairs and writes its settings file: four CRLF lines holding the
 * language, the pass range, the sound switch and a number shown in Edit1. Each test restarts the
 * program with a given file or none, applies it with finish_startup, and reads the language menu,
 * ComboBox1, CheckBox1 and Edit1. Exit and closing the main form write the file back, and the
 * result is compared byte for byte. A damaged, unwritable or pipe-backed path must give a message
 * instead of stopping the program.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif
#include "ui/tester/tester_form.h"

#include "tests/gui_support.h"

namespace lumivex {
namespace {

using Settings = test::ProgramTest;

// This is the file written when none exists, when the first line is damaged, or when an empty pass
// range is saved; LANGUAGE=1 is English.
constexpr const char* kDefaults = "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n";

// The defaults are already on disk right after restart, before finish_startup applies them.
TEST_F(Settings, FirstStartWithoutAFileComesUpEnglishAndWritesTheDefaults) {
    restart_with_settings(std::nullopt);
    EXPECT_EQ(settings_text(), kDefaults);
    finish_startup();
    EXPECT_EQ(program->language.ui_english, Language::English);
    EXPECT_EQ(main_form().active_menu(), main_form().MainMenu2);
    EXPECT_EQ(controls(*program->Form1).ComboBox1->currentText(), QStringLiteral("20%"));
    EXPECT_TRUE(controls(*program->Form1).CheckBox1->isChecked());
    EXPECT_EQ(main_form().Edit1->text(), QStringLiteral("20"));
}

// One start-up file and what it should yield; ui_english is the number written in the file,
// compared through file_value rather than as the Language enum.
struct StartCase {
    const char* what;
    const char* file;
    int ui_english;
    const char* pass_range;
    bool sound;
    const char* coefficient;
};

TEST_F(Settings, FilesAreAppliedAtTheStartUpTick) {
    const StartCase cases[] = {
        {"Chinese in small letters", " language=0 \r\nPASS_RANGE=35%\r\nSOUND=OFF\r\n17\r\n", 0,
         "35%", false, "17"},
        {"another key", "LANGUAGE=1\r\nX=7%\r\nSOUND=ON\r\n20\r\n", 1, "7%", true, "20"},
        {"no percent sign", "LANGUAGE=1\r\nPASS_RANGE=35\r\nSOUND=OFF\r\n20\r\n", 1, "", false,
         "20"},
        {"only the language", "LANGUAGE=0", 0, "", true, "20"},
        {"lines 2 and 3 swapped", "LANGUAGE=1\r\nSOUND=OFF\r\nPASS_RANGE=20%\r\n9\r\n", 1, "", true,
         "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart_with_settings(c.file);
        finish_startup();
        EXPECT_EQ(file_value(program->language.ui_english), c.ui_english);
        EXPECT_EQ(main_form().active_menu(),
                  c.ui_english == 1 ? main_form().MainMenu2 : main_form().MainMenu1);
        EXPECT_EQ(controls(*program->Form1).ComboBox1->currentText(),
                  QString::fromUtf8(c.pass_range));
        EXPECT_EQ(controls(*program->Form1).CheckBox1->isChecked(), c.sound);
        EXPECT_EQ(main_form().Edit1->text(), QString::fromUtf8(c.coefficient));
    }
}

TEST_F(Settings, AnEmptyPassRangeIsSavedAsTwentyPercent) {
    restart_with_settings("LANGUAGE=1\r\nPASS_RANGE=35\r\nSOUND=ON\r\n20\r\n");
    finish_startup();
    main_form().close();
    EXPECT_EQ(settings_text(), kDefaults);
    EXPECT_EQ(controls(*program->Form1).ComboBox1->currentText(), QStringLiteral("20%"));
}

// LANGUAGE=7 is out of range, so the whole file is reset, including its valid later lines.
TEST_F(Settings, ADamagedFirstLineReplacesTheFileWithTheDefaults) {
    const std::string damaged = "LANGUAGE=7\r\nPASS_RANGE=35%\r\nSOUND=OFF\r\n33\r\n";
    restart_with_settings(damaged);
    EXPECT_EQ(settings_text(), kDefaults);
    // The damaged file is kept beside it, and the user is told so.
    QFile kept(settings_file + QStringLiteral(".bad"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), damaged);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.messages()[0].contains(QStringLiteral("IR_SET.txt.bad")));
    finish_startup();
    EXPECT_EQ(controls(*program->Form1).ComboBox1->currentText(), QStringLiteral("20%"));
    EXPECT_TRUE(controls(*program->Form1).CheckBox1->isChecked());
    EXPECT_EQ(main_form().Edit1->text(), QStringLiteral("20"));
}

// settingsWritten fires once per Exit and once per close; the language chosen in between is saved
// as 0.
TEST_F(Settings, ExitAndCloseEachWriteTheCurrentSettingsOnce) {
    finish_startup();
    controls(*program->Form1).ComboBox1->setEditText(QStringLiteral("15%"));
    controls(*program->Form1).CheckBox1->setChecked(false);
    main_form().Edit1->setText(QStringLiteral("25"));
    QSignalSpy written(&main_form(), &TmainForm::settingsWritten);
    trigger("MenuItem4");
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(settings_text(), "LANGUAGE=1\r\nPASS_RANGE=15%\r\nSOUND=OFF\r\n25\r\n");

    trigger("MenuItem22");  // Chinese
    written.clear();
    main_form().close();
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(settings_text(), "LANGUAGE=0\r\nPASS_RANGE=15%\r\nSOUND=OFF\r\n25\r\n");
}

TEST_F(Settings, TheChosenLanguageSurvivesARestart) {
    // The second pass relies on the first: Chinese, chosen and saved before the restart, must
    // still be in effect.
    for (const char* item : {"MenuItem22", "English1"}) {
        SCOPED_TRACE(item);
        finish_startup();
        if (std::string(item) == "English1") {
            ASSERT_EQ(program->language.ui_english, Language::Chinese);
        }
        trigger(item);
        const Language chosen = program->language.ui_english;
        main_form().close();
        start_program();
        finish_startup();
        EXPECT_EQ(program->language.ui_english, chosen);
        EXPECT_EQ(main_form().active_menu(),
                  chosen == Language::English ? main_form().MainMenu2 : main_form().MainMenu1);
    }
}

// Start-up cannot write the defaults and reports this once; Exit still returns 0 and reports a
// second failure.
TEST_F(Settings, AFileThatCannotBeWrittenGivesAMessageAndTheProgramGoesOn) {
    // The settings path lies below a regular file: nothing can be written.
    QFile blocker(scratch.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("LUMIVEX_SETTINGS", scratch.filePath(QStringLiteral("blocker/IR_SET.txt")).toUtf8());
    start_program();
    EXPECT_EQ(messages.messages().size(), 1);
    finish_startup();
    EXPECT_EQ(program->language.ui_english, Language::English);
    EXPECT_EQ(controls(*program->Form1).ComboBox1->currentText(), QStringLiteral("20%"));
    trigger("MenuItem4");
    EXPECT_EQ(exit_codes, std::vector<int>{0});
    EXPECT_EQ(messages.messages().size(), 2);
}

// Named pipes in the file system are a POSIX thing.
#if !defined(_WIN32)
TEST_F(Settings, ANamedPipeAtTheSettingsPathNeitherBlocksStartUpNorIsReplaced) {
    // The running program is dropped before the file is swapped for a pipe, so the restart meets
    // the pipe at start-up and gives the single message. Checking with lstat after Exit shows the
    // pipe was not replaced by a regular file.
    program.reset();
    QFile::remove(settings_file);
    ASSERT_EQ(::mkfifo(settings_file.toLocal8Bit().constData(), 0600), 0);
    start_program();  // would wait forever if the pipe were opened for reading
    ASSERT_EQ(messages.messages().size(), 1);
    finish_startup();
    EXPECT_EQ(program->language.ui_english, Language::English);
    trigger("MenuItem4");
    EXPECT_EQ(exit_codes, std::vector<int>{0});
    struct stat info {};
    ASSERT_EQ(::lstat(settings_file.toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}
#endif

}  // namespace
}  // namespace lumivex
