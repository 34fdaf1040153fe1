// File/Save and File/Open of the main window, through the real dialogs'
// scripted answers.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

#include "core/formats/waveform_file.h"
#include "tests/gui_support.h"
#include "ui/exchange/signal_exchange.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

// Each test gets its own temporary directory for the files it writes; SetUp stops the test if the
// directory could not be made.
class WaveFileCommands : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();
        ASSERT_TRUE(scratch.isValid());
    }
    QString path(const QString& name) const { return QDir(scratch.path()).filePath(name); }
    // ASSERT_TRUE in a void helper only returns from the helper, so the test goes on even if the
    // file could not be written.
    void write(const QString& name, const QByteArray& content) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void open(const QString& name) {
        // The queued answer is used by the next file dialog, so N2 opens that path without any
        // user input.
        FileDialog::answer_next(path(name));
        trigger("N2");
    }

    // Everything opening must not lose.
    struct Snapshot {
        // Per channel: ready flag, pair_count, channel_text and the first eight wave_levels.
        std::vector<std::tuple<int, int, std::string, std::vector<double>>> channels;
        QStringList memo;
        QImage picture;
        // The defaulted comparison compares all three members; the QImage member compares pixel by
        // pixel.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        Snapshot s;
        for (int ch = 1; ch <= 4; ++ch) {
            const Channel& c = store().channel(ch);
            // Reading begin() + 8 requires every channel's wave_levels to hold at least eight
            // values.
            s.channels.emplace_back(
                c.channel_ready, c.pair_count, c.channel_text,
                std::vector<double>(c.wave_levels.begin(), c.wave_levels.begin() + 8));
        }
        s.memo = main_form().memo_lines();
        s.picture = main_form().Image1->canvas();
        return s;
    }

    QTemporaryDir scratch;
};

