// Saving when the disk lets the program down, for each window that saves: the
// waveform file (File/Save), the test file (tester) and the settings (Exit).
// A write that fails half-way is injected behind the file writer, since the
// tests may run as root where permission bits stop nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/capture/level_line.h"
#include "core/formats/waveform_file.h"
#include "core/tester/test_file.h"
#include "core/tester/tester_texts.h"
#include "core/text/text_file.h"
#include "tests/gui_support.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

enum class Fault { HalfWay, FolderGone, ParentIsFile };

const char* fault_name(Fault fault) {
    switch (fault) {
        case Fault::HalfWay:
            return "a write failing half-way";
        case Fault::FolderGone:
            return "the folder removed after the dialog answered";
        case Fault::ParentIsFile:
            return "a regular file where the folder should be";
    }
    return "";
}

constexpr Fault kFaults[] = {Fault::HalfWay, Fault::FolderGone, Fault::ParentIsFile};

const QByteArray kOldFile("the file as it was\r\n");

class SaveFaults : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();  // English
        ASSERT_TRUE(files.isValid());
    }

    QString path(const QString& name) const { return QDir(files.path()).filePath(name); }
    static void write(const QString& file, const QByteArray& content) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    // Every file below the scratch folder with its content.
    std::map<QString, QByteArray> tree() const {
        std::map<QString, QByteArray> entries;
        QDir dir(files.path());
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                for (const QFileInfo& inner :
                     QDir(info.filePath()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
                    entries[info.fileName() + QLatin1Char('/') + inner.fileName()] =
                        read(inner.filePath());
                }
                entries[info.fileName() + QLatin1Char('/')] = {};
            } else {
                entries[info.fileName()] = read(info.filePath());
            }
        }
        return entries;
    }

    // Prepares the file system for `fault` and queues the save dialog's
    // answer. The old file lies where the user saves; for a vanishing folder
    // the folder (old file and all) goes while the dialog answers.
    void answer_save_dialog(Fault fault) {
        QDir(files.path()).mkdir(QStringLiteral("out"));
        const QString target = path(QStringLiteral("out/saved.txt"));
        switch (fault) {
            case Fault::HalfWay:
                write(target, kOldFile);
                FileDialog::answer_next(target);
                break;
            case Fault::FolderGone:
                write(target, kOldFile);
                FileDialog::answer_next(
                    [this, target](const FileDialog&) -> std::optional<QString> {
                        EXPECT_TRUE(QDir(path(QStringLiteral("out"))).removeRecursively());
                        return target;
                    });
                break;
            case Fault::ParentIsFile:
                write(path(QStringLiteral("plain")), kOldFile);
                FileDialog::answer_next(path(QStringLiteral("plain/saved.txt")));
                break;
        }
    }
    // The injected fault, for the half-way case only.
    std::unique_ptr<ScopedWriteFault> inject(Fault fault) {
        if (fault != Fault::HalfWay)
            return nullptr;
        return std::make_unique<ScopedWriteFault>();
    }
    // The fault really struck where it was meant to: half of the bytes had
    // reached the temporary file.
    static void expect_struck(const ScopedWriteFault* fault) {
        if (fault == nullptr)
            return;
        EXPECT_EQ(fault->failures(), 1);
        EXPECT_GT(fault->bytes_before_last_failure(), 0u);
    }

    QTemporaryDir files;
};

// --- the waveform file

using WaveformSaveFaults = SaveFaults;

TEST_F(WaveformSaveFaults, TheOldFileStaysTheErrorBoxSaysWhyAndTheChannelsStay) {
    // Two channels, one a long line, so the file spans several chunks.
    std::vector<double> longest;
    for (int i = 0; i < 270; ++i)  // the longest frame
        longest.push_back(1000.0 + i + 0.1 * (i % 10));
    capture(longest);
    trigger("N31");  // channel 3
    capture(std::vector<double>{2400, 600, 1200, 600});
    auto channels = [this] {
        std::vector<std::tuple<int, int, std::string>> state;
        for (const Channel& c : store().channels)
            state.emplace_back(c.channel_ready, c.pair_count, c.channel_text);
        return state;
    };
    const auto channels_before = channels();
    const QStringList memo_before = main_form().memo_lines();

    for (Fault fault : kFaults) {
        SCOPED_TRACE(fault_name(fault));
        messages.clear();
        answer_save_dialog(fault);
        const auto tree_before = fault == Fault::FolderGone ? decltype(tree()){} : tree();
        auto injected = inject(fault);
        trigger("N3");
        expect_struck(injected.get());
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_TRUE(
            messages.messages()[0].startsWith(QStringLiteral("Cannot save the wave file: ")))
            << to_std(messages.messages()[0]);
        if (fault == Fault::FolderGone) {
            EXPECT_FALSE(QDir(path(QStringLiteral("out"))).exists());
        } else {
            EXPECT_EQ(tree(), tree_before);  // old file whole, no temporary left
        }
        EXPECT_EQ(channels(), channels_before);
        EXPECT_EQ(main_form().memo_lines(), memo_before);
        QDir(path(QStringLiteral("out"))).removeRecursively();
        QFile::remove(path(QStringLiteral("plain")));
    }
    // With the disk well again the same save works.
    FileDialog::answer_next(path(QStringLiteral("saved.txt")));
    trigger("N3");
    EXPECT_EQ(read(path(QStringLiteral("saved.txt"))).toStdString(),
              join_lines_crlf(waveform_file_lines(store())));
}

// --- the test file

using TestFileSaveFaults = SaveFaults;

