// Import, export, copy and drop of signals, and the tester's key-table
// exchange, through the Signal menu and scripted dialogs.
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "core/decoding/decoded_rows.h"
#include "core/formats/format_table.h"
#include "core/protocols/format_hooks.h"
#include "core/tester/channel_signals.h"
#include "core/words/signal_texts.h"
#include "tests/gui_support.h"
#include "tests/ir_signals.h"
#include "ui/exchange/signal_exchange.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

// Level sequences of two NEC keys. The tests below expect kPower to summarise as address 0x04
// command 0x08, and kVolume as the same address with command 0x02.
const std::vector<double> kPower = test::nec_like({0x04, 0xFB, 0x08, 0xF7});
const std::vector<double> kVolume = test::nec_like({0x04, 0xFB, 0x02, 0xFD});

// Runs the program in English with a temporary folder for files. It scripts the signal chooser,
// which records the names offered and answers with `choice`.
class SignalFiles : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();  // English
        ASSERT_TRUE(folder.isValid());
        // Replaces the dialog that lists a file's signals: `offered` keeps the names for checks,
        // and the returned indices say which to import; an empty `choice` stands for choosing
        // nothing.
        exchange().choose_signal = [this](const QStringList& names) {
            offered = names;
            return choice;
        };
    }
    SignalExchange& exchange() { return main_form().signal_exchange(); }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // Returns the path even if opening failed; the EXPECT only records the failure, so later reads
    // then report it.
    QString write(const QString& name, const std::string& content) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), static_cast<qint64>(content.size()));
        return path(name);
    }
    std::string read(const QString& name) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << to_std(name);
        return file.readAll().toStdString();
    }
    // The dialog answer must be queued before the menu action runs, because the action itself asks
    // for the file.
    void import(const QString& file) {
        FileDialog::answer_next(file);
        trigger("SignalImport");
    }
    // Copies only the first level_count() entries of wave_levels, so levels left beyond the count
    // from an earlier signal never enter a comparison.
    std::vector<double> levels(int ch) {
        const Channel& c = store().channel(ch);
        return {c.wave_levels.begin(), c.wave_levels.begin() + c.level_count()};
    }
    // What the window shows of a capture.
    struct Shown {
        int ready, pair_count;
        std::string text;
        std::vector<double> levels;
        QStringList memo;
        QImage picture;
        bool operator==(const Shown&) const = default;
    };
    // A snapshot of everything a capture changes: state, pair count, text, levels, memo and the
    // drawn picture. Comparing two snapshots proves that a refused import left the window alone.
    Shown shown(int ch) {
        const Channel& c = store().channel(ch);
        return {c.channel_ready,          c.pair_count,
                c.channel_text,           levels(ch),
                main_form().memo_lines(), main_form().Image1->canvas()};
    }

    QTemporaryDir folder;
    QStringList offered;
    // Indices into the offered list, in the order the signals go into channels; {0} takes the
    // first one.
    std::vector<int> choice{0};
};

// Captures kPower on channel 2, then imports the same durations as mode2 text into the same
// channel. The whole display, including the picture, must match the real capture.
TEST_F(SignalFiles, AnImportedSignalIsShownAsTheSameCaptureWouldBe) {
    trigger("N21");
    capture(kPower);
    const Shown captured = shown(2);
    const std::vector<double> captured_levels = captured.levels;

    trigger("N16");
    trigger("N21");
    std::string mode2;
    // Even indices are high levels and odd ones low, so the text starts with "pulse" as the
    // capture starts high.
    for (std::size_t i = 0; i < captured_levels.size(); ++i)
        mode2 += (i % 2 == 0 ? "pulse " : "space ") + number_text(captured_levels[i]) + "\n";
    // mode2 text of the same durations, as another program would write it.
    import(write(QStringLiteral("power.txt"), mode2));
    EXPECT_EQ(shown(2), captured);
    // The import went only into the current channel; channel 1 stayed empty.
    EXPECT_EQ(store().channel(1).channel_ready, 0);
    EXPECT_EQ(main_form().memo_lines().front(), qs(level_line(captured_levels)));
}