TEST_F(WaveFileCommands, SaveThenOpenRestoresTheChannelsAndRedraws) {
    capture(std::vector<double>{9000, 4500, 560, 1690, 560, 560});
    trigger("N31");
    capture(std::vector<double>{2400, 600, 1200, 600});
    const Snapshot captured = snapshot();

    // A name typed without extension gets ".txt".
    FileDialog::answer_next([this](const FileDialog& dialog) -> std::optional<QString> {
        // The callback checks the dialog's name, suggested file name and filter before it answers.
        EXPECT_EQ(dialog.objectName(), QStringLiteral("SaveDialog1"));
        EXPECT_EQ(dialog.FileName, QStringLiteral("波形"));
        EXPECT_EQ(dialog.Filter,
                  QStringLiteral("文本文件(.txt)|*.txt|Word文档|*.doc|所有文件|*.*"));
        // The answer has no extension, and the test expects "wave.txt" to be written.
        return path(QStringLiteral("wave"));
    });
    trigger("MenuItem3");
    QFile saved(path(QStringLiteral("wave.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Only ready channels are saved, each as a "save_N" line followed by its level line, every
    // line ending in CRLF and the whole closed by "end_save". Channels 2 and 4 are absent.
    EXPECT_EQ(saved.readAll(), QByteArray("save_1\r\n1H_9000 2L_4500 3H_560 4L_1690 5H_560 6L_560 "
                                          "\r\nsave_3\r\n1H_2400 2L_600 3H_1200 4L_600 \r\n"
                                          "end_save\r\n"));
    // The dialog keeps the full name, including the extension that was added.
    EXPECT_EQ(main_form().SaveDialog1->FileName, path(QStringLiteral("wave.txt")));

    trigger("N16");
    // N41 makes channel 4 current, so the open can be shown to leave the current channel
    // unchanged.
    trigger("N41");
    FileDialog::answer_next([this](const FileDialog& dialog) -> std::optional<QString> {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("OpenDialog1"));
        EXPECT_EQ(dialog.Filter, QStringLiteral("文本文件(*.txt)|*.txt"));
        return path(QStringLiteral("wave.txt"));
    });
    trigger("N2");
    Snapshot opened = snapshot();
    EXPECT_EQ(opened.channels, captured.channels);
    EXPECT_EQ(opened.picture, captured.picture);
    EXPECT_EQ(opened.memo.value(0), QStringLiteral("1H_2400 2L_600 3H_1200 4L_600 "));
    EXPECT_EQ(opened.memo.size(), 7);
    EXPECT_EQ(opened.memo.value(2), QStringLiteral("channel 1:(Lead code)+ 10"));
    EXPECT_EQ(store().current_channel, 4);  // opening leaves it
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("select channel 4"));
}

TEST_F(WaveFileCommands, CancelledDialogsDoNothing) {
    capture(std::vector<double>{9000, 4500});
    const Snapshot before = snapshot();
    // A nullopt answer cancels the dialog; neither the save (N3) nor the open (N2) may change
    // anything or create a file.
    FileDialog::answer_next(std::nullopt);
    trigger("N3");
    FileDialog::answer_next(std::nullopt);
    trigger("N2");
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(QDir(scratch.path()).isEmpty());
}

TEST_F(WaveFileCommands, AFileThatCannotBeUsedLeavesEverythingAsItWas) {
    capture(std::vector<double>{9000, 4500, 560, 1690});
    trigger("N21");
    capture(std::vector<double>{2400, 600});
    const Snapshot before = snapshot();

    // A file that is no waveform file says so in the channel label; one that
    // cannot be read or holds a bad duration gets the whole reason in the
    // error box, the channel label left as it was.
    struct Case {
        // Doubles as the file name in the scratch directory and as the trace label.
        const char* name;
        QByteArray content;  // empty: no such file
        const char* label_starts;
        const char* message_starts;  // nullptr: no message
    };
    const Case cases[] = {
        {"only_end.txt", "end_save\r\n", "Wave data is error!", nullptr},
        {"bad_first_tag.txt", "Save_1\r\n1H_1 2L_1 \r\nend_save\r\n", "Wave data is error!",
         nullptr},
        {"bad_value.txt",
         "save_1\r\n1H_9000 2L_4500 \r\nsave_2\r\n1H_9000 2L_45x0 \r\nend_save\r\n",
         "select channel 2",
         "Wave data is error! Block 2 (save_2), item 2: \"2L_45x0\" is not a number"},
        {"missing.txt", {}, "select channel 2", "Cannot open the wave file: cannot open "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared and the label is reset for each case, so each case is judged on its
        // own.
        messages.clear();
        main_form().Label16->setText(QStringLiteral("select channel 2"));
        // A case with no content writes no file, so opening it fails as missing.
        if (!c.content.isEmpty())
            write(QString::fromLatin1(c.name), c.content);
        open(QString::fromLatin1(c.name));
        EXPECT_TRUE(main_form().Label16->text().startsWith(QString::fromUtf8(c.label_starts)))
            << to_std(main_form().Label16->text());
        if (c.message_starts == nullptr) {
            EXPECT_TRUE(messages.messages().isEmpty());
        } else {
            ASSERT_EQ(messages.messages().size(), 1);
            EXPECT_TRUE(messages.messages()[0].startsWith(QString::fromUtf8(c.message_starts)))
                << to_std(messages.messages()[0]);
        }
        // Every case, including those that rewrite the label, leaves channels, memo and picture
        // exactly as before.
        EXPECT_TRUE(snapshot() == before);
    }
    // The reason in the interface language.
    program->language.ui_english = Language::Chinese;
    messages.clear();
    open(QStringLiteral("missing.txt"));
    ASSERT_EQ(messages.messages().size(), 1);
    // The reason ends with the system's own text for a missing file, in the interface language.
    EXPECT_TRUE(messages.messages()[0].endsWith(QStringLiteral("没有那个文件或目录")))
        << to_std(messages.messages()[0]);
    program->language.ui_english = Language::Chinese;
    // With only end_save, the file is no waveform file, and the label shows the error in the
    // interface language.
    open(QStringLiteral("only_end.txt"));
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("波形数据格式不正常"));
}

#ifndef _WIN32
// A named pipe chosen in a file dialog is refused before it is opened: opening
// one waits for a writer, and the window would freeze until one came. Should
// a window open it anyway, a writer comes after two seconds so that the test
// ends (and fails on the message).
// Opens the pipe for writing (and closes it) after two seconds unless the
// test is over before: a reader waiting on it then sees the end of the file.
class WriterLater {
  public:
    explicit WriterLater(const QString& pipe)
        : thread_([this, path = pipe.toLocal8Bit()] {
              // Polls done_ every 20 ms, so the destructor never waits more than about 20 ms for
              // the thread to finish.
              for (int waited = 0; waited < 2000 && !done_; waited += 20)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              // With O_NONBLOCK, opening a FIFO for writing fails at once (POSIX gives ENXIO) when
              // no reader is waiting, so the thread never blocks. If a reader is blocked, the open
              // succeeds, and the close gives that reader the end of the file.
              const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          }) {}
    // The flag is set before the join, so a test that ends early does not wait out the two
    // seconds.
    ~WriterLater() {
        done_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST_F(WaveFileCommands, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    const QString pipe = path(QStringLiteral("pipe.txt"));
    // mkfifo makes a named pipe under a .txt name, so only its file type can give it away.
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // Built after the pipe exists and destroyed at the end of the test, so the helper thread
    // always ends with the test.
    const WriterLater writer(pipe);
    const QString reason = QStringLiteral("not a regular file (a named pipe or a device)");

    // Three different ways of opening a file each meet the pipe: File/Open, SignalImport, and the
    // tester form's open_test_file_at.
    messages.clear();
    open(QStringLiteral("pipe.txt"));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.messages()[0].endsWith(reason)) << to_std(messages.messages()[0]);

    FileDialog::answer_next(pipe);
    trigger("SignalImport");
    EXPECT_TRUE(main_form().Label16->text().contains(reason))
        << to_std(main_form().Label16->text());

    trigger("N9");
    program->Form1->open_test_file_at(pipe);
    EXPECT_TRUE(controls(*program->Form1).Label3->text().contains(reason))
        << to_std(controls(*program->Form1).Label3->text());
}
#endif

TEST_F(WaveFileCommands, AOneLineFileOfMegabytesLoadsItsLevelsAndTheMemoShowsItsStart) {
    QByteArray line;
    // One line past 2 MiB of alternating "NH_560" and "NL_1690" items.
    for (int level = 1; line.size() < 2 * 1024 * 1024; ++level)
        line += QByteArray::number(level) + (level % 2 == 1 ? "H_560 " : "L_1690 ");
    write(QStringLiteral("one_line.txt"), "save_1\r\n" + line + "\r\nend_save\r\n");
    open(QStringLiteral("one_line.txt"));
    EXPECT_TRUE(messages.messages().isEmpty());
    // Only 151 pairs are kept from that line.
    EXPECT_EQ(store().channel(1).pair_count, 151);
    const QString shown = main_form().memo_lines().value(0);
    // The shown line is cut to kMemoLineShown characters, followed by " …" (a blank and an
    // ellipsis, two characters).
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(kMemoLineShown) + 2);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("1H_560 2L_1690 3H_560 ")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" …")));
}