TEST_F(TestFileSaveFaults, TheOldFileStaysTheLabelSaysWhyAndTheTableStays) {
    trigger("MenuItem12");  // the tester
    TForm1& form = *program->Form1;
    // A table of several keys, opened from a file, so the file spans chunks.
    std::string keys;
    for (int k = 1; k <= 12; ++k) {
        std::vector<double> levels;
        for (int i = 0; i < 120; ++i)
            levels.push_back(500.0 + 10 * k + i);
        const std::string number = std::to_string(k);
        keys.append("P").append(number).append("_test Nkey ").append(number);
        keys.append(" W120 MAX72\r\n").append(level_line(levels)).append("\r\n");
    }
    keys += "end_test\r\n";
    write(path(QStringLiteral("keys.txt")), QByteArray::fromStdString(keys));
    FileDialog::answer_next(path(QStringLiteral("keys.txt")));
    form.Button1Click();
    ASSERT_EQ(controls(form).Label3->text(), qs(kTestFileImported.en));
    const std::string table_before = test_file_text(form.tester_state().table);
    ASSERT_EQ(table_before, keys);
    const TesterMode mode_before = store().tester_mode;

    for (Fault fault : kFaults) {
        SCOPED_TRACE(fault_name(fault));
        controls(form).Label3->clear();
        answer_save_dialog(fault);
        const auto tree_before = fault == Fault::FolderGone ? decltype(tree()){} : tree();
        auto injected = inject(fault);
        form.Button2Click();
        expect_struck(injected.get());
        EXPECT_TRUE(controls(form).Label3->text().startsWith(
            QStringLiteral("The test file was not saved: ")))
            << to_std(controls(form).Label3->text());
        if (fault == Fault::FolderGone) {
            EXPECT_FALSE(QDir(path(QStringLiteral("out"))).exists());
        } else {
            EXPECT_EQ(tree(), tree_before);
        }
        EXPECT_EQ(test_file_text(form.tester_state().table), table_before);
        EXPECT_EQ(store().tester_mode, mode_before);
        QDir(path(QStringLiteral("out"))).removeRecursively();
        QFile::remove(path(QStringLiteral("plain")));
    }
    FileDialog::answer_next(path(QStringLiteral("again.txt")));
    form.Button2Click();
    EXPECT_EQ(controls(form).Label3->text(), qs(kTestFileSaved.en));
    EXPECT_EQ(read(path(QStringLiteral("again.txt"))).toStdString(), keys);
}

// --- the settings, written at Exit

class SettingsSaveFaults : public SaveFaults {
  protected:
    // The settings live in a folder of their own below the scratch folder.
    void use_settings_folder() {
        QDir(files.path()).mkdir(QStringLiteral("cfg"));
        qputenv("LUMIVEX_SETTINGS", path(QStringLiteral("cfg/IR_SET.txt")).toUtf8());
        start_program();
        finish_startup();
        ASSERT_TRUE(QFile::exists(path(QStringLiteral("cfg/IR_SET.txt"))));
        messages.clear();
        // Settings of the user's that Exit writes.
        controls(*program->Form1).ComboBox1->setEditText(QStringLiteral("35%"));
        controls(*program->Form1).CheckBox1->setChecked(false);
        main_form().Edit1->setText(QStringLiteral("25"));
    }
    std::tuple<Language, QString, bool, QString> in_memory() {
        return {program->language.ui_english, controls(*program->Form1).ComboBox1->currentText(),
                controls(*program->Form1).CheckBox1->isChecked(), main_form().Edit1->text()};
    }
};

TEST_F(SettingsSaveFaults, AWriteFailingHalfWayKeepsTheOldFileAndSaysSo) {
    use_settings_folder();
    const QString file = path(QStringLiteral("cfg/IR_SET.txt"));
    const QByteArray old = read(file);
    const auto before = in_memory();
    {
        ScopedWriteFault fault;
        trigger("MenuItem4");  // Exit
        expect_struck(&fault);
    }
    EXPECT_EQ(exit_codes, std::vector<int>{0});
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.messages()[0].contains(QStringLiteral("cannot save")))
        << to_std(messages.messages()[0]);
    EXPECT_EQ(read(file), old);
    EXPECT_EQ(QDir(path(QStringLiteral("cfg"))).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(in_memory(), before);
    // The next write goes through.
    trigger("MenuItem4");
    EXPECT_NE(read(file), old);
    EXPECT_TRUE(read(file).contains("35%"));
}

TEST_F(SettingsSaveFaults, AFileInPlaceOfTheFolderIsLeftAloneAndReported) {
    use_settings_folder();
    const auto before = in_memory();
    ASSERT_TRUE(QDir(path(QStringLiteral("cfg"))).removeRecursively());
    write(path(QStringLiteral("cfg")), kOldFile);
    trigger("MenuItem4");
    EXPECT_EQ(exit_codes, std::vector<int>{0});
    EXPECT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(read(path(QStringLiteral("cfg"))), kOldFile);
    EXPECT_EQ(in_memory(), before);
}

// The settings are the program's own file: a folder that went away is made
// again and the settings are written, as on a first start.
TEST_F(SettingsSaveFaults, AVanishedFolderIsMadeAgain) {
    use_settings_folder();
    ASSERT_TRUE(QDir(path(QStringLiteral("cfg"))).removeRecursively());
    trigger("MenuItem4");
    EXPECT_TRUE(messages.messages().isEmpty()) << to_std(messages.messages().join(u'|'));
    EXPECT_TRUE(read(path(QStringLiteral("cfg/IR_SET.txt"))).contains("35%"));
}

}  // namespace
}  // namespace lumivex