// Five levels ending high get kClosingLowUs appended, making six. The memo shows that sixth level
// as 6L_100000.
TEST_F(SignalFiles, ABurstEndingHighIsClosedAndALongOneIsCutAndSaysSo) {
    import(write(QStringLiteral("code.txt"), "+9000 -4500 +560 -560 +560\n"));
    EXPECT_EQ(levels(1), (std::vector<double>{9000, 4500, 560, 560, 560, kClosingLowUs}));
    EXPECT_EQ(main_form().memo_lines().front(),
              QStringLiteral("1H_9000 2L_4500 3H_560 4L_560 5H_560 6L_100000 "));

    // 401 alternating levels exceed the channel's room. The name from the "# name:" line starts
    // the message, which gives the 401 read against the 300 kept.
    std::string long_burst = "# name: LONG\n";
    for (int i = 0; i < 401; ++i)
        long_burst += (i % 2 == 0 ? "+600 " : "-600 ");
    import(write(QStringLiteral("long.txt"), long_burst));
    EXPECT_EQ(store().channel(1).level_count(), kChannelLevelRoom);
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("LONG: 401 levels; the channel holds 300, the rest is cut"));
    // After switching to Chinese, the same import reports the cut in Chinese.
    trigger("MenuItem22");
    import(write(QStringLiteral("long.txt"), long_burst));
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("LONG: 401 个电平, 通道只能容纳 300 个, 其余已截去"));
}

TEST_F(SignalFiles, AFileOfManySignalsOffersTheListAndARefusedFileChangesNothing) {
    // A Flipper file with a parsed NEC signal and a raw one. choice {1} takes "Mute", whose five
    // raw durations end high and so gain the closing low.
    const std::string flipper =
        "Filetype: IR signals file\nVersion: 1\n#\nname: Power\ntype: parsed\nprotocol: NEC\n"
        "address: 04 00 00 00\ncommand: 08 00 00 00\n#\nname: Mute\ntype: raw\n"
        "frequency: 36000\nduty_cycle: 0.330000\ndata: 2400 600 1200 600 600\n";
    const QString file = write(QStringLiteral("tv.ir"), flipper);
    choice = {1};
    import(file);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Power"), QStringLiteral("Mute")}));
    EXPECT_EQ(levels(1), (std::vector<double>{2400, 600, 1200, 600, 600, kClosingLowUs}));

    // Nothing chosen, or a file no format reads: the channels stay as they are.
    const Shown before = shown(1);
    // Choosing nothing imports nothing.
    choice.clear();
    import(file);
    EXPECT_EQ(shown(1), before);
    import(write(QStringLiteral("bad.txt"), "pulse 9000\nspace 4500\npulse 0\n"));
    EXPECT_EQ(shown(1), before);
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("Cannot read bad.txt: line 3: \"0\" is not a duration: durations "
                             "are more than 0 and at most 2147483647 microseconds"));
    trigger("MenuItem22");
    import(path(QStringLiteral("bad.txt")));
    EXPECT_TRUE(main_form().Label16->text().startsWith(QStringLiteral("无法读取 bad.txt: 第 3 行")))
        << to_std(main_form().Label16->text());
}