TEST_F(WaveFileCommands, ARejectedLaterTagKeepsTheGoodBlocksAndSaysSo) {
    // Channels 1 and 4 get captures first, so the test can show they are cleared by the open.
    capture(std::vector<double>{1000, 1000});
    trigger("N41");
    capture(std::vector<double>{1000, 1000});
    // The file holds a save_2 block but no end_save line.
    write(QStringLiteral("partial.txt"), "save_2\r\n1H_9000 2L_4500 3H_560 4L_1690 \r\n");
    open(QStringLiteral("partial.txt"));
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("Wave data is error!"));
    EXPECT_EQ(store().channel(1).channel_ready, 0);
    EXPECT_EQ(store().channel(4).channel_ready, 0);
    EXPECT_EQ(store().channel(2).channel_ready, 1);
    EXPECT_EQ(store().channel(2).pair_count, 3);
    EXPECT_EQ(main_form().memo_lines(),
              (QStringList{QString(), QString(), QStringLiteral("channel 2:(Lead code)+ 1"),
                           QStringLiteral("HEX data:          ")}));
    // Drawn in band 2, band 1 bare again.
    const QImage& picture = main_form().Image1->canvas();
    // In band 2, column 126 is the lead's edge (9000*0.014). Row 130 lies between that band's high
    // and low lines, rows 112 and 154.
    EXPECT_EQ(picture.pixelColor(126, 130), QColor(255, 0, 0));
    // Band 1 shows bare grid at column 14, because channel 1 is no longer ready.
    EXPECT_EQ(picture.pixelColor(14, 49), QColor(0, 0, 128));
}

TEST_F(WaveFileCommands, AFailedSaveIsReportedAndLeavesNoFile) {
    capture(std::vector<double>{9000, 4500});
    // The folder does not exist, so the file cannot be created.
    FileDialog::answer_next(path(QStringLiteral("no_folder/wave.txt")));
    trigger("N3");
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.messages()[0].startsWith(QStringLiteral("Cannot save the wave file: ")))
        << to_std(messages.messages()[0]);
    // A failed save must not leave a partial file in the directory.
    EXPECT_TRUE(QDir(scratch.path()).isEmpty());
}

TEST_F(WaveFileCommands, LongLinesAreCutAndALastValueWithoutBlankIsKept) {
    QByteArray line;
    // 320 items, more than the kept length of one channel.
    for (int i = 1; i <= 320; ++i)
        line += QByteArray::number(i) + (i % 2 == 1 ? "H_" : "L_") + "560 ";
    write(QStringLiteral("long.txt"),
          "save_1\r\n" + line + "\r\nsave_3\r\n1H_9000 2L_560\r\nend_save\r\n");
    open(QStringLiteral("long.txt"));
    EXPECT_EQ(store().channel(1).pair_count, 151);
    // 300 levels are drawn, while the label reports 301 kept.
    EXPECT_EQ(store().channel(1).drawn_level_count, 300);
    EXPECT_EQ(main_form().Label17->text(), QStringLiteral("300"));
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("Channel 1: only the first 301 levels were kept, the rest was cut."));
    // Channel 3's last item, "2L_560", has no blank after it and is still read.
    EXPECT_EQ(store().channel(3).wave_levels[1], 560.0);
    EXPECT_EQ(main_form().memo_lines().value(0), QStringLiteral("1H_9000 2L_560"));
}

}  // namespace
}  // namespace lumivex
