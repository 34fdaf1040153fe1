/*
 * GUI tests for the production line window beside the IR tester, plus tests of the yield view on
 * its own. LineWindowTest opens the tester and the line window in English and silences the
 * tester's tone. Its helpers learn keys through the tester's own handlers, feed captures and wait
 * for Timer1 to stop, type scanner bursts, and read back the records file. The tests cover the big
 * verdict, the warnings about keys that cannot be told apart, sequence mode per unit, and serial
 * scanning. They also cover storage failures (not a database, full disk, locked file, unreachable
 * server, moved file, records waiting at exit), CSV export, carrier ranges, layout on small
 * screens, and work done on a background task. YieldViewTest builds a YieldWindow over a fixed set
 * of records and checks the table, the charts and the painted pixels.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <sqlite3.h>

#include "adapters/sqlite/sqlite_store.h"
#include "core/capture/capture_source.h"
#include "core/records/line_session.h"
#include "core/records/line_settings.h"
#include "tests/core/records/records_support.h"
#include "tests/gui_support.h"
#include "ui/tester/carrier_ranges_dialog.h"
#include "ui/tester/line_window.h"
#include "ui/tester/tester_form.h"
#include "ui/tester/yield_window.h"
#include "ui/widgets/background_task.h"
#include "ui/widgets/fit_label.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

using test::remote_key;

// How many pixels of `image` are (nearly) `colour`.
int pixels_of(const QImage& image, const QColor& colour) {
    // Counts pixels whose red, green and blue each differ from `colour` by less than 8. For (0,
    // 150, 0), the pixel (5, 155, 3) counts but (0, 158, 0) does not. This allows for antialiasing
    // and slight colour changes when painting.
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

// Each test starts with the tester opened (MenuItem12) and the line window opened
// (ProductionLine), in English, with a tone that does nothing.
class LineWindowTest : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();  // English
        trigger("MenuItem12");
        trigger("ProductionLine");
        // The tone is replaced so that tests make no sound. Tests that count tones or check when
        // they come set their own tone.
        tester().tone = [](int, int) {};
    }

    TForm1& tester() { return *program->Form1; }
    LineWindow& line() { return *program->line_window; }

    // A capture from the box, handled at the tester's next Timer1 tick.
    void hand_over(const std::vector<double>& levels) {
        capture(levels);
        EXPECT_TRUE(test::wait_until([&] { return !controls(tester()).Timer1->isActive(); }, 5000))
            << "never true: !controls(tester()).Timer1->isActive()";
    }
    // Learns key `k` the way an operator would. Button3Click enters learn mode, PanelClick selects
    // the key, and Edit1 gets the name. Timer2Timer runs the tick that takes the boxes' values
    // into the selected key; as the level-limit test shows, a key learned without that tick keeps
    // limit 0. The assertion stops the test if the key did not end up learned.
    void learn(int k, const QString& name, const std::vector<double>& levels) {
        tester().Button3Click();
        tester().PanelClick(k);
        controls(tester()).Edit1->setText(name);
        tester().Timer2Timer();
        hand_over(levels);
        ASSERT_EQ(tester().tester_state().table.key(k).key_learned, 1);
    }
    // Learns keys 1 to `keys` as K1, K2, ... from the remote's own levels, then Button4Click
    // leaves learn mode for testing.
    void learn_remote(int keys) {
        for (int k = 1; k <= keys; ++k)
            learn(k, QStringLiteral("K%1").arg(k), remote_key(k));
        tester().Button4Click();
    }
    // A scanner's burst (no time passes between its keys) ending in Enter.
    void scan_into(QWidget* widget, const QString& code) {
        QTest::keyClicks(widget, code);
        QTest::keyClick(widget, Qt::Key_Return);
    }
    // Same burst as scan_into, aimed at the serial field.
    void scan(const QString& serial) {
        QTest::keyClicks(line().SerialEdit, serial);
        QTest::keyClick(line().SerialEdit, Qt::Key_Return);
    }
    // Opens the records file read-only and returns every record in commit order. If it cannot be
    // opened, it adds a test failure that describes the error and returns an empty list, so a size
    // check that follows also fails.
    std::vector<Record> kept_records() {
        SqliteOptions reading;
        reading.read_only = true;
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
    // Each line of the tester's report is one block of Memo2, so the block count is the number of
    // report lines.
    int report_lines() { return controls(tester()).Memo2->document()->blockCount(); }

    // The program started again with the line window open, `prepare` run
    // before (files the start finds).
    void restart(const std::function<void()>& prepare = {}) {
        // The old program is destroyed before `prepare` runs, so the new start finds exactly what
        // `prepare` left in the scratch folder. It then reopens the tester and the line window as
        // SetUp does.
        program.reset();
        if (prepare)
            prepare();
        start_program();
        finish_startup();
        trigger("MenuItem12");
        trigger("ProductionLine");
        tester().tone = [](int, int) {};
    }
    // A path in the test's scratch folder, where the program's settings and records file live.
    std::filesystem::path scratch_path(const char* name) const {
        return to_path(scratch.filePath(QString::fromLatin1(name)));
    }
    QString records_state() { return line().RecordsLabel->text(); }
};

// Another program writing to the records file: nobody else may write.
class WriteLock {
  public:
    // Opens its own connection to `db` and takes an exclusive transaction. held() is true only
    // when BEGIN EXCLUSIVE succeeded. Copying is deleted so that two objects never close the same
    // connection.
    explicit WriteLock(const std::filesystem::path& db) {
        sqlite3_open(db.string().c_str(), &db_);
        held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return held_; }
    // Closing the connection with the transaction still open rolls it back, which frees the file
    // for the program. Calling release again is harmless because db_ is then null.
    void release() {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

  private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// By default, the records file is records.sqlite in the scratch folder beside the station's
// settings.
TEST_F(LineWindowTest, OpensFromItsOwnMenuBesideTheStationFile) {
    EXPECT_TRUE(line().isVisible());
    EXPECT_EQ(line().windowTitle(), QStringLiteral("Production line"));
    EXPECT_EQ(line().records_file(),
              std::filesystem::path(to_std(scratch.filePath(QStringLiteral("records.sqlite")))));
    EXPECT_TRUE(line().RecordsLabel->text().startsWith(QStringLiteral("Records file")))
        << to_std(line().RecordsLabel->text());
    trigger("MenuItem22");  // Chinese
    EXPECT_EQ(line().windowTitle(), QStringLiteral("生产线测试"));
    EXPECT_EQ(line().SequenceCheck->text(), QStringLiteral("顺序测试整机"));
    // The tester command leaves the tester in learn mode: nothing is judged yet.
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("等待测试\n测试仪处于学习模式"));
}

// Keeps the records in memory and notes what the line window opens.
class NotingStores : public StationStores {
  public:
    // Notes each path it is asked to open and whether server settings came with it. It always
    // returns a fresh in-memory store and keeps a raw pointer to it. The Opened result owns the
    // store; `kept` only lets the test look inside.
    RecordResult<Opened> open(const std::filesystem::path& file,
                              const std::optional<ServerSettings>& server) override {
        opened.push_back(file);
        to_server = server.has_value();
        Opened made;
        auto store = std::make_unique<MemoryRecordStore>();
        kept = store.get();
        made.store = std::move(store);
        return made;
    }
    Reader reader(const std::filesystem::path&, const std::optional<ServerSettings>&) override {
        return {};
    }
    std::vector<std::filesystem::path> opened;
    // Starts as true so that EXPECT_FALSE later proves open ran with no server settings.
    bool to_server = true;
    MemoryRecordStore* kept = nullptr;
};

// The program hands the line window the stores it keeps its records in.
TEST_F(LineWindowTest, RecordsGoToTheStoresTheProgramHandsOver) {
    // The fake stores are installed before start_program, so the new program hands them to its
    // line window. The test then checks that exactly one open call was made, for the window's
    // records file, with no server settings.
    auto stores = std::make_shared<NotingStores>();
    station_stores = stores;
    start_program();
    finish_startup();
    trigger("MenuItem12");
    trigger("ProductionLine");
    tester().tone = [](int, int) {};
    learn_remote(1);
    hand_over(remote_key(1));
    ASSERT_EQ(stores->opened.size(), 1u);
    EXPECT_EQ(stores->opened[0], line().records_file());
    EXPECT_FALSE(stores->to_server);
    ASSERT_NE(stores->kept, nullptr);
    ASSERT_EQ(stores->kept->query({}).value().size(), 1u);
    EXPECT_EQ(stores->kept->query({}).value()[0].verdict, Verdict::Pass);
    // The yield view reads them there too.
    const auto all = line().all_records();
    ASSERT_TRUE(all);
    EXPECT_EQ(all.value().size(), 1u);
}

// Key 3 is learned and then pressed, which gives a PASS. The label's text, its font size, and a
// colour covering more than half the label are checked, along with some white pixels for the
// words.
TEST_F(LineWindowTest, BigVerdictShowsPassAndFailWithTheKeyName) {
    learn(3, QStringLiteral("VOL+"), remote_key(3));
    tester().Button4Click();
    hand_over(remote_key(3));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n3 VOL+"));
    EXPECT_GE(line().VerdictLabel->font().pixelSize(), 60);
    EXPECT_GE(line().VerdictLabel->shown_pixel_size(), 72);  // at the default size
    QImage shown = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::pass_colour()), shown.width() * shown.height() / 2);
    EXPECT_GT(pixels_of(shown, Qt::white), 500);  // the words themselves
    EXPECT_EQ(line().ExplainLabel->text(), QString());

    // Level 4 (index 3) goes from the learned 560 µs to 3 × 560 = 1680 µs. That is +200 %, far
    // outside the pass range, so nothing matches. The explanation names that level with exactly
    // these numbers.
    std::vector<double> bent = remote_key(3);
    bent[3] *= 3.0;
    hand_over(bent);
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("FAIL\nNone"));
    shown = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::fail_colour()), shown.width() * shown.height() / 2);
    EXPECT_EQ(pixels_of(shown, LineWindow::pass_colour()), 0);
    // The tester's own report is written as before; the explanation is beside it.
    EXPECT_TRUE(controls(tester()).Memo2->toPlainText().contains(QStringLiteral("None")));
    EXPECT_FALSE(controls(tester()).Memo2->toPlainText().contains(QStringLiteral("Closest")));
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
    EXPECT_EQ(records[1].levels, bent);
    EXPECT_EQ(records[1].worst_level, 4);

    trigger("MenuItem22");  // the explanation follows the language switch
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("不合格\n无匹配按键"));
    EXPECT_TRUE(line().ExplainLabel->text().contains(QStringLiteral("最接近的按键: 3 VOL+")));
}

// MUTE is learned from POWER's levels scaled by 1.05, only 5 % apart, so the warning names both
// keys. Learning VOL+ from different levels brings a warning list with no pair, and the label is
// empty again.
TEST_F(LineWindowTest, LearningAKeyTooCloseToAnotherWarnsWithBothNames) {
    learn(1, QStringLiteral("POWER"), remote_key(1));
    EXPECT_EQ(line().WarningLabel->text(), QString());
    learn(2, QStringLiteral("MUTE"), test::scaled(remote_key(1), 1.05));
    EXPECT_EQ(line().WarningLabel->text(),
              QStringLiteral("Warning: key 2 MUTE cannot be told apart at the pass range 20% "
                             "from: 1 POWER"));
    learn(3, QStringLiteral("VOL+"), remote_key(3));
    EXPECT_EQ(line().WarningLabel->text(), QString());
}

// Another window following the tester hears its events beside the line
// window, which keeps hearing them too.
TEST_F(LineWindowTest, ASecondListenerOfTheTesterLeavesTheLineWindowListening) {
    // Listeners connected with `listener` as context are disconnected when it is destroyed at the
    // end of the test. The line window's own connections must keep working alongside them.
    std::vector<int> learned;
    std::vector<int> cleared;
    QObject listener;
    QObject::connect(&tester(), &TForm1::keyLearned, &listener,
                     [&learned](int key) { learned.push_back(key); });
    QObject::connect(&tester(), &TForm1::keyCleared, &listener,
                     [&cleared](int key) { cleared.push_back(key); });
    learn(1, QStringLiteral("POWER"), remote_key(1));
    learn(2, QStringLiteral("MUTE"), test::scaled(remote_key(1), 1.05));
    EXPECT_EQ(learned, (std::vector<int>{1, 2}));
    EXPECT_TRUE(line().WarningLabel->text().contains(QStringLiteral("2 MUTE")))
        << to_std(line().WarningLabel->text());
    // In learn mode, Button5Click clears the selected key, here key 2. That emits keyCleared and
    // removes the warning.
    tester().Button3Click();
    tester().PanelClick(2);
    tester().Button5Click();
    EXPECT_EQ(cleared, (std::vector<int>{2}));
    EXPECT_EQ(line().WarningLabel->text(), QString());
}

// The warning goes when either key it names is cleared.
TEST_F(LineWindowTest, ClearingAKeyOfTheWarningTakesTheWarningAway) {
    // Runs twice, clearing MUTE (2) and then POWER (1), so that clearing either key of a pair
    // works. Each pass learns both keys again, because the last pass cleared one of them.
    for (const int cleared : {2, 1}) {
        SCOPED_TRACE(cleared);
        learn(1, QStringLiteral("POWER"), remote_key(1));
        learn(2, QStringLiteral("MUTE"), test::scaled(remote_key(1), 1.05));
        ASSERT_FALSE(line().WarningLabel->text().isEmpty());
        tester().Button3Click();
        tester().PanelClick(cleared);
        tester().Button5Click();
        ASSERT_EQ(tester().tester_state().table.key(cleared).key_learned, 0);
        EXPECT_EQ(line().WarningLabel->text(), QString());
    }
    // A warning that names another key too stays, without the cleared one.
    learn(1, QStringLiteral("POWER"), remote_key(1));
    learn(2, QStringLiteral("MUTE"), test::scaled(remote_key(1), 1.05));
    learn(3, QStringLiteral("HOME"), test::scaled(remote_key(1), 1.05));
    ASSERT_TRUE(line().WarningLabel->text().contains(QStringLiteral("2 MUTE")))
        << to_std(line().WarningLabel->text());
    tester().Button3Click();
    tester().PanelClick(1);
    tester().Button5Click();
    EXPECT_TRUE(line().WarningLabel->text().contains(QStringLiteral("2 MUTE")))
        << to_std(line().WarningLabel->text());
    EXPECT_FALSE(line().WarningLabel->text().contains(QStringLiteral("POWER")))
        << to_std(line().WarningLabel->text());
}

// Four keys in sequence mode: K1 and K2 pass, K2 is pressed again, K4 comes before K3, then the
// unit is ended with K3 still missing.
TEST_F(LineWindowTest, WholeSequenceWithAMissingAndARepeatedKey) {
    learn_remote(4);
    line().SequenceCheck->click();
    scan(QStringLiteral("SN-0042"));
    EXPECT_EQ(line().SerialLabel->text(), QStringLiteral("Serial: SN-0042"));
    // The serial moves to SerialLabel and the field is cleared, so the next scan does not get
    // appended to it.
    EXPECT_EQ(line().SerialEdit->text(), QString());  // ready for the next scan
    EXPECT_EQ(unit_keys().size(), 4);

    hand_over(remote_key(1));
    hand_over(remote_key(2));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n2 K2"));
    EXPECT_EQ(line().UnitLabel->text(), QStringLiteral("Serial: SN-0042\nnext: key 3 K3"));
    // A good key pressed again or out of order is shown in amber as what it
    // is; the key that is due stays due.
    hand_over(remote_key(2));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("REPEATED\n2 K2"));
    EXPECT_EQ(line().ExplainLabel->text(),
              QStringLiteral("pressed again: key 2 K2, waiting for key 3 K3"));
    QImage amber = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(amber, LineWindow::out_of_turn_colour()),
              amber.width() * amber.height() / 2);
    EXPECT_EQ(pixels_of(amber, LineWindow::fail_colour()), 0);
    hand_over(remote_key(4));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("OUT OF ORDER\n4 K4"));
    EXPECT_EQ(line().ExplainLabel->text(),
              QStringLiteral("out of order: key 4 K4, waiting for key 3 K3"));
    amber = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(amber, LineWindow::out_of_turn_colour()),
              amber.width() * amber.height() / 2);
    EXPECT_EQ(line().UnitLabel->text(), QStringLiteral("Serial: SN-0042\nnext: key 3 K3"));
    EXPECT_EQ(unit_keys(), QStringList({QStringLiteral("✔ 1 K1 - passed"),
                                        QStringLiteral("✔ 2 K2 - passed, repeated ×1"),
                                        QStringLiteral("○ 3 K3 - waiting"),
                                        QStringLiteral("✔ 4 K4 - passed out of order")}));
    ASSERT_TRUE(line().UnitDoneButton->isEnabled());

    // Ending the unit marks K3 as missing and fails the whole unit. The unit's key list then shows
    // K3 with a cross.
    line().UnitDoneButton->click();
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("UNIT FAIL\nSN-0042"));
    const QImage shown = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::fail_colour()), shown.width() * shown.height() / 2);
    EXPECT_EQ(line().ExplainLabel->text(),
              QStringLiteral("Missing: 3 K3; Repeated: 2 K2; Out of order: 4 K4"));
    EXPECT_EQ(line().UnitKeysList->item(2)->text(), QStringLiteral("✘ 3 K3 - missing"));
    // When LUMIVEX_SCREENSHOT_DIR is set, the finished window is saved as line.png there.
    // Otherwise nothing is written.
    if (const QByteArray folder = qgetenv("LUMIVEX_SCREENSHOT_DIR"); !folder.isEmpty())
        line().grab().save(QString::fromUtf8(folder) + QStringLiteral("/line.png"));
    // With the unit ended, the button turns off and the serial is cleared until the next scan.
    EXPECT_FALSE(line().UnitDoneButton->isEnabled());
    EXPECT_EQ(line().SerialLabel->text(), QString());

    // 4 press records, then 1 unit record, all under the scanned serial. The unit record lists K3
    // as its only missing key.
    const auto records = kept_records();
    ASSERT_EQ(records.size(), 5u);
    for (const Record& record : records)
        EXPECT_EQ(record.serial, "SN-0042");
    EXPECT_EQ(records[4].kind, RecordKind::Unit);
    EXPECT_EQ(records[4].verdict, Verdict::Fail);
    EXPECT_EQ(records[4].keys_missing, (std::vector<KeyRef>{{3, "K3"}}));
    // Each press is recorded as what it was: no key failed a press.
    std::vector<int> judged_as;
    // The repeated and out-of-order presses are still recorded as passes of the keys pressed, in
    // press order: 1, 2, 2, 4.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].verdict, Verdict::Pass) << i;
        judged_as.push_back(records[i].key_expected->number);
    }
    EXPECT_EQ(judged_as, (std::vector<int>{1, 2, 2, 4}));
    // The mode is a setting of the station.
    const auto saved =
        read_line_settings(line_settings_path(std::filesystem::path(to_std(settings_file))));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->sequence_mode);
}

// The third in-order key completes the unit, so UNIT PASS appears with no Unit done click. The
// last record is the unit's.
TEST_F(LineWindowTest, AllKeysInOrderPassTheUnitByThemselves) {
    learn_remote(3);
    line().SequenceCheck->click();
    scan(QStringLiteral("SN-1"));
    for (int k = 1; k <= 3; ++k)
        hand_over(remote_key(k));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("UNIT PASS\nSN-1"));
    const QImage shown = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::pass_colour()), shown.width() * shown.height() / 2);
    EXPECT_EQ(kept_records().back().kind, RecordKind::Unit);
}

// With a serial required, a capture without a scanned serial still gets judged and written to the
// report. The window only asks for the serial.
TEST_F(LineWindowTest, ScannerInputWhenASerialIsRequired) {
    learn_remote(2);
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
    // The capture taken before the scan was recorded with an empty serial; the one after it
    // carries SN-77.
    EXPECT_EQ(records[0].serial, "");
    EXPECT_EQ(records[1].serial, "SN-77");
}

TEST_F(LineWindowTest, FileThatIsNotADatabaseNeverStopsTesting) {
    // The program is stopped first so that it is not holding the file when the test overwrites it
    // with text that is not a database. The program is then started on that file.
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
    // The capture is judged, but since it could not be stored, the window shows NOT RECORDED
    // instead of PASS. The record is held in memory.
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("NOT RECORDED\n1 K1"));
    EXPECT_EQ(report_lines(), 1);
    EXPECT_TRUE(line().RecordsLabel->text().contains(QStringLiteral("1 records kept in memory")))
        << to_std(line().RecordsLabel->text());
    QFile file(scratch.filePath(QStringLiteral("records.sqlite")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text file is left exactly as it was written, byte for byte.
    EXPECT_EQ(file.readAll(), QByteArray("these are not records\n"));  // left alone

    // Pointed at a good file, the station hands it the waiting record.
    line().session.set_store(std::make_unique<MemoryRecordStore>());
    EXPECT_EQ(line().session.store()->query({}).value().size(), 1u);
}

TEST_F(LineWindowTest, FullDiskShowsTheProblemAndTestingGoesOn) {
    learn_remote(1);
    // A database capped at 16 pages is filled by committing records until a commit fails, giving
    // up after 500. ASSERT_FALSE makes sure it really is full before the line window is given it.
    SqliteOptions small;
    small.max_pages = 16;
    auto store = SqliteRecordStore::open(
        scratch.filePath(QStringLiteral("small.sqlite")).toStdString(), small);
    ASSERT_TRUE(store);
    RecordStatus committed = Ok{};
    // Each sample gets its own time (start + i ms) and serial (U0, U1, ...), so no two records are
    // alike.
    for (int i = 0; i < 500 && committed; ++i)
        committed = store.value()->commit(test::sample_record(
            "S1", 1714550400000 + i, test::numbered("U", i), Verdict::Pass, RecordKind::Capture));
    ASSERT_FALSE(committed);
    line().use_store(std::move(store.value()));

    int tones = 0;
    // Counts tones, to prove that a pass that could not be stored is never sounded.
    tester().tone = [&tones](int, int) { ++tones; };
    hand_over(remote_key(1));
    hand_over(remote_key(1));
    // The tester writes its report as always, but a pass that was not
    // recorded is not shown or sounded as one.
    EXPECT_EQ(report_lines(), 2);
    EXPECT_EQ(tones, 0);
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("NOT RECORDED\n1 K1"));
    const QImage shown = line().VerdictLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::not_recorded_colour()),
              shown.width() * shown.height() / 2);
    EXPECT_EQ(pixels_of(shown, LineWindow::pass_colour()), 0);
    EXPECT_TRUE(line().ExplainLabel->text().contains(QStringLiteral("was not saved")))
        << to_std(line().ExplainLabel->text());
    // The records state gives the cause, the count held in memory (2, one for each capture), and
    // that testing continues.
    const QString state = line().RecordsLabel->text();
    EXPECT_TRUE(state.contains(QStringLiteral("The disk is full"))) << to_std(state);
    EXPECT_TRUE(state.contains(QStringLiteral("2 records kept in memory"))) << to_std(state);
    EXPECT_TRUE(state.contains(QStringLiteral("testing goes on"))) << to_std(state);
}

TEST_F(LineWindowTest, SettingsAreKeptBesideTheSettingsFileWithoutAPassword) {
    // Station and operator are applied with the Apply button. The first record then carries both,
    // including the non-ASCII operator name.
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

    // A second start reads the same settings back into the fields. The settings file line.json
    // must not contain the word password.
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
    // (QTRY_* would only return early inside a gtest test, never fail it.)
    EXPECT_TRUE(test::wait_until(
        [&] { return records_state().contains(QStringLiteral("kept on this station")); }, 10000))
        << to_std(records_state());
    // The record waits in the station's file, in the queue for the server.
    auto queue = SqliteRecordStore::open(line().records_file());
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue.value()->queued_count().value(), 1);
    EXPECT_EQ(kept_records().size(), 1u);
}

// FileDialog::answer_next answers the next file dialog with `csv`, so the export runs with no one
// at the keyboard. The file must have an id header row and a row that names key 1 as 1=K1.
TEST_F(LineWindowTest, ExportWritesTheRecordsAsCsv) {
    learn_remote(1);
    hand_over(remote_key(1));
    const QString csv = scratch.filePath(QStringLiteral("out.csv"));
    FileDialog::answer_next(csv);
    line().ExportButton->click();
    EXPECT_TRUE(line().RecordsLabel->text().contains(QStringLiteral("Records exported: 1")))
        << to_std(line().RecordsLabel->text());
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().split('\n');
    ASSERT_GE(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("id,"));
    EXPECT_TRUE(rows[1].contains("1=K1"));
}

TEST_F(LineWindowTest, AKeyThatComparesNoLevelsIsFlaggedWhenLearnedAndNamedWhenItFails) {
    // Key 5 was never selected before: learned before its first flash tick,
    // it keeps the limit 0 and can never pass.
    learn(1, QStringLiteral("POWER"), remote_key(1));
    // Key 5 is selected and captured with no Timer2Timer tick, so it is learned with level limit
    // 0, as the assertions confirm.
    tester().Button3Click();
    tester().PanelClick(5);
    hand_over(remote_key(5));
    ASSERT_EQ(tester().tester_state().table.key(5).key_learned, 1);
    ASSERT_EQ(tester().tester_state().table.key(5).key_level_limit, 0);
    EXPECT_EQ(line().WarningLabel->text(),
              QStringLiteral("Warning: these keys compare no levels (level limit 0) and can never "
                             "pass: 5. Set the level limit and learn them again."));

    // Its panel carries the mark and says why.
    KeyPanel* panel = controls(tester()).Panel(5);
    EXPECT_TRUE(panel->suspect());
    EXPECT_FALSE(controls(tester()).Panel(1)->suspect());
    const QImage marked = panel->grab().toImage();
    const QPoint inside = panel->suspect_mark().topRight() + QPoint(-2, 2);
    EXPECT_EQ(marked.pixelColor(inside), KeyPanel::suspect_colour());
    EXPECT_NE(controls(tester()).Panel(1)->grab().toImage().pixelColor(inside),
              KeyPanel::suspect_colour());
    EXPECT_TRUE(panel->toolTip().startsWith(QStringLiteral("Level limit 0")))
        << to_std(panel->toolTip());

    // Its own press passes nothing; the explanation names it, not key 1.
    tester().Button4Click();
    hand_over(remote_key(5));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("FAIL\nNone"));
    const QString why = line().ExplainLabel->text();
    EXPECT_TRUE(
        why.startsWith(QStringLiteral("Closest key: 5's levels match the capture, but "
                                      "its level limit is 0")))
        << to_std(why);

    // Learned again with a limit, the key passes and the warning is gone.
    tester().Button3Click();
    tester().PanelClick(5);
    EXPECT_EQ(controls(tester()).Edit2->text(),
              QStringLiteral("0"));  // the box shows the key's limit
    controls(tester()).Edit2->setText(QStringLiteral("72"));
    tester().Timer2Timer();
    hand_over(remote_key(5));
    EXPECT_EQ(line().WarningLabel->text(), QString());
    EXPECT_FALSE(panel->suspect());
    tester().Button4Click();
    hand_over(remote_key(5));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n5"));
}

TEST_F(LineWindowTest, ATestFileWithKeysOfLimitZeroIsFlaggedWhenOpened) {
    // A test file whose first key, POWER, has MAX0 in its header and whose second key, MUTE, has
    // MAX72. Opening it marks only key 1 and warns about it by number and name.
    const QString file = scratch.filePath(QStringLiteral("zero.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(
            "P1_test NPOWER W4 MAX0\r\n1H_9000 2L_4500 3H_560 4L_560 \r\n"
            "P2_test NMUTE W4 MAX72\r\n1H_9000 2L_4500 3H_560 4L_1690 \r\nend_test\r\n");
    }
    FileDialog::answer_next(file);
    tester().Button1Click();
    ASSERT_EQ(tester().tester_state().table.key(1).key_learned, 1);
    EXPECT_TRUE(controls(tester()).Panel(1)->suspect());
    EXPECT_FALSE(controls(tester()).Panel(2)->suspect());
    EXPECT_EQ(line().WarningLabel->text(),
              QStringLiteral("Warning: these keys compare no levels (level limit 0) and can never "
                             "pass: 1 POWER. Set the level limit and learn them again."));
}

// A remote with the wrong crystal: the right levels on a carrier outside the
// key's range fail, from a source that measures the carrier; the box (no
// carrier) is judged on its levels, and the window says the range went
// unchecked. The ranges are kept beside the test file.
TEST_F(LineWindowTest, AKeysCarrierRangeFailsAWrongCarrierAndTravelsWithTheTestFile) {
    learn(1, QStringLiteral("POWER"), remote_key(1));
    // The window of ranges: a row that is no range is refused, then 37.5-38.5 kHz.
    CarrierRangesDialog* dialog = line().CarrierClick();
    ASSERT_EQ(dialog->table()->rowCount(), 1);
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // 39 to 37 has its low end above its high end, so OK is refused. The dialog stays open with
    // the problem stated, and no range is stored.
    dialog->table()->item(0, 1)->setText(QStringLiteral("39"));
    dialog->table()->item(0, 2)->setText(QStringLiteral("37"));
    ok->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->problem()->text(),
              QStringLiteral("Key 1 POWER: not a carrier range (both kHz numbers, from not above "
                             "to)"));
    EXPECT_TRUE(tester().carrier_ranges().empty());
    dialog->table()->item(0, 1)->setText(QStringLiteral("37.5"));
    dialog->table()->item(0, 2)->setText(QStringLiteral("38.5"));
    ok->click();
    // 37.5 to 38.5 kHz is stored in Hz as 37 500 to 38 500 for key 1.
    EXPECT_EQ(tester().carrier_ranges(), (CarrierRanges{{1, {37'500, 38'500}}}));
    tester().Button4Click();

    // Feeds the capture through the main form as a source capture with a measured carrier. It
    // waits for Timer1, then returns the report's last line.
    const auto from_source = [&](double carrier_hz) {
        const std::vector<double> levels = remote_key(1);
        main_form().ReceiveCapture(SourceCapture{levels, carrier_hz, 0.33});
        EXPECT_TRUE(test::wait_until([&] { return !controls(tester()).Timer1->isActive(); }, 5000));
        return controls(tester()).Memo2->document()->lastBlock().text();
    };
    // At 36 kHz, below 37 500 Hz, key 1's right levels fail. At 38.1 kHz, inside the range, they
    // pass and the carrier warning goes away.
    EXPECT_EQ(from_source(36'000), QStringLiteral("1:  None "));
    EXPECT_TRUE(line().WarningLabel->text().contains(
        QStringLiteral("Wrong carrier 36.0 kHz: key 1 POWER requires 37.5-38.5 kHz")))
        << to_std(line().WarningLabel->text());
    EXPECT_EQ(from_source(38'100), QStringLiteral("2:  key POWER passed "));
    EXPECT_FALSE(line().WarningLabel->text().contains(QStringLiteral("carrier")));
    // The box gives levels with no carrier. So key 1 passes on its levels, and the window warns
    // that carrier ranges went unchecked.
    hand_over(remote_key(1));  // the box
    EXPECT_EQ(controls(tester()).Memo2->document()->lastBlock().text(),
              QStringLiteral("3:  key POWER passed "));
    EXPECT_TRUE(line().WarningLabel->text().contains(
        QStringLiteral("This source measures no carrier: the keys' carrier ranges are not "
                       "checked")));

    // Saved with the test file, and back when it is opened.
    const QString file = scratch.filePath(QStringLiteral("remote.txt"));
    FileDialog::answer_next(file);
    tester().Button2Click();
    const std::filesystem::path beside = to_path(file + QStringLiteral(".carriers.json"));
    ASSERT_TRUE(std::filesystem::exists(beside));
    tester().set_carrier_ranges({});
    FileDialog::answer_next(file);
    tester().Button1Click();
    EXPECT_EQ(tester().carrier_ranges(), (CarrierRanges{{1, {37'500, 38'500}}}));
    // A ranges file that cannot be read is said, and nothing is checked.
    {
        // The ranges file is overwritten with a range whose low end (39 000) is above its high end
        // (1). Opening the test file then leaves no ranges at all and warns that they cannot be
        // read.
        std::ofstream broken(beside, std::ios::trunc);
        broken << "{\"carrier_ranges\": 1, \"keys\": {\"1\": {\"low_hz\": 39000, \"high_hz\": 1}}}";
    }
    FileDialog::answer_next(file);
    tester().Button1Click();
    EXPECT_TRUE(tester().carrier_ranges().empty());
    EXPECT_TRUE(line().WarningLabel->text().startsWith(
        QStringLiteral("The carrier ranges beside the test file cannot be read")))
        << to_std(line().WarningLabel->text());
}

TEST_F(LineWindowTest, TheVerdictKeepsItsPlaceWithLongNamesAndGrowsWithTheWindow) {
    // All three keys are learned from the same levels, so one capture matches all of them. That
    // produces a long two-line verdict naming three keys.
    const auto levels = remote_key(1);
    learn(1, QStringLiteral("POWER"), levels);
    learn(2, QStringLiteral("KEY2"), levels);
    learn(9, QStringLiteral("VOLUME UP (LONG NAME)"), levels);
    tester().Button4Click();
    line().resize(1000, 660);
    QApplication::processEvents();
    const QSize before = line().size();
    hand_over(levels);
    QApplication::processEvents();
    const QString verdict = QStringLiteral("PASS\n1 POWER, 2 KEY2, 9 VOLUME UP (LONG NAME)");
    EXPECT_EQ(line().VerdictLabel->text(), verdict);
    EXPECT_EQ(line().size(), before);
    // Everything on the right is still inside the window.
    for (QWidget* control : std::initializer_list<QWidget*>{
             line().SerialEdit, line().UnitDoneButton, line().ExportButton, line().YieldButton}) {
        const QRect in_window(control->mapTo(&line(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(line().rect().contains(QRect(in_window.topLeft(), QSize(1, 1))))
            << control->objectName().toStdString();
        EXPECT_LE(in_window.right(), line().width()) << control->objectName().toStdString();
    }
    // The text shrank to fit the area, whole.
    FitLabel& label = *line().VerdictLabel;
    EXPECT_EQ(label.shown_text(), verdict);
    QFont shown_font = label.font();
    shown_font.setPixelSize(label.shown_pixel_size());
    // The second line, the longest one, fits the label's contents width at the pixel size that is
    // actually shown.
    EXPECT_LE(QFontMetrics(shown_font).horizontalAdvance(verdict.section(QLatin1Char('\n'), 1)),
              label.contentsRect().width());

    // Larger window, larger verdict.
    const int at_default = label.shown_pixel_size();
    // The shown size grows with a bigger window and returns to exactly the default size when the
    // window is resized back.
    line().resize(1900, 1000);
    QApplication::processEvents();
    EXPECT_GT(label.shown_pixel_size(), at_default);
    line().resize(before);
    QApplication::processEvents();
    EXPECT_EQ(label.shown_pixel_size(), at_default);

    // Too long even for the smallest type: cut, with the whole text as tooltip.
    const QString endless =
        QStringLiteral("PASS\n") + QString(QStringLiteral("VOLUME UP ")).repeated(40);
    label.setText(endless);
    EXPECT_EQ(line().size(), before);
    EXPECT_NE(label.shown_text(), endless);
    EXPECT_TRUE(label.shown_text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.shown_pixel_size(), FitLabel::kSmallest);
    EXPECT_EQ(label.text(), endless);
}

TEST_F(LineWindowTest, TheSerialAndTheNextKeyAreShownLargeAndWaitingSaysWhy) {
    // Before any key is learned, the tester is in learn mode and the verdict gives that as the
    // reason for waiting. In test mode it just says Waiting.
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("Waiting\ntester is in learn mode"));
    learn_remote(3);
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("Waiting"));
    tester().Button3Click();
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("Waiting\ntester is in learn mode"));
    tester().Button4Click();

    // In sequence mode, UnitLabel names the serial and the next key due, and moves on from K1 to
    // K2 after K1 passes.
    line().SequenceCheck->click();
    scan(QStringLiteral("SN-0042"));
    EXPECT_EQ(line().UnitLabel->text(), QStringLiteral("Serial: SN-0042\nnext: key 1 K1"));
    hand_over(remote_key(1));
    EXPECT_EQ(line().UnitLabel->text(), QStringLiteral("Serial: SN-0042\nnext: key 2 K2"));
    // In the verdict area, white on its colour, in type of a size that reads
    // from two metres.
    EXPECT_GE(line().UnitLabel->shown_pixel_size(), 30);
    EXPECT_EQ(line().UnitLabel->shown_text(), line().UnitLabel->text());
    EXPECT_TRUE(line().VerdictArea->isAncestorOf(line().UnitLabel));
    const QImage shown = line().UnitLabel->grab().toImage();
    EXPECT_GT(pixels_of(shown, LineWindow::pass_colour()), shown.width() * shown.height() / 2);
    EXPECT_GT(pixels_of(shown, Qt::white), 300);
}

TEST_F(LineWindowTest, APassIsRecordedBeforeItsReportLineAndToneCome) {
    learn_remote(1);
    // The tone and the report each record how many records are in the file at the moment they
    // happen. If both see 1, the record was committed before either one.
    std::vector<std::size_t> at_tone;
    std::vector<std::size_t> at_report;
    tester().tone = [&](int, int) { at_tone.push_back(kept_records().size()); };
    // Memo2 also sends textChanged when it is emptied, so only a change that leaves text counts as
    // the report line.
    QObject::connect(controls(tester()).Memo2, &QPlainTextEdit::textChanged, &line(), [&] {
        if (!controls(tester()).Memo2->toPlainText().isEmpty())
            at_report.push_back(kept_records().size());
    });
    hand_over(remote_key(1));
    EXPECT_EQ(at_tone, std::vector<std::size_t>{1});
    ASSERT_FALSE(at_report.empty());
    EXPECT_EQ(at_report.front(), 1u);
}

TEST_F(LineWindowTest, AScannerReachesTheSerialFieldFromAnyWidget) {
    learn_remote(1);
    // The window reads time from `clock`. Keys that arrive with no time passing between them count
    // as a scanner burst, and keys 300 ms apart count as typing.
    std::int64_t clock = 0;
    line().scan_clock = [&clock] { return clock; };

    // A burst typed into the station field, the unit's list or the tester's
    // memo: the serial field takes it, the widget keeps what it had.
    line().StationEdit->setText(QStringLiteral("L3-S2"));
    // A burst goes to the serial field even when it is typed into another widget, and that
    // widget's text does not change.
    scan_into(line().StationEdit, QStringLiteral("SN-100"));
    EXPECT_EQ(line().SerialLabel->text(), QStringLiteral("Serial: SN-100"));
    EXPECT_EQ(line().StationEdit->text(), QStringLiteral("L3-S2"));
    scan_into(line().UnitKeysList, QStringLiteral("SN-101"));
    EXPECT_EQ(line().SerialLabel->text(), QStringLiteral("Serial: SN-101"));
    const QString memo = controls(tester()).Memo1->toPlainText();
    scan_into(controls(tester()).Memo1, QStringLiteral("SN-102"));
    EXPECT_EQ(line().SerialLabel->text(), QStringLiteral("Serial: SN-102"));
    EXPECT_EQ(controls(tester()).Memo1->toPlainText(), memo);

    // Typed by hand (far apart), the keys reach their widget.
    line().StationEdit->clear();
    for (const QChar typed : QStringLiteral("L4")) {
        clock += 300;
        QTest::keyClick(line().StationEdit, typed.toLatin1());
    }
    EXPECT_TRUE(
        test::wait_until([&] { return line().StationEdit->text() == QStringLiteral("L4"); }, 5000))
        << "never true: line().StationEdit->text() == QStringLiteral(\"L4\")";
    EXPECT_EQ(line().SerialLabel->text(), QStringLiteral("Serial: SN-102"));

    // A code holding a Tab or an Escape is refused whole, and the field emptied.
    for (const Qt::Key control : {Qt::Key_Tab, Qt::Key_Escape}) {
        line().SerialEdit->setFocus();
        QTest::keyClicks(line().SerialEdit, QStringLiteral("SN"));
        QTest::keyClick(line().SerialEdit, control);
        QTest::keyClicks(line().SerialEdit, QStringLiteral("77"));
        QTest::keyClick(line().SerialEdit, Qt::Key_Return);
        EXPECT_TRUE(line().SerialLabel->text().contains(QStringLiteral("control character")))
            << to_std(line().SerialLabel->text());
        EXPECT_EQ(line().SerialEdit->text(), QString());
        EXPECT_EQ(line().session.context.serial, "SN-102");
        clock += 1000;
    }
    // The same code typed into another widget is refused too.
    QTest::keyClicks(line().UnitKeysList, QStringLiteral("SN"));
    QTest::keyClick(line().UnitKeysList, Qt::Key_Tab);
    QTest::keyClicks(line().UnitKeysList, QStringLiteral("88"));
    QTest::keyClick(line().UnitKeysList, Qt::Key_Return);
    EXPECT_TRUE(line().SerialLabel->text().contains(QStringLiteral("control character")));
    EXPECT_EQ(line().session.context.serial, "SN-102");
}

// A reader that finishes only once the GUI thread has handled an event
// posted after the reading began, or gives up after a long while.
struct ReaderThatNeedsTheGuiThread {
    // The flags are shared pointers, so the queued lambda holds its own reference to `handled` and
    // does not depend on this struct.
    std::shared_ptr<std::atomic<bool>> handled = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
    std::vector<Record> records;

    // The returned reader captures `this`, so the struct must live until the reading ends. It
    // posts a queued event to `context` and polls `handled` every 10 ms, up to 1000 times (about
    // 10 s). `released` ends up true only if the GUI thread handled that event while the reader
    // was still waiting.
    LineWindow::RecordsReader reader(QObject* context) {
        return [this, context](TaskProgress&) -> RecordResult<std::vector<Record>> {
            QMetaObject::invokeMethod(
                context, [h = handled] { *h = true; }, Qt::QueuedConnection);
            for (int i = 0; i < 1000 && !*handled; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            *released = handled->load();
            return records;
        };
    }
};

TEST_F(LineWindowTest, ExportAndYieldReadOnAWorkerWhileTheWindowHandlesEvents) {
    ReaderThatNeedsTheGuiThread slow;
    slow.records.push_back(test::sample_record("S1", 1714550400000, "SN-1", Verdict::Pass));
    // Export and the yield view both read through this reader. `released` being true after each
    // click proves the window kept handling events while the reading ran.
    line().set_records_reader(slow.reader(&line()));

    const QString csv = scratch.filePath(QStringLiteral("out.csv"));
    FileDialog::answer_next(csv);
    line().ExportButton->click();
    EXPECT_TRUE(*slow.released);
    EXPECT_TRUE(line().RecordsLabel->text().contains(QStringLiteral("Records exported: 1")))
        << to_std(line().RecordsLabel->text());
    EXPECT_TRUE(QFile::exists(csv));
    // Only the final CSV exists; the .part file written on the way is gone.
    EXPECT_FALSE(QFile::exists(csv + QStringLiteral(".part")));

    *slow.handled = false;
    *slow.released = false;
    trigger("ProductionYield");
    EXPECT_TRUE(*slow.released);
    EXPECT_TRUE(program->yield_window->isVisible());
}

TEST_F(LineWindowTest, ACancelledExportLeavesNoFileAndSaysSo) {
    std::vector<Record> many;
    // 3000 records with distinct times and serials, returned only after the reader stops waiting.
    for (int i = 0; i < 3000; ++i)
        many.push_back(
            test::sample_record("S1", 1714550400000 + i, test::numbered("SN", i), Verdict::Pass));
    // The reader waits to be cancelled (or gives up after a long while).
    line().set_records_reader([&many](TaskProgress& progress) -> RecordResult<std::vector<Record>> {
        for (int i = 0; i < 1000 && !progress.cancelled; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return many;
    });
    // The zero-delay timer fires once the event loop runs during the export's wait, and cancels
    // the running task.
    QTimer::singleShot(0, &line(), [] { BackgroundTask::cancel(); });
    const QString csv = scratch.filePath(QStringLiteral("cancelled.csv"));
    FileDialog::answer_next(csv);
    line().ExportButton->click();
    // After the click returns, the task has stopped, and neither the CSV nor its .part file
    // exists.
    EXPECT_FALSE(BackgroundTask::running());
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_FALSE(QFile::exists(csv + QStringLiteral(".part")));
    EXPECT_TRUE(
        line().RecordsLabel->text().contains(QStringLiteral("Records not exported: Cancelled")))
        << to_std(line().RecordsLabel->text());

    // Cancelled while reading for the yield view: the view says so.
    QTimer::singleShot(0, &line(), [] { BackgroundTask::cancel(); });
    const auto read = line().all_records();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().code, RecordError::Code::Cancelled);
}

TEST_F(LineWindowTest, TheLineWindowFitsASmallScreen) {
    // Its default size leaves room for a title bar and a task bar on a
    // 1366 x 768 screen; at that size every control is reachable.
    line().resize(1000, 660);
    QApplication::processEvents();
    EXPECT_LE(line().minimumSizeHint().height(), 660);
    EXPECT_LE(line().minimumSizeHint().width(), 1000);
    // The right-hand controls sit in the RightScroll area. Each one, once scrolled to, must be
    // wholly visible in the viewport.
    auto* scroll = line().findChild<QScrollArea*>(QStringLiteral("RightScroll"));
    ASSERT_NE(scroll, nullptr);
    for (QWidget* control : std::initializer_list<QWidget*>{
             line().SerialEdit, line().ApplyButton, line().ExportButton, line().YieldButton}) {
        scroll->ensureWidgetVisible(control);
        const QPoint at = control->mapTo(scroll->viewport(), QPoint(0, 0));
        EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(at, control->size())))
            << control->objectName().toStdString();
    }
}

TEST_F(LineWindowTest, YieldViewNamesBothYieldsAndTheTestFileSavedInThisSession) {
    YieldWindow& yield = *program->yield_window;
    // Groups the yield by test file. Records judged before the key table was saved fall into one
    // group named (table not saved).
    yield.GroupCombo->setCurrentIndex(static_cast<int>(YieldGroup::TestFile));
    // Learned and judged before the table is a file: a group of its own, named.
    learn_remote(1);
    hand_over(remote_key(1));
    yield.refresh();
    ASSERT_EQ(yield.YieldTable->rowCount(), 1);
    EXPECT_EQ(yield.YieldTable->item(0, 0)->text(), QStringLiteral("(table not saved)"));

    // Saved now: the records judged after it name the file.
    FileDialog::answer_next(scratch.filePath(QStringLiteral("bench remote")));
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
    EXPECT_EQ(ticks, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
}

// Records that could not be written at Exit are kept beside the database,
// the operator is told how many, and the next start writes them.
TEST_F(LineWindowTest, ExitKeepsWaitingRecordsForTheNextStart) {
    // The records path is filled with text that is not a database before the start, so both
    // captures (a pass, then key 7 judged as a fail) wait in memory.
    const auto db = scratch_path("records.sqlite");
    restart([&] { std::ofstream(db) << "these are not records\n"; });
    learn_remote(1);
    hand_over(remote_key(1));
    hand_over(remote_key(7));
    EXPECT_TRUE(records_state().contains(QStringLiteral("2 records kept in memory")));

    // Exit (N4) with records waiting: the program exits with code 0 and keeps them in the spill
    // file beside the database. One message says how many there are and where.
    MessageCollector messages;
    trigger("N4");
    EXPECT_EQ(exit_codes, std::vector<int>{0});
    const auto spill = LineSession::spill_path(db);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(to_std(messages.messages().front()),
              "2 records could not be written to " + db.string() + "; they are kept in " +
                  spill.string() + " and written at the next start");
    ASSERT_TRUE(std::filesystem::exists(spill));

    // Mended, the next start writes them before anything is tested.
    std::filesystem::remove(db);
    restart();
    EXPECT_FALSE(std::filesystem::exists(spill));
    const auto records = kept_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].verdict, Verdict::Pass);
    EXPECT_EQ(records[1].verdict, Verdict::Fail);
    EXPECT_TRUE(records_state().contains(
        QStringLiteral("2 records left waiting at the last exit were written to")))
        << to_std(records_state());
}

// Neither written nor kept: the operator chooses, and may stay.
TEST_F(LineWindowTest, ExitAsksWhenWaitingRecordsCannotBeKept) {
    // A regular file is put where the records file's folder should be, and the settings point the
    // records file inside it. That way records can be neither written nor spilled.
    restart([&] {
        std::ofstream(scratch_path("blocker")) << "a file where a folder should be\n";
        LineSettings settings;
        settings.records_file = (scratch_path("blocker") / "records.sqlite").string();
        ASSERT_TRUE(write_line_settings(line_settings_path(to_path(settings_file)), settings));
    });
    learn_remote(1);
    hand_over(remote_key(1));
    MessageCollector messages;
    // Answering no to the question keeps the program running. Closing the main window is refused
    // too, which asks a second time, so two messages in all. The record still waits in the
    // session.
    messages.answer(false);
    trigger("N4");
    EXPECT_TRUE(exit_codes.empty());
    EXPECT_FALSE(main_form().close());  // closing the window is refused the same way
    ASSERT_EQ(messages.messages().size(), 2);
    const std::string question = to_std(messages.messages().front());
    EXPECT_TRUE(question.starts_with("1 records can neither be written to ")) << question;
    EXPECT_TRUE(question.ends_with("Exiting loses them. Exit anyway?")) << question;
    EXPECT_EQ(line().session.waiting().size(), 1u);

    // Answering yes exits with code 0, and the waiting record is lost.
    messages.answer(true);
    trigger("N4");
    EXPECT_EQ(exit_codes, std::vector<int>{0});
}

// A file locked by another program at start is opened once it is free,
// without another capture, and the waiting records are written.
TEST_F(LineWindowTest, StoreLockedAtStartIsOpenedOnceFreed) {
    const auto db = scratch_path("records.sqlite");
    std::optional<WriteLock> lock;
    restart([&] {
        // The database is made before the lock is taken. The temporary store is destroyed at once,
        // so only the WriteLock holds the file when the program starts.
        ASSERT_TRUE(SqliteRecordStore::open(db));
        ASSERT_TRUE(lock.emplace(db).held());
    });
    learn_remote(1);
    hand_over(remote_key(1));
    // The record waits in memory: not kept yet, so the pass is not shown as one.
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("NOT RECORDED\n1 K1"));
    EXPECT_TRUE(records_state().contains(QStringLiteral("Another program holds")))
        << to_std(records_state());
    EXPECT_TRUE(records_state().contains(QStringLiteral("1 records kept in memory")));
    // Releasing the lock frees the file. With no further capture, the session must write its
    // waiting record within 10 s, and the state no longer mentions memory.
    lock.reset();
    ASSERT_TRUE(test::wait_until([&] { return line().session.waiting().empty(); }, 10000));
    EXPECT_EQ(kept_records().size(), 1u);
    EXPECT_FALSE(records_state().contains(QStringLiteral("kept in memory")));
}

// The records file moved away while the station runs: the next record goes
// to a new file at the path, and the operator is told.
TEST_F(LineWindowTest, RecordsFileMovedAwayIsMadeAgain) {
    learn_remote(1);
    hand_over(remote_key(1));
    ASSERT_EQ(kept_records().size(), 1u);
    const auto db = scratch_path("records.sqlite");
    // The records file is renamed while the station runs. The next capture makes a new file at the
    // same path and still shows PASS, while the archive keeps its one record.
    std::filesystem::rename(db, scratch_path("archive.sqlite"));
    hand_over(remote_key(1));
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("PASS\n1 K1"));
    EXPECT_TRUE(records_state().contains(QStringLiteral("was moved or deleted")))
        << to_std(records_state());
    EXPECT_TRUE(line().session.waiting().empty());
    EXPECT_EQ(kept_records().size(), 1u);  // the new file
    SqliteOptions reading;
    reading.read_only = true;
    auto archive = SqliteRecordStore::open(scratch_path("archive.sqlite"), reading);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive.value()->query({})->size(), 1u);
}

// A queue left by the last run goes to the server at start, before the
// line window opens or anything is captured.
TEST_F(LineWindowTest, QueueLeftAtExitIsSentAtStart) {
    // Before the start, the settings target an unreachable server and the records file gets one
    // record queued for the server.
    program.reset();
    LineSettings settings;
    settings.target = RecordsTarget::Server;
    settings.server.host = "127.0.0.1";
    settings.server.port = 1;  // nothing listens: the attempt is refused at once
    settings.server.database = "ir_records";
    settings.server.user = "line3";
    ASSERT_TRUE(write_line_settings(line_settings_path(to_path(settings_file)), settings));
    SqliteOptions queueing;
    queueing.queue_for_server = true;
    {
        auto store = SqliteRecordStore::open(scratch_path("records.sqlite"), queueing);
        ASSERT_TRUE(store);
        ASSERT_TRUE(
            store.value()->commit(test::sample_record("S1", 1714550400000, "U1", Verdict::Pass)));
    }
    start_program();
    finish_startup();
    // Only finish_startup runs, with no menu, so the line window is not open. The queue is still
    // sent at start, and the attempt ends with the record kept on the station.
    EXPECT_FALSE(line().isVisible());
    EXPECT_TRUE(test::wait_until(
        [&] { return records_state().contains(QStringLiteral("kept on this station")); }, 10000))
        << to_std(records_state());
}

// The yield view over records of three stations and two days.
class YieldViewTest : public testing::Test {
  protected:
    // Builds 120 records: for each i from 0 to 59, one default record and one capture, one hour
    // apart, going round the three stations by i % 3. A record fails when i % 6 == 2 (the third
    // station on even i) or i % 13 == 4. For example, i = 2 fails at L3-S3, i = 4 fails at L3-S2,
    // and i = 5 passes.
    static std::vector<Record> line_records() {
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
            // The capture's worst deviation is 8 plus (i % 6) × 1.9 at the third station, and (i %
            // 6) × 1.9 elsewhere. For example, i = 5 gives 8 + 9.5 = 17.5 and i = 0 gives 0.
            press.worst_deviation_percent = (i % 3 == 2 ? 8 : 0) + (i % 6) * 1.9;
            records.push_back(press);
        }
        return records;
    }
    UiLanguage language{Language::English};
};

TEST_F(YieldViewTest, TableChartAndHistogramShowTheCoreFigures) {
    const std::vector<Record> records = line_records();
    // The reader hands back the same record list at each refresh. The view's rows must equal
    // yield_rows for the chosen grouping.
    YieldWindow view([&] { return RecordResult<std::vector<Record>>(records); }, language);
    view.resize(900, 700);
    view.show();
    view.GroupCombo->setCurrentIndex(static_cast<int>(YieldGroup::Station));
    view.refresh();
    EXPECT_EQ(view.rows(), yield_rows(records, YieldGroup::Station));
    ASSERT_EQ(view.YieldTable->rowCount(), 3);
    EXPECT_EQ(view.YieldTable->item(1, 0)->text(), QStringLiteral("L3-S2"));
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
    // Pixels per count equals plot height over the axis top. Each bar's passed and failed heights
    // must be their counts times that scale, within 1 pixel.
    const double px_per_unit = bars.plot.height / bars.axis.top;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(bars.bars[i][0].height, view.rows()[i].passed * px_per_unit, 1) << i;
        EXPECT_NEAR(bars.bars[i][1].height, view.rows()[i].failed * px_per_unit, 1) << i;
    }

    ASSERT_EQ(view.histograms().size(), 1u);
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
        // Pixels are sampled in the middle column of each bar, one pixel inside its top and two
        // pixels above its bottom edge. The failed bar is only checked when it is more than 2
        // pixels tall, and the pixel 2 above it must not be red.
        const int x = passed.x + passed.width / 2;
        EXPECT_EQ(chart_pixels.pixelColor(x, passed.y + 1), QColor(0, 150, 0)) << i;
        EXPECT_EQ(chart_pixels.pixelColor(x, passed.bottom() - 2), QColor(0, 150, 0)) << i;
        if (failed.height > 2) {
            EXPECT_EQ(chart_pixels.pixelColor(x, failed.y + 1), QColor(210, 0, 0)) << i;
            EXPECT_NE(chart_pixels.pixelColor(x, failed.y - 2), QColor(210, 0, 0)) << i;
        }
    }
    const QImage histogram_pixels = view.HistogramChart->grab().toImage();
    for (std::size_t i = 0; i < bins.bars.size(); ++i) {
        const ChartRect& bar = bins.bars[i][0];
        // Histogram bins 2 pixels tall or less are skipped, since they are too thin to sample
        // inside.
        if (bar.height > 2) {
            EXPECT_EQ(histogram_pixels.pixelColor(bar.x + bar.width / 2, bar.y + 1),
                      QColor(40, 90, 200))
                << i;
        }
    }

    // Vector export of a chart.
    const QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("yield.pdf"));
    // The saved PDF must start with the %PDF- header.
    ASSERT_TRUE(view.YieldChart->save_pdf(pdf));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(5), QByteArray("%PDF-"));

    // The 50 ms wait lets the shown window paint before it is grabbed for the colour counts.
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
    // Moved far below the screen. After showing, the window's frame must lie within the screen's
    // available area and at most 1366 × 698.
    view.move(100, 5000);  // left below the screen
    view.show();
    view.refresh();
    QApplication::processEvents();
    EXPECT_TRUE(view.screen()->availableGeometry().contains(view.frameGeometry()))
        << view.frameGeometry().y();
    EXPECT_LE(view.width(), 1366);
    EXPECT_LE(view.height(), 698);
    EXPECT_LE(view.minimumSizeHint().width(), 1366);
    EXPECT_LE(view.minimumSizeHint().height(), 698);
    // Every control lies inside the window.
    for (QWidget* child : view.findChildren<QWidget*>()) {
        // Only visible direct children are checked, and each one's geometry must lie inside the
        // view.
        if (child->isVisible() && child->parentWidget() == &view) {
            EXPECT_TRUE(view.rect().contains(child->geometry())) << to_std(child->objectName());
        }
    }
}

TEST_F(YieldViewTest, RecordsThatCannotBeReadAreNamed) {
    // A reader that always fails with NotADatabase. The view names the problem and shows an empty
    // table.
    YieldWindow view(
        [] {
            return RecordResult<std::vector<Record>>(
                RecordError{RecordError::Code::NotADatabase, "records.sqlite", 0, {}, {}});
        },
        language);
    view.refresh();
    EXPECT_TRUE(view.MessageLabel->text().contains(QStringLiteral("not a records database")));
    EXPECT_EQ(view.YieldTable->rowCount(), 0);
}

// Unit done from the keyboard: Ctrl+Enter, as the button does; a plain Enter
// stays the scanner's.
TEST_F(LineWindowTest, CtrlEnterEndsTheUnitAsUnitDoneDoes) {
    learn_remote(2);
    line().SequenceCheck->click();
    scan(QStringLiteral("SN-7"));
    hand_over(remote_key(1));
    ASSERT_TRUE(line().UnitDoneButton->isEnabled());
    // The key event goes to the active window, so the test waits until the line window really is
    // active before sending Ctrl+Enter. That ends the unit with K2 missing.
    line().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&line()));
    QTest::keyClick(&line(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(line().UnitDoneButton->isEnabled());
    EXPECT_EQ(line().VerdictLabel->text(), QStringLiteral("UNIT FAIL\nSN-7"));
}

}  // namespace
}  // namespace lumivex