// An XML remote file matches no format. The message names the XML kind and lists the formats that
// are read, mode2 among them.
TEST_F(SignalFiles, AnXmlFileIsRefusedNamingTheFormatsReadAndALongMessageShowsWhole) {
    // What lirc2xml writes: no format reads it, and the message says which do.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE irp>\n<remotes>\n"
        "<remote name=\"apple_A1156\">\n<code name=\"PLAY\">\n<ccf>0000 006C 0022 0002 "
        "0156 00AB</ccf>\n</code>\n</remote>\n</remotes>\n";
    const Shown before = shown(1);
    import(write(QStringLiteral("apple__A1156.xml"), xml));
    EXPECT_EQ(shown(1), before);
    const QString message = main_form().Label16->text();
    EXPECT_TRUE(message.startsWith(QStringLiteral(
        "Cannot read apple__A1156.xml: an XML file (such as lirc2xml writes) is not a form this "
        "program reads; it reads ")))
        << to_std(message);
    EXPECT_TRUE(message.contains(QStringLiteral("mode2"))) << to_std(message);

    // The label keeps its place; hovering shows the whole message.
    QLabel* label = main_form().Label16;
    // Precondition: the message is wider than the label, otherwise the tooltip check below would
    // prove nothing.
    ASSERT_GT(label->fontMetrics().horizontalAdvance(message), label->width());
    // A ToolTip help event sent straight to the label stands in for hovering at (5, 5).
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &hover);
    EXPECT_EQ(label->toolTip(), message);
    // A message that fits needs none.
    label->setText(QStringLiteral("Channel 1"));
    QApplication::sendEvent(label, &hover);
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST_F(SignalFiles, SeveralChosenSignalsGoIntoTheChannelsFromTheCurrentOne) {
    // Four raw signals K1 to K4 whose first duration is 1000 × i, so K4 starts with 4000 and K1
    // with 1000.
    std::string flipper = "Filetype: IR signals file\nVersion: 1\n";
    for (int i = 1; i <= 4; ++i)
        flipper += "#\nname: K" + std::to_string(i) +
                   "\ntype: raw\nfrequency: 38000\n"
                   "duty_cycle: 0.330000\ndata: " +
                   std::to_string(1000 * i) + " 600 600\n";
    const QString file = write(QStringLiteral("four.ir"), flipper);
    trigger("N21");  // channel 2
    // With channel 2 current, the picks 3, 1, 0 fill channels 2, 3 and 4 in the order chosen: K4,
    // K2, K1. The current channel and channel 1 stay unchanged.
    choice = {3, 1, 0};
    import(file);
    EXPECT_EQ(store().current_channel, 2);
    EXPECT_EQ(store().channel(1).channel_ready, 0);
    EXPECT_EQ(levels(2), (std::vector<double>{4000, 600, 600, kClosingLowUs}));
    EXPECT_EQ(levels(3), (std::vector<double>{2000, 600, 600, kClosingLowUs}));
    EXPECT_EQ(levels(4), (std::vector<double>{1000, 600, 600, kClosingLowUs}));
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("3 signals imported into channels 2 to 4"));

    // More chosen than channels are left: the first ones, and it says so.
    trigger("N31");  // channel 3
    // From channel 3 only channels 3 and 4 are left. K1 and K2 go in, K3 is dropped, and the
    // message counts the three chosen against the two placed.
    choice = {0, 1, 2};
    import(file);
    EXPECT_EQ(levels(3), (std::vector<double>{1000, 600, 600, kClosingLowUs}));
    EXPECT_EQ(levels(4), (std::vector<double>{2000, 600, 600, kClosingLowUs}));
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("3 signals chosen: the first 2 went into channels 3 to 4, no "
                             "channel is left for the others"));
}

// For each format that can both read and write: exports channel 1 through the export dialog, reads
// the file back with the same format, and compares.
TEST_F(SignalFiles, AnExportedChannelReadsBackEqual) {
    capture(kPower);
    const std::vector<double> captured = levels(1);
    const FormatHooks hooks = protocols::format_hooks();
    for (const FormatEntry& format : format_entries()) {
        if (format.read == nullptr || format.write == nullptr)
            continue;
        SCOPED_TRACE(std::string(format.name));
        const QString name = QStringLiteral("out_") + qs(format.name) + qs(format.file_suffix);
        // The dialog callback checks that it is the export dialog and that its filter ends in this
        // format's file suffix before answering with the path.
        FileDialog::answer_next([&](const FileDialog& dialog) -> std::optional<QString> {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("ExportDialog"));
            EXPECT_TRUE(dialog.Filter.endsWith(QStringLiteral("|*") + qs(format.file_suffix)))
                << to_std(dialog.Filter);
            return path(name);
        });
        trigger("SignalExport_" + std::string(format.name));
        const std::string text = read(name);
        const FormatResult<SignalList> back = format.read(text, hooks);
        ASSERT_TRUE(back) << describe(back.failure());
        ASSERT_EQ(back->size(), 1U);
        const std::vector<double>& durations = back->front().durations_us;
        // The same key, whatever the file keeps of the timing.
        EXPECT_EQ(protocol_summary(durations, Language::English),
                  "NEC address 0x04 (4) command 0x08 (8)");
        // A parametric LIRC remote holds the protocol's own timing, not the capture's.
        if (format.name == "lircd" && text.find("raw_codes") == std::string::npos) {
            EXPECT_NE(text.find("0x"), std::string::npos);
        } else {
            // Whole microseconds, or one carrier period for Pronto.
            const double resolution = format.name == "pronto" ? 1e6 / kDefaultCarrierHz : 0.5;
            // The last captured level is left out, so the file may hold one duration fewer than
            // the capture.
            ASSERT_GE(durations.size(), captured.size() - 1);
            for (std::size_t i = 0; i + 1 < captured.size(); ++i)
                EXPECT_NEAR(durations[i], captured[i], resolution) << i;
        }
        // The carrier-assumed notice shows exactly for the formats that keep a carrier. The label
        // is cleared so the next format starts from an empty label.
        EXPECT_EQ(main_form().Label16->text() == qs(kCarrierAssumed.en), format.keeps_carrier);
        main_form().Label16->clear();
    }
}

