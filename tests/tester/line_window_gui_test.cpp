/*
 * GUI tests of the production-line window beside the tester form. Keys are learned through the
 * tester's buttons and timer handlers, and captures are handed over as lists of levels. The tests
 * then check the line window's large verdict label, its explanation, its checklist of keys for a
 * unit and the records it stores. Records go to a SQLite file beside the settings file and are
 * read back read-only. Unreadable files, a full store and an unreachable server must not stop
 * testing. Further tests cover CSV export and the yield window, whose table, bar chart and
 * histogram are checked both by layout numbers and by painted pixels.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <filesystem>

#include "records/line_settings.h"
#include "records/sqlite_store.h"
#include "tester/line_window.h"
#include "tester/tester_form.h"
#include "tester/yield_window.h"
#include "tests/gui_support.h"
#include "tests/records/records_support.h"
#include "widgets/qt_text.h"

namespace lumivex {
namespace {

using test::remote_key;

// How many pixels of `image` are (nearly) `colour`.
int pixels_of(const QImage& image, const QColor& colour) {
    // Counts pixels whose red, green and blue each differ from `colour` by less than 8, ignoring
    // alpha; for example (5, 145, 3) counts as (0, 150, 0).
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
                std::abs(c.blue() - colour.blue()) < 8)
                ++count;
        }
    }
    return count;
}

class LineWindowTest : public test::ProgramTest {
  protected:
    // Starts the program in English, then triggers the two menu actions by object name so the line
    // window is open. The tone callback is replaced with one that does nothing, so judging makes
    // no sound.
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();  // English
        trigger("MenuItem12");
        trigger("ProductionLine");
        tester().tone = [](int, int) {};
    }

    TForm1& tester() { return *program->Form1; }
    LineWindow& line() { return *program->line_window; }

    // A capture from the box, handled at the tester's next Timer1 tick.
    void hand_over(const std::vector<double>& levels) {
        capture(levels);
        // The test waits until the tester's Timer1 has stopped, taken here as the capture having
        // been handled.
        QTRY_VERIFY(!tester().Timer1->isActive());
    }
    void learn(int k, const QString& name, const std::vector<double>& levels) {
        // Learning follows this order: Button3Click, select key slot k, name it, run Timer2Timer,
        // then hand over the capture. The key_learned flag of slot k must be 1 afterwards.
        tester().Button3Click();
        tester().PanelClick(k);
        tester().Edit1->setText(name);
        tester().Timer2Timer();
        hand_over(levels);
        ASSERT_EQ(tester().tester.table.key(k).key_learned, 1);
    }
    void learn_remote(int keys) {
        for (int k = 1; k <= keys; ++k)
            learn(k, QStringLiteral("K%1").arg(k), remote_key(k));
        // Button4Click follows the last learned key, as each test does before captures are judged.
        tester().Button4Click();
    }
    void scan(const QString& serial) {
        // Types the serial into the edit and presses Return, as a scanner would.
        QTest::keyClicks(line().SerialEdit, serial);
        QTest::keyClick(line().SerialEdit, Qt::Key_Return);
    }
    std::vector<Record> kept_records() {
        SqliteOptions reading;
        reading.read_only = true;
        // Opens the window's own records file read-only. A failure is reported and gives an empty
        // list, so the callers' size checks fail instead of crashing.
        auto store = SqliteRecordStore::open(line().records_file(), reading);
        EXPECT_TRUE(store) << describe(store.failure(), Language::English);
        if (!store)
            return {};
        return store.value()->query({}).value();
    }
    QStringList unit_keys() {
        QStringList items;
        for (int i = 0; i < line().UnitKeysList->count(); ++i)
            items << line().UnitKeysList->item(i)->text();
        return items;
    }
    // Counts blocks in the tester's report, which these tests expect to grow by one line per
    // judged capture.
    int report_lines() { return tester().Memo2->document()->blockCount(); }
};

TEST_F(LineWindowTest, OpensFromItsOwnMenuBesideTheStationFile) {
    EXPECT_TRUE(line().isVisible());
    EXPECT_EQ(line().windowTitle(), QStringLiteral("Production line"));
    // The records file is records.sqlite in the test's scratch folder.
    EXPECT_EQ(line().records_file(),
              std::filesystem::path(to_std(scratch.filePath(QStringLiteral("records.sqlite")))));
    EXPECT_TRUE(line().RecordsLabel->text().startsWith(QStringLiteral("Records file")))
        << to_std(line().RecordsLabel->text());
    // Switching to Chinese must retranslate the title, the checkbox and the idle verdict.
    trigger("MenuItem22");  // Chinese
    EXPECT_EQ(line().windowTitle(), QStringLiteral("生产线测试"));
    EXPECT_EQ(line().SequenceCheck->text(), QStringLiteral("顺序测试整机"));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("等待测试"));
}

TEST_F(LineWindowTest, BigVerdictShowsPassAndFailWithTheKeyName) {
    learn(3, QStringLiteral("VOL+"), remote_key(3));
    tester().Button4Click();
    hand_over(remote_key(3));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n3 VOL+"));
    EXPECT_GE(line().VerdictLabel->font().pixelSize(), 60);
    QImage shown = line().VerdictLabel->grab().toImage();
    // More than half of the label's pixels must be the pass colour, so the verdict fills the
    // label.
    EXPECT_GT(pixels_of(shown, LineWindow::pass_colour()), shown.width() * shown.height() / 2);
    EXPECT_GT(pixels_of(shown, Qt::white), 500);  // the words themselves
    EXPECT_EQ(line().ExplainLabel->text(), QString());

    std::vector<double> bent = remote_key(3);
    // The fourth level is tripled. The explanation reports it as level 4: learned 560 µs, measured
    // 1680 µs, and 1680 / 560 = 3 gives +200.0%.
    bent[3] *= 3.0;
    hand_over(bent);
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("FAIL\nNone"));
    shown = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::fail_colour()), shown.width() * shown.height() / 2);
    EXPECT_EQ(pixels_of(shown, LineWindow::pass_colour()), 0);
    // The tester's own report is written as before; the explanation is beside it.
    EXPECT_TRUE(tester().Memo2->toPlainText().contains(QStringLiteral("None")));
    // The closest-key explanation appears only in the line window; the tester's report keeps its
    // own wording.
    EXPECT_FALSE(tester().Memo2->toPlainText().contains(QStringLiteral("Closest")));
    const QString why = line().ExplainLabel->text();
    EXPECT_TRUE(why.contains(QStringLiteral("Closest key: 3 VOL+"))) << to_std(why);
    EXPECT_TRUE(why.contains(QStringLiteral("level 4: learned 560 µs, measured 1680 µs, +200.0%")))
        << to_std(why);
    EXPECT_TRUE(why.contains(QStringLiteral("Key 3 VOL+: NEC address 0x10 command 0x03")))
        << to_std(why);

    // Both judged captures are in the station's file, in order.
    const auto records = kept_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].verdict, Verdict::Pass);
    EXPECT_EQ(records[0].keys_matched, (std::vector<KeyRef>{{3, "VOL+"}}));
    EXPECT_EQ(records[1].verdict, Verdict::Fail);
    // The failed record keeps the measured levels, and its worst_level of 4 matches the level
    // named in the explanation.
    EXPECT_EQ(records[1].levels, bent);
    EXPECT_EQ(records[1].worst_level, 4);

    trigger("MenuItem22");  // the explanation follows the language switch
    // A verdict already shown is retranslated, not only new ones.
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("不合格\n无匹配按键"));
    EXPECT_TRUE(line().ExplainLabel->text().contains(QStringLiteral("最接近的按键: 3 VOL+")));
}

TEST_F(LineWindowTest, LearningAKeyTooCloseToAnotherWarnsWithBothNames) {
    learn(1, QStringLiteral("POWER"), remote_key(1));
    EXPECT_EQ(line().WarningLabel->text(), QString());
    // A copy of key 1 scaled by 1.05 lies within the 20% pass range, so the warning names both
    // keys. Learning the distinct key 3 then clears it.
    learn(2, QStringLiteral("MUTE"), test::scaled(remote_key(1), 1.05));
    EXPECT_EQ(line().WarningLabel->text(),
              QStringLiteral("Warning: key 2 MUTE cannot be told apart at the pass range 20% "
                             "from: 1 POWER"));
    learn(3, QStringLiteral("VOL+"), remote_key(3));
    EXPECT_EQ(line().WarningLabel->text(), QString());
}

TEST_F(LineWindowTest, WholeSequenceWithAMissingAndARepeatedKey) {
    learn_remote(4);
    // Sequence mode: each unit must press every learned key once, in order. The mode is saved with
    // the station's settings, as checked at the end.
    line().SequenceCheck->click();
    scan(QStringLiteral("SN-0042"));
    EXPECT_EQ(line().SerialLabel->text(), QStringLiteral("Serial: SN-0042"));
    // The edit is emptied after a scan, and the unit's checklist lists all 4 learned keys.
    EXPECT_EQ(line().SerialEdit->text(), QString());  // ready for the next scan
    EXPECT_EQ(unit_keys().size(), 4);

    hand_over(remote_key(1));
    hand_over(remote_key(2));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n2 K2"));
    // Pressing key 2 again while key 3 is due fails the capture; the explanation names the
    // repeated key and the due key.
    hand_over(remote_key(2));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("FAIL\n3 K3"));
    EXPECT_EQ(line().ExplainLabel->text(), QStringLiteral("2 K2 repeated, due: 3 K3"));
    // Key 4 pressed while key 3 is still due passes, but it is marked as out of order.
    hand_over(remote_key(4));
    EXPECT_EQ(unit_keys(), QStringList({QStringLiteral("✔ 1 K1 - passed"),
                                        QStringLiteral("✔ 2 K2 - passed, repeated ×1"),
                                        QStringLiteral("○ 3 K3 - waiting"),
                                        QStringLiteral("✔ 4 K4 - passed out of order")}));
    ASSERT_TRUE(line().UnitDoneButton->isEnabled());

    // Ending the unit with key 3 never pressed gives UNIT FAIL with the serial. The summary lists
    // the missing, repeated and out-of-order keys, and the checklist marks key 3 as missing.
    line().UnitDoneButton->click();
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("UNIT FAIL\nSN-0042"));
    const QImage shown = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::fail_colour()), shown.width() * shown.height() / 2);
    EXPECT_EQ(line().ExplainLabel->text(),
              QStringLiteral("Missing: 3 K3; Repeated: 2 K2; Out of order: 4 K4"));
    EXPECT_EQ(line().UnitKeysList->item(2)->text(), QStringLiteral("✘ 3 K3 - missing"));
    // When LUMIVEX_SCREENSHOT_DIR is set, a picture of the window is saved there.
    if (const QByteArray folder = qgetenv("LUMIVEX_SCREENSHOT_DIR"); !folder.isEmpty())
        line().grab().save(QString::fromUtf8(folder) + QStringLiteral("/line.png"));
    EXPECT_FALSE(line().UnitDoneButton->isEnabled());
    // Finishing the unit clears the serial and disables the button until the next unit.
    EXPECT_EQ(line().SerialLabel->text(), QString());

    const auto records = kept_records();
    // Four captures and one unit record make 5, all with the scanned serial; the unit record comes
    // last.
    ASSERT_EQ(records.size(), 5u);
    for (const Record& record : records)
        EXPECT_EQ(record.serial, "SN-0042");
    EXPECT_EQ(records[4].kind, RecordKind::Unit);
    EXPECT_EQ(records[4].verdict, Verdict::Fail);
    EXPECT_EQ(records[4].keys_missing, (std::vector<KeyRef>{{3, "K3"}}));
    // The mode is a setting of the station.
    const auto saved =
        read_line_settings(line_settings_path(std::filesystem::path(to_std(settings_file))));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->sequence_mode);
}

TEST_F(LineWindowTest, AllKeysInOrderPassTheUnitByThemselves) {
    learn_remote(3);
    line().SequenceCheck->click();
    scan(QStringLiteral("SN-1"));
    for (int k = 1; k <= 3; ++k)
        hand_over(remote_key(k));
    // The last key pressed in order finishes the unit with no click on UnitDoneButton.
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("UNIT PASS\nSN-1"));
    const QImage shown = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::pass_colour()), shown.width() * shown.height() / 2);
    EXPECT_EQ(kept_records().back().kind, RecordKind::Unit);
}

TEST_F(LineWindowTest, ScannerInputWhenASerialIsRequired) {
    learn_remote(2);
    // With a serial required, a capture without one is still judged, reported and stored with an
    // empty serial, but the verdict label asks for a scan.
    line().SerialRequiredCheck->click();
    hand_over(remote_key(1));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("Scan the serial number first"));
    EXPECT_EQ(report_lines(), 1);  // the tester judged it all the same

    // A scanner that sends a tab inside the code.
    line().SerialEdit->setText(QStringLiteral("SN\t77"));
    QTest::keyClick(line().SerialEdit, Qt::Key_Return);
    EXPECT_TRUE(line().SerialLabel->text().contains(QStringLiteral("control character")))
        << to_std(line().SerialLabel->text());
    EXPECT_EQ(line().session.context.serial, "");

    scan(QStringLiteral("SN-77"));
    EXPECT_EQ(line().SerialLabel->text(), QStringLiteral("Serial: SN-77"));
    hand_over(remote_key(1));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n1 K1"));
    const auto records = kept_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].serial, "");
    EXPECT_EQ(records[1].serial, "SN-77");
}

TEST_F(LineWindowTest, FileThatIsNotADatabaseNeverStopsTesting) {
    // The program is stopped first, so the file can be replaced before the window opens it.
    program.reset();
    {
        QFile file(scratch.filePath(QStringLiteral("records.sqlite")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("these are not records\n");
    }
    start_program();
    finish_startup();
    trigger("MenuItem12");
    trigger("ProductionLine");
    tester().tone = [](int, int) {};
    EXPECT_TRUE(line().RecordsLabel->text().contains(QStringLiteral("not a records database")))
        << to_std(line().RecordsLabel->text());

    learn_remote(1);
    hand_over(remote_key(1));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n1 K1"));
    EXPECT_EQ(report_lines(), 1);
    EXPECT_TRUE(line().RecordsLabel->text().contains(QStringLiteral("1 records kept in memory")))
        << to_std(line().RecordsLabel->text());
    QFile file(scratch.filePath(QStringLiteral("records.sqlite")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file that is not a database is left byte for byte as it was, and the record is kept in
    // memory instead.
    EXPECT_EQ(file.readAll(), QByteArray("these are not records\n"));  // left alone

    // Pointed at a good file, the station hands it the waiting record.
    line().session.set_store(std::make_unique<MemoryRecordStore>());
    EXPECT_EQ(line().session.store()->query({}).value().size(), 1u);
}

TEST_F(LineWindowTest, FullDiskShowsTheProblemAndTestingGoesOn) {
    learn_remote(1);
    SqliteOptions small;
    // Sixteen pages keep the database small. Commits continue, up to 500, until one fails, so the
    // store is full before the window receives it.
    small.max_pages = 16;
    auto store = SqliteRecordStore::open(
        scratch.filePath(QStringLiteral("small.sqlite")).toStdString(), small);
    ASSERT_TRUE(store);
    RecordStatus committed = Ok{};
    for (int i = 0; i < 500 && committed; ++i)
        committed = store.value()->commit(test::sample_record(
            "S1", 1714550400000 + i, test::numbered("U", i), Verdict::Pass, RecordKind::Capture));
    ASSERT_FALSE(committed);
    // The window takes ownership of the full store.
    line().use_store(std::move(store.value()));

    hand_over(remote_key(1));
    hand_over(remote_key(1));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n1 K1"));
    // Both captures are judged and reported even though storing them fails; the label counts the 2
    // records held in memory.
    EXPECT_EQ(report_lines(), 2);
    const QString state = line().RecordsLabel->text();
    EXPECT_TRUE(state.contains(QStringLiteral("The disk is full"))) << to_std(state);
    EXPECT_TRUE(state.contains(QStringLiteral("2 records kept in memory"))) << to_std(state);
    EXPECT_TRUE(state.contains(QStringLiteral("testing goes on"))) << to_std(state);
}

TEST_F(LineWindowTest, SettingsAreKeptBesideTheSettingsFileWithoutAPassword) {
    // Station and operator are applied to the records that follow, and are saved to line.json
    // beside the settings file.
    line().StationEdit->setText(QStringLiteral("L3-S2"));
    line().OperatorEdit->setText(QStringLiteral("王芳"));
    line().ApplyButton->click();
    EXPECT_TRUE(line().RecordsLabel->text().contains(QStringLiteral("Settings saved")));
    learn_remote(1);
    hand_over(remote_key(1));
    const auto records = kept_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].station, "L3-S2");
    EXPECT_EQ(records[0].operator_name, "王芳");

    // A restart must restore both fields, and the saved file must contain no password entry.
    start_program();
    EXPECT_EQ(program->line_window->StationEdit->text(), QStringLiteral("L3-S2"));
    EXPECT_EQ(program->line_window->OperatorEdit->text(), QStringLiteral("王芳"));
    QFile file(scratch.filePath(QStringLiteral("line.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("password"));
}

TEST_F(LineWindowTest, ServerThatCannotBeReachedKeepsRecordsOnTheStation) {
    // Nothing listens on port 1 of the loopback: the connection is refused.
    line().ServerRadio->setChecked(true);
    line().HostEdit->setText(QStringLiteral("127.0.0.1"));
    line().PortSpin->setValue(1);
    line().DatabaseEdit->setText(QStringLiteral("ir_records"));
    line().UserEdit->setText(QStringLiteral("line3"));
    line().ApplyButton->click();
    learn_remote(1);
    hand_over(remote_key(1));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n1 K1"));
    // The refused connection is reported within 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        line().RecordsLabel->text().contains(QStringLiteral("kept on this station")), 10000);
    // The record waits in the station's file, in the queue for the server.
    auto queue = SqliteRecordStore::open(line().records_file());
    ASSERT_TRUE(queue);
    // The station's file holds the record, with one entry queued for the server.
    EXPECT_EQ(queue.value()->queued_count().value(), 1);
    EXPECT_EQ(kept_records().size(), 1u);
}

TEST_F(LineWindowTest, ExportWritesTheRecordsAsCsv) {
    learn_remote(1);
    hand_over(remote_key(1));
    const QString csv = scratch.filePath(QStringLiteral("out.csv"));
    // The next file dialog is answered with this path, so the export runs without user input.
    FileDialog::answer_next(csv);
    line().ExportButton->click();
    EXPECT_TRUE(line().RecordsLabel->text().contains(QStringLiteral("Records exported: 1")))
        << to_std(line().RecordsLabel->text());
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Row 0 is the CSV header; row 1 is the record, whose matched keys appear as "1=K1".
    const QList<QByteArray> rows = file.readAll().split('\n');
    ASSERT_GE(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("id,"));
    EXPECT_TRUE(rows[1].contains("1=K1"));
}

TEST_F(LineWindowTest, YieldViewNamesBothYieldsAndTheTestFileSavedInThisSession) {
    YieldWindow& yield = *program->yield_window;
    // The yield view groups records by test file.
    yield.GroupCombo->setCurrentIndex(static_cast<int>(YieldGroup::TestFile));
    // Learned and judged before the table is a file: a group of its own, named.
    learn_remote(1);
    hand_over(remote_key(1));
    yield.refresh();
    ASSERT_EQ(yield.YieldTable->rowCount(), 1);
    // Records judged before the table is saved form a group named "(table not saved)".
    EXPECT_EQ(yield.YieldTable->item(0, 0)->text(), QStringLiteral("(table not saved)"));

    // Saved now: the records judged after it name the file.
    FileDialog::answer_next(scratch.filePath(QStringLiteral("bench remote")));
    // Saving the table under "bench remote" adds .txt, and records judged after that name this
    // file.
    tester().Button2Click();
    scan(QStringLiteral("SN-1"));
    hand_over(remote_key(1));
    yield.refresh();
    ASSERT_EQ(yield.YieldTable->rowCount(), 2);
    EXPECT_EQ(yield.YieldTable->item(1, 0)->text(), QStringLiteral("bench remote.txt"));

    // First-pass and final yield, each under its own name.
    QStringList headers;
    for (int column = 0; column < yield.YieldTable->columnCount(); ++column)
        headers << yield.YieldTable->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers,
              (QStringList{QStringLiteral("Test file"), QStringLiteral("Tested"),
                           QStringLiteral("Passed"), QStringLiteral("Failed"),
                           QStringLiteral("First pass"), QStringLiteral("First-pass yield"),
                           QStringLiteral("Final yield")}));
    // Counts on the chart's axis are whole numbers, each tick its own.
    const BarChartLayout bars = yield.YieldChart->geometry();
    QStringList ticks;
    for (double tick : bars.axis.ticks)
        ticks << qs(tick_label(tick, bars.axis.decimals));
    // Neither group has more than 1 record, so the axis ticks are 0 and 1 with no fractional
    // ticks.
    EXPECT_EQ(ticks, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
}

// The yield view over records of three stations and two days.
class YieldViewTest : public testing::Test {
  protected:
    static std::vector<Record> line_records() {
        // Builds 60 units one hour apart, cycling over three stations, each unit giving a unit
        // record and a capture record: 120 records, 40 for each station.
        std::vector<Record> records;
        constexpr std::int64_t kMay1 = 1714550400000;  // 2024-05-01 00:00 UTC
        const char* stations[] = {"L3-S1", "L3-S2", "L3-S3"};
        for (int i = 0; i < 60; ++i) {
            // The third station fails more often, and its captures drift.
            const Verdict verdict =
                (i % 3 == 2 && i % 2 == 0) || i % 13 == 4 ? Verdict::Fail : Verdict::Pass;
            records.push_back(test::sample_record(stations[i % 3], kMay1 + i * 3600000LL,
                                                  test::numbered("SN", i), verdict));
            Record press =
                test::sample_record(stations[i % 3], kMay1 + i * 3600000LL, test::numbered("SN", i),
                                    verdict, RecordKind::Capture);
            // Third-station captures start 8 points higher, and every capture adds (i % 6) × 1.9;
            // for example i = 5 gives 8 + 9.5 = 17.5.
            press.worst_deviation_percent = (i % 3 == 2 ? 8 : 0) + (i % 6) * 1.9;
            records.push_back(press);
        }
        return records;
    }
    UiLanguage language{Language::English};
};

TEST_F(YieldViewTest, TableChartAndHistogramShowTheCoreFigures) {
    const std::vector<Record> records = line_records();
    YieldWindow view([&] { return RecordResult<std::vector<Record>>(records); }, language);
    view.resize(900, 700);
    view.show();
    view.GroupCombo->setCurrentIndex(static_cast<int>(YieldGroup::Station));
    view.refresh();
    // The view's rows must equal yield_rows computed straight from the records.
    EXPECT_EQ(view.rows(), yield_rows(records, YieldGroup::Station));
    ASSERT_EQ(view.YieldTable->rowCount(), 3);
    EXPECT_EQ(view.YieldTable->item(1, 0)->text(), QStringLiteral("L3-S2"));
    // Each station has 20 of the 60 units.
    EXPECT_EQ(view.YieldTable->item(1, 1)->text(), QStringLiteral("20"));
    EXPECT_EQ(view.YieldTable->item(1, 5)->text(),
              QString::number(view.rows()[1].first_pass_yield() * 100, 'f', 1) + QLatin1Char('%'));
    EXPECT_EQ(view.YieldTable->item(1, 6)->text(),
              QString::number(view.rows()[1].final_yield() * 100, 'f', 1) + QLatin1Char('%'));

    // The bars stand for the rows: passed below, failed stacked on top, their
    // heights in proportion on the chart's axis.
    const BarChart& yield_chart = view.YieldChart->chart();
    ASSERT_EQ(yield_chart.series.size(), 2u);
    ASSERT_EQ(yield_chart.categories.size(), 3);
    EXPECT_EQ(yield_chart.categories[1], QStringLiteral("L3-S2"));
    const BarChartLayout bars = view.YieldChart->geometry();
    ASSERT_EQ(bars.bars.size(), 3u);
    // Pixels per count is the plot height over the axis top; each bar height must match its row's
    // count within 1 px.
    const double px_per_unit = bars.plot.height / bars.axis.top;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(bars.bars[i][0].height, view.rows()[i].passed * px_per_unit, 1) << i;
        EXPECT_NEAR(bars.bars[i][1].height, view.rows()[i].failed * px_per_unit, 1) << i;
    }

    ASSERT_EQ(view.histograms().size(), 1u);
    // Ten bins over the 20% pass range give 2.0% per bin.
    EXPECT_DOUBLE_EQ(view.bin_percent(), 2.0);  // 20 % pass range in ten bins
    const BarChartLayout bins = view.HistogramChart->geometry();
    ASSERT_EQ(bins.bars.size(), static_cast<std::size_t>(YieldWindow::kHistogramBins));
    const double px_per_count = bins.plot.height / bins.axis.top;
    for (std::size_t i = 0; i < bins.bars.size(); ++i)
        EXPECT_NEAR(bins.bars[i][0].height, view.histograms()[0].counts[i] * px_per_count, 1) << i;

    // The painted widget shows those bars: the middle column of a bar is the
    // series' colour from its top row to the row above the axis.
    const QImage chart_pixels = view.YieldChart->grab().toImage();
    for (std::size_t i = 0; i < 3; ++i) {
        const ChartRect& passed = bars.bars[i][0];
        const ChartRect& failed = bars.bars[i][1];
        const int x = passed.x + passed.width / 2;
        // The sample points are one pixel below a bar's top and two above its bottom. The colour
        // just above the failed bar must differ, which shows the failed bar is stacked on top of
        // the passed bar.
        EXPECT_EQ(chart_pixels.pixelColor(x, passed.y + 1), QColor(0, 150, 0)) << i;
        EXPECT_EQ(chart_pixels.pixelColor(x, passed.bottom() - 2), QColor(0, 150, 0)) << i;
        // Bars 2 px tall or less are skipped, as they have no pixel inside them to sample.
        if (failed.height > 2) {
            EXPECT_EQ(chart_pixels.pixelColor(x, failed.y + 1), QColor(210, 0, 0)) << i;
            EXPECT_NE(chart_pixels.pixelColor(x, failed.y - 2), QColor(210, 0, 0)) << i;
        }
    }
    const QImage histogram_pixels = view.HistogramChart->grab().toImage();
    for (std::size_t i = 0; i < bins.bars.size(); ++i) {
        const ChartRect& bar = bins.bars[i][0];
        if (bar.height > 2) {
            EXPECT_EQ(histogram_pixels.pixelColor(bar.x + bar.width / 2, bar.y + 1),
                      QColor(40, 90, 200))
                << i;
        }
    }

    // Vector export of a chart.
    const QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("yield.pdf"));
    ASSERT_TRUE(view.YieldChart->save_pdf(pdf));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF-".
    EXPECT_EQ(written.read(5), QByteArray("%PDF-"));

    // The short wait lets pending paint events run before the window is grabbed.
    QTest::qWait(50);
    const QImage shown = view.grab().toImage();
    EXPECT_GT(pixels_of(shown, QColor(0, 150, 0)), 1000);  // passed bars
    EXPECT_GT(pixels_of(shown, QColor(210, 0, 0)), 50);    // failed bars
    // The picture of the yield view for the manual.
    if (const QByteArray folder = qgetenv("LUMIVEX_SCREENSHOT_DIR"); !folder.isEmpty())
        shown.save(QString::fromUtf8(folder) + QStringLiteral("/yield.png"));
}

// A 1366 x 768 screen less a task bar and a title bar leaves 1366 x 698.
TEST_F(YieldViewTest, FitsASmallScreen) {
    const std::vector<Record> records = line_records();
    YieldWindow view([&] { return RecordResult<std::vector<Record>>(records); }, language);
    view.show();
    view.refresh();
    QApplication::processEvents();
    EXPECT_LE(view.width(), 1366);
    EXPECT_LE(view.height(), 698);
    // The minimum size must fit as well, so the layout cannot force the window past the screen.
    EXPECT_LE(view.minimumSizeHint().width(), 1366);
    EXPECT_LE(view.minimumSizeHint().height(), 698);
    // Every control lies inside the window.
    for (QWidget* child : view.findChildren<QWidget*>()) {
        // Only visible direct children are checked against the window's rectangle.
        if (child->isVisible() && child->parentWidget() == &view) {
            EXPECT_TRUE(view.rect().contains(child->geometry())) << to_std(child->objectName());
        }
    }
}

TEST_F(YieldViewTest, RecordsThatCannotBeReadAreNamed) {
    YieldWindow view(
        [] {
            // The loader returns a NotADatabase error. The view must show it in its message label
            // and leave the table empty.
            return RecordResult<std::vector<Record>>(
                RecordError{RecordError::Code::NotADatabase, "records.sqlite", 0, {}, {}});
        },
        language);
    view.refresh();
    EXPECT_TRUE(view.MessageLabel->text().contains(QStringLiteral("not a records database")));
    EXPECT_EQ(view.YieldTable->rowCount(), 0);
}

}  // namespace
}  // namespace lumivex