// A 36 kHz carrier read from a Flipper file comes back out in the Flipper export. Because the
// carrier is known, no assumed-carrier notice is shown.
TEST_F(SignalFiles, AnImportedCarrierIsKeptAndAnEmptyChannelIsNotExported) {
    import(write(QStringLiteral("one.ir"),
                 "Filetype: IR signals file\nVersion: 1\n#\nname: Mute\ntype: raw\n"
                 "frequency: 36000\nduty_cycle: 0.330000\ndata: 2400 600 1200 600 600 40000\n"));
    FileDialog::answer_next(path(QStringLiteral("back.ir")));
    trigger("SignalExport_flipper");
    EXPECT_NE(read(QStringLiteral("back.ir")).find("frequency: 36000"), std::string::npos);
    EXPECT_NE(main_form().Label16->text(), qs(kCarrierAssumed.en));

    trigger("N41");
    // No dialog answer is queued: with an empty channel 4 the export stops before asking for a
    // file and reports it.
    trigger("SignalExport_flipper");  // no dialog is shown: nothing to export
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("Channel 4 holds no signal"));
}

TEST_F(SignalFiles, CopyPutsProntoAndCodeOnTheClipboard) {
    // The copied Pronto text must parse, hold as many durations as channel 1 has levels, and start
    // near the 9000 µs header within one carrier period.
    capture(kPower);
    trigger("SignalCopyPronto");
    const std::string pronto = to_std(QGuiApplication::clipboard()->text());
    const FormatResult<SignalList> back = find_format("pronto")->read(pronto, {});
    ASSERT_TRUE(back) << pronto;
    EXPECT_EQ(back->front().durations_us.size(), levels(1).size());
    EXPECT_NEAR(back->front().durations_us[0], 9000, 1e6 / kDefaultCarrierHz);

    trigger("SignalCopyCode");
    const QString code = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(code.contains(QStringLiteral("9000"))) << to_std(code);
    // The code copy is exactly what the "c" format writes for channel 1's signal.
    EXPECT_EQ(to_std(code), *find_format("c")->write({*channel_signal(store(), 1)}, {}));
    trigger("SignalCopyArduino");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("sendRaw")));
}

// Dropping a file's URL on the main window must accept both the enter and the drop events, and
// import the file into channel 1.
TEST_F(SignalFiles, AFileDroppedOnTheWindowIsImported) {
    const QString file = write(QStringLiteral("drop.txt"), "+2400 -600 +1200 -600\n");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at(500, 200);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main_form(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main_form(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // These four levels end low, so no closing low is appended.
    EXPECT_EQ(levels(1), (std::vector<double>{2400, 600, 1200, 600}));

    // Text that is no file is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The event is marked unaccepted first, so the check shows that the window did not accept
    // plain text without URLs.
    refused.setAccepted(false);
    QApplication::sendEvent(&main_form(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// Opens the tester and learns POWER on key 3 and VOL+ on key 9, leaving the other keys empty so
// the exchange's renumbering shows.
class KeyTableFiles : public SignalFiles {
  protected:
    void SetUp() override {
        SignalFiles::SetUp();
        trigger("MenuItem12");  // the tester, in learn mode
        learn(3, "POWER", kPower);
        learn(9, "VOL+", kVolume);
    }
    TForm1& tester() { return *program->Form1; }
    // Selects key k, sets its name, runs the learn timer step, then sends the levels. It waits up
    // to 5000 ms for Timer1 to stop before requiring that the key counts as learned.
    void learn(int k, const char* name, const std::vector<double>& levels) {
        tester().PanelClick(k);
        controls(tester()).Edit1->setText(QString::fromUtf8(name));
        tester().Timer2Timer();
        capture(levels);
        EXPECT_TRUE(test::wait_until([&] { return !controls(tester()).Timer1->isActive(); }, 5000))
            << "never true: !controls(tester()).Timer1->isActive()";
        ASSERT_EQ(tester().tester_state().table.key(k).key_learned, 1);
    }
    // Learned keys as (number, name, levels), scanned from key 1 up, so the order is key order.
    std::vector<std::tuple<int, std::string, std::vector<double>>> learned() {
        std::vector<std::tuple<int, std::string, std::vector<double>>> keys;
        for (int k = 1; k <= kKeyCount; ++k) {
            const Key& key = tester().tester_state().table.key(k);
            if (key.key_learned == 1)
                keys.emplace_back(k, key.name,
                                  std::vector<double>(key.levels().begin(), key.levels().end()));
        }
        return keys;
    }
};

TEST_F(KeyTableFiles, ExportedTableImportsAsTheSameKeysInOrder) {
    // Each format round trip: export, clear all keys, import. The keys come back as 1 and 2, not 3
    // and 9, in their earlier order, with names, panel texts and NEC tooltips.
    for (const char* format : {"lircd", "flipper"}) {
        SCOPED_TRACE(format);
        const QString file = path(QStringLiteral("remote") + qs(find_format(format)->file_suffix));
        FileDialog::answer_next(file);
        trigger("SignalExportKeyTable_" + std::string(format));
        EXPECT_TRUE(
            controls(tester()).Label3->text().startsWith(QStringLiteral("Key table exported")));

        tester().clear_all_key();
        ASSERT_TRUE(learned().empty());
        FileDialog::answer_next(file);
        trigger("SignalImportKeyTable");
        const auto keys = learned();
        ASSERT_EQ(keys.size(), 2U);
        EXPECT_EQ(std::get<0>(keys[0]), 1);
        EXPECT_EQ(std::get<1>(keys[0]), "POWER");
        EXPECT_EQ(std::get<1>(keys[1]), "VOL+");
        EXPECT_EQ(controls(tester()).Panel(2)->text(), QStringLiteral("VOL+"));
        EXPECT_EQ(controls(tester()).Panel(1)->toolTip(),
                  QStringLiteral("NEC address 0x04 (4) command 0x08 (8)"));
        EXPECT_EQ(controls(tester()).Label3->text(), QStringLiteral("2 keys imported"));
        EXPECT_EQ(controls(tester()).Panel(2)->toolTip(),
                  QStringLiteral("NEC address 0x04 (4) command 0x02 (2)"));
        // Both keys share NEC: LIRC gets a parametric remote, which gives back
        // the protocol's timing; Flipper keeps the learned levels (whole µs).
        const std::vector<double>& power = std::get<2>(keys[0]);
        ASSERT_EQ(power.size(), kPower.size());
        // lircd gets a parametric remote, so each level may differ by 1 µs plus 1 %: a 9000 µs
        // header may be off by up to 91 µs. Flipper keeps the learned levels, within 1 µs.
        const bool parametric = std::string_view(format) == "lircd";
        for (std::size_t i = 0; i + 1 < kPower.size(); ++i)
            EXPECT_NEAR(power[i], kPower[i], parametric ? 1 + 0.01 * kPower[i] : 1.0) << i;
        // Learn them back where they were for the next format.
        tester().clear_all_key();
        learn(3, "POWER", kPower);
        learn(9, "VOL+", kVolume);
    }
}

TEST_F(KeyTableFiles, WithTheTesterClosedTheMainWindowSaysWhatTheExchangeDid) {
    const QString file = path(QStringLiteral("remote.ir"));
    FileDialog::answer_next(file);
    trigger("SignalExportKeyTable_flipper");
    // With the tester hidden, the result appears on the main window's label as well as on the
    // tester's Label3. Once the tester is shown, the main label stays empty.
    tester().hide();
    main_form().Label16->clear();
    FileDialog::answer_next(file);
    trigger("SignalImportKeyTable");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("2 keys imported"));
    EXPECT_EQ(controls(tester()).Label3->text(), QStringLiteral("2 keys imported"));
    // With the tester in sight only its status line tells.
    tester().show();
    main_form().Label16->clear();
    FileDialog::answer_next(file);
    trigger("SignalImportKeyTable");
    EXPECT_TRUE(main_form().Label16->text().isEmpty());
}

TEST_F(KeyTableFiles, ARefusedFileChangesNothing) {
    const auto before = learned();
    const QString bad = write(QStringLiteral("bad.conf"),
                              "begin remote\n  name X\n  flags FOO\nbegin codes\n  K 0x1\n"
                              "end codes\nend remote\n");
    FileDialog::answer_next(bad);
    trigger("SignalImportKeyTable");
    EXPECT_EQ(learned(), before);
    EXPECT_TRUE(controls(tester()).Label3->text().startsWith(
        QStringLiteral("Cannot read bad.conf: line 3")))
        << to_std(controls(tester()).Label3->text());
    // Nothing learned: nothing to export, no dialog.
    tester().clear_all_key();
    // With no key learned, the export reports that and asks for no file.
    trigger("SignalExportKeyTable_flipper");
    EXPECT_EQ(controls(tester()).Label3->text(), QStringLiteral("No key has been learned"));
}

}  // namespace
}  // namespace lumivex
