// The Source menu and the Send window over a source directory of the test's
// own: a scripted capture source that delivers from a thread of its own, as a
// real one does, and a sender that records what it was asked to send.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <mutex>
#include <thread>

#include "adapters/sqlite/sqlite_store.h"
#include "app/source_menu.h"
#include "core/protocols/identify.h"
#include "core/records/line_session.h"
#include "core/tester/channel_signals.h"
#include "tests/core/records/records_support.h"
#include "tests/gui_support.h"
#include "ui/analyser/source_link.h"
#include "ui/exchange/send_window.h"
#include "ui/exchange/signal_exchange.h"
#include "ui/tester/line_window.h"
#include "ui/widgets/fit_label.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

using test::remote_key;

// What the fake devices saw, shared with the test.
struct FakeDevices {
    std::mutex mutex;
    CaptureSink sink;  // of the source started last
    int started = 0;
    int stopped = 0;
    std::optional<SourceError> start_error;
    std::vector<std::pair<std::string, SendRequest>> sent;

    // Calls the sink from another thread, as a source's reading thread does.
    void deliver(SourceCapture capture) {
        CaptureSink s;
        {
            std::lock_guard lock(mutex);
            s = sink;
        }
        std::thread([s, capture = std::move(capture)] { s.captured(capture); }).join();
    }
    void end(SourceError error) {
        CaptureSink s;
        {
            std::lock_guard lock(mutex);
            s = sink;
        }
        std::thread([s, error] { s.stopped(error); }).join();
    }
};

class ScriptedSource : public CaptureSource {
  public:
    explicit ScriptedSource(std::shared_ptr<FakeDevices> devices) : devices_(std::move(devices)) {}
    std::optional<SourceError> start(CaptureSink sink) override {
        std::lock_guard lock(devices_->mutex);
        if (devices_->start_error)
            return devices_->start_error;
        devices_->sink = std::move(sink);
        ++devices_->started;
        return std::nullopt;
    }
    void stop() override {
        std::lock_guard lock(devices_->mutex);
        ++devices_->stopped;
    }

  private:
    std::shared_ptr<FakeDevices> devices_;
};

class RecordingSender : public SignalSender {
  public:
    RecordingSender(std::shared_ptr<FakeDevices> devices, std::string id)
        : devices_(std::move(devices)), id_(std::move(id)) {}
    std::optional<SourceError> send(const SendRequest& request) override {
        std::lock_guard lock(devices_->mutex);
        devices_->sent.emplace_back(id_, request);
        return std::nullopt;
    }

  private:
    std::shared_ptr<FakeDevices> devices_;
    std::string id_;
};

class FakeDirectory : public SourceDirectory {
  public:
    explicit FakeDirectory(std::shared_ptr<FakeDevices> devices) : devices_(std::move(devices)) {}
    std::vector<SourceDevice> devices() override {
        std::lock_guard lock(devices_->mutex);
        return listed;
    }
    std::unique_ptr<CaptureSource> open_capture(const std::string& id) override {
        for (const SourceDevice& d : devices())
            if (d.id == id && d.can_receive)
                return std::make_unique<ScriptedSource>(devices_);
        return nullptr;
    }
    std::unique_ptr<SignalSender> open_sender(const std::string& id) override {
        for (const SourceDevice& d : devices())
            if (d.id == id && d.can_send)
                return std::make_unique<RecordingSender>(devices_, id);
        return nullptr;
    }

    std::vector<SourceDevice> listed = {
        {"fake:rx", "Fake receiver (test)", true, true, true},
        {"fake:tx", "Fake blaster (test)", false, true, false},
    };

  private:
    std::shared_ptr<FakeDevices> devices_;
};

class SourcesTest : public test::ProgramTest {
  protected:
    void SetUp() override {
        devices = std::make_shared<FakeDevices>();
        directory = std::make_shared<FakeDirectory>(devices);
        ProgramTest::SetUp();
        program.reset();
        source_directories = {directory};
        start_program();
        finish_startup();
        trigger("MenuItem23");  // English
    }

    QMenu* source_menu() {
        return main_form().MainMenu2->findChild<QMenu*>(QStringLiteral("SourceMenu"));
    }
    // The English menu's items as they are when it opens.
    QList<QAction*> open_menu() {
        QMenu* menu = source_menu();
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr)
            return {};
        Q_EMIT menu->aboutToShow();
        settle();
        QList<QAction*> items;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items << a;
        return items;
    }
    // Until the menu's scan has ended and its items are in.
    void settle() {
        EXPECT_TRUE(test::wait_until([&] { return !program->source_menu->scanning(); }))
            << "the device scan never ended";
    }
    QAction* item(const QString& name) {
        for (QAction* a : open_menu())
            if (a->objectName() == name)
                return a;
        ADD_FAILURE() << "no item " << name.toStdString();
        return nullptr;
    }
    void choose_receiver() {
        QAction* rx = item(QStringLiteral("Source_fake:rx"));
        ASSERT_NE(rx, nullptr);
        rx->trigger();
        ASSERT_EQ(devices->started, 1);
    }
    // A capture of the fake receiver, taken in by the window.
    void receive(const std::vector<double>& levels, std::optional<double> carrier = {}) {
        const int ch = store().current_channel;
        store().channel(ch).channel_ready = 0;
        devices->deliver({levels, carrier, 0.33});
        EXPECT_TRUE(test::wait_until([&] { return store().channel(ch).channel_ready == 1; }))
            << "the capture never reached channel " << ch;
    }

    std::shared_ptr<FakeDevices> devices;
    std::shared_ptr<FakeDirectory> directory;
};

TEST_F(SourcesTest, TheMenuListsTheBoxCheckedAndTheDevicesThatReceive) {
    const QList<QAction*> items = open_menu();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("SourceBox"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("Capture box"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[1]->text(), QStringLiteral("Fake receiver (test)"));
    EXPECT_FALSE(items[1]->isChecked());

    // A device plugged in later is listed when the menu opens again, and
    // when the device monitor reports a change without the menu opening.
    directory->listed.push_back({"fake:rx2", "Second receiver", true, false, false});
    EXPECT_EQ(open_menu().size(), 3);
    directory->listed.pop_back();
    main_form().HidCtlDeviceChange();
    settle();
    EXPECT_EQ(source_menu()->actions().size(), 3);  // box, separator, one device

    // The Chinese bar has the same menu in its own words.
    QMenu* zh = main_form().MainMenu1->findChild<QMenu*>(QStringLiteral("SourceMenu"));
    ASSERT_NE(zh, nullptr);
    EXPECT_EQ(zh->actions()[0]->text(), QStringLiteral("采集盒"));
    EXPECT_EQ(zh->menuAction()->text(), QStringLiteral("信号源(&O)"));
    // After the fixed menus.
    const QList<QAction*> bar = main_form().MainMenu2->actions();
    EXPECT_GT(bar.indexOf(source_menu()->menuAction()),
              bar.indexOf(main_form().menu_item("SignalMenu")));
}

// A scan that takes its time (a logic analyzer's program) does not hold the
// window: the menu opens with the devices last listed, and the new ones
// follow when the scan ends.
TEST_F(SourcesTest, ASlowScanRunsBesideTheWindowAndItsDevicesFollow) {
    EXPECT_EQ(open_menu().size(), 2);
    std::unique_lock hold(devices->mutex);  // the directory's scan waits on it
    directory->listed.push_back({"fake:slow", "Slow receiver", true, false, false});
    Q_EMIT source_menu()->aboutToShow();
    ASSERT_TRUE(program->source_menu->scanning());
    QApplication::processEvents();
    EXPECT_EQ(source_menu()->actions().size(), 3);  // box, separator, the device listed before
    Q_EMIT source_menu()->aboutToShow();  // opened again during the scan: one more after it
    hold.unlock();
    settle();
    EXPECT_EQ(source_menu()->actions().size(), 4);
    EXPECT_EQ(source_menu()->actions().back()->text(), QStringLiteral("Slow receiver"));
}

TEST_F(SourcesTest, ACaptureOfTheChosenDeviceReachesChannelMemoAndPicture) {
    choose_receiver();
    EXPECT_FALSE(item(QStringLiteral("SourceBox"))->isChecked());
    EXPECT_TRUE(item(QStringLiteral("Source_fake:rx"))->isChecked());

    const QImage empty = main_form().Image1->grab().toImage();
    trigger("N21");  // channel 2
    const std::vector<double> key = remote_key(5);
    receive(key, 37900.0);
    const ChannelLevels expected = channel_levels(key);
    const Channel& ch = store().channel(2);
    ASSERT_EQ(ch.level_count(), static_cast<int>(expected.levels.size()));
    for (std::size_t i = 0; i < expected.levels.size(); ++i)
        EXPECT_DOUBLE_EQ(ch.wave_levels[i], expected.levels[i]) << i;
    EXPECT_EQ(ch.channel_text, expected.level_line);
    EXPECT_EQ(main_form().Memo1->document()->firstBlock().text(), qs(expected.level_line));
    EXPECT_NE(main_form().Image1->grab().toImage(), empty);  // the square wave is drawn
    // The measured carrier stays with the channel.
    EXPECT_EQ(main_form().signal_exchange().channel_carrier(2), std::optional<double>(37900.0));
    EXPECT_EQ(store().channel(1).channel_ready, 0);

    // Back to the box: the source stops and its late captures are dropped.
    item(QStringLiteral("SourceBox"))->trigger();
    EXPECT_EQ(devices->stopped, 1);
    EXPECT_TRUE(item(QStringLiteral("SourceBox"))->isChecked());
    store().channel(2).channel_ready = 0;
    devices->deliver({remote_key(6), std::nullopt, std::nullopt});
    QApplication::processEvents();
    EXPECT_EQ(store().channel(2).channel_ready, 0);
}

TEST_F(SourcesTest, AnUnpluggedDeviceSaysSoAndTheBoxIsChosenAgain) {
    choose_receiver();
    devices->end({SourceError::Kind::Unplugged, 19, "No such device"});
    EXPECT_TRUE(test::wait_until([&] { return item(QStringLiteral("SourceBox"))->isChecked(); }));
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("Fake receiver (test): the device was unplugged. No such device "
                             "The capture box is used again."));
    EXPECT_FALSE(item(QStringLiteral("Source_fake:rx"))->isChecked());
    EXPECT_EQ(devices->stopped, 1);

    // A device that cannot start says why at once (here in Chinese).
    trigger("MenuItem22");
    devices->start_error = SourceError{SourceError::Kind::Busy, 16, "Device or resource busy"};
    item(QStringLiteral("Source_fake:rx"))->trigger();
    EXPECT_EQ(main_form().Label16->text(),
              QStringLiteral("Fake receiver (test): 另一个程序正在使用该设备。Device or resource "
                             "busy 已改回采集盒。"));
    EXPECT_TRUE(item(QStringLiteral("SourceBox"))->isChecked());
}

TEST_F(SourcesTest, CapturesOfTheDeviceAreLearnedJudgedAndRecordedOnTheLine) {
    trigger("MenuItem12");  // tester
    trigger("ProductionLine");
    TForm1& tester = *program->Form1;
    LineWindow& line = *program->line_window;
    tester.tone = [](int, int) {};
    choose_receiver();
    const auto handed_over = [&](const std::vector<double>& levels) {
        receive(levels, 38000.0);
        EXPECT_TRUE(test::wait_until([&] { return !controls(tester).Timer1->isActive(); }));
    };
    tester.Button3Click();  // learn
    tester.PanelClick(1);
    controls(tester).Edit1->setText(QStringLiteral("POWER"));
    tester.Timer2Timer();
    handed_over(remote_key(1));
    ASSERT_EQ(tester.tester_state().table.key(1).key_learned, 1);
    tester.Button4Click();  // test
    handed_over(remote_key(1));
    EXPECT_EQ(line.VerdictLabel->text(), QStringLiteral("PASS\n1 POWER"));

    SqliteOptions reading;
    reading.read_only = true;
    auto kept = SqliteRecordStore::open(line.records_file(), reading);
    ASSERT_TRUE(kept) << describe(kept.failure(), Language::English);
    const std::vector<Record> records = kept.value()->query({}).value();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].verdict, Verdict::Pass);
    ASSERT_TRUE(records[0].judged_key.has_value());
    EXPECT_EQ(records[0].judged_key->name, "POWER");

    // The learned key can be sent again, at its protocol's carrier.
    trigger("SignalSend");
    SendWindow& send = *program->send_window;
    send.WhatBox->setCurrentIndex(SendWindow::LearnedKey);
    ASSERT_EQ(send.KeyBox->count(), 1);
    EXPECT_EQ(send.KeyBox->itemText(0), QStringLiteral("1 POWER"));
    EXPECT_EQ(send.CarrierEdit->text(), QStringLiteral("38000"));  // NEC's
    QTest::mouseClick(send.SendButton, Qt::LeftButton);
    ASSERT_EQ(devices->sent.size(), 1u);
    const std::vector<double> key = remote_key(1);
    EXPECT_EQ(devices->sent[0].second.durations_us,
              std::vector<double>(key.begin(), key.end() - 1));
}

TEST_F(SourcesTest, SendSendsTheChannelWithTheChosenCarrierDutyAndRepeats) {
    choose_receiver();
    const std::vector<double> key = remote_key(7);
    receive(key, 37900.0);
    trigger("SignalSend");
    SendWindow& send = *program->send_window;
    ASSERT_TRUE(send.isVisible());
    ASSERT_EQ(send.DeviceBox->count(), 2);  // the devices that can send
    EXPECT_EQ(send.DeviceBox->itemText(1), QStringLiteral("Fake blaster (test)"));
    EXPECT_EQ(send.WhatBox->currentText(), QStringLiteral("Current channel"));
    // The carrier measured with the capture, the duty cycle at a third.
    EXPECT_EQ(send.CarrierEdit->text(), QStringLiteral("37900"));
    EXPECT_EQ(send.DutySpin->value(), 33);

    send.DeviceBox->setCurrentIndex(1);
    send.CarrierEdit->setText(QStringLiteral("36000"));
    send.DutySpin->setValue(40);
    send.RepeatsSpin->setValue(2);
    QTest::mouseClick(send.SendButton, Qt::LeftButton);
    ASSERT_EQ(devices->sent.size(), 1u);
    const auto& [id, request] = devices->sent[0];
    EXPECT_EQ(id, "fake:tx");
    // High first, ending high: the key's closing low is not sent.
    ASSERT_EQ(key.size() % 2, 0u);
    const std::vector<double> marks_and_spaces(key.begin(), key.end() - 1);
    EXPECT_EQ(request.durations_us, marks_and_spaces);
    EXPECT_DOUBLE_EQ(request.carrier_hz, 36000);
    EXPECT_DOUBLE_EQ(request.duty_cycle, 0.40);
    EXPECT_EQ(request.repeats, 2);
    EXPECT_EQ(request.repeat_from, 0u);
    EXPECT_EQ(send.StatusLabel->text(),
              QStringLiteral("Sent %1 levels through Fake blaster (test) (2 repeats).")
                  .arg(key.size() - 1));

    // A channel without a measured carrier starts at its protocol's.
    store().current_channel = 2;
    devices->deliver({remote_key(8), std::nullopt, std::nullopt});
    EXPECT_TRUE(test::wait_until([&] { return store().channel(2).channel_ready == 1; }));
    trigger("SignalSend");
    EXPECT_EQ(send.CarrierEdit->text(), QStringLiteral("38000"));
}

TEST_F(SourcesTest, SendGeneratesAProtocolsSignalWithItsRepeats) {
    trigger("SignalSend");
    SendWindow& send = *program->send_window;
    send.WhatBox->setCurrentIndex(SendWindow::Generated);
    send.ProtocolEdit->setText(QStringLiteral("RC5"));
    send.AddressEdit->setText(QStringLiteral("0x05"));
    send.CommandEdit->setText(QStringLiteral("12"));
    Q_EMIT send.ProtocolEdit->editingFinished();
    EXPECT_EQ(send.CarrierEdit->text(), QStringLiteral("36000"));  // RC5's own
    send.RepeatsSpin->setValue(1);
    QTest::mouseClick(send.SendButton, Qt::LeftButton);
    ASSERT_EQ(devices->sent.size(), 1u);
    const SendRequest& request = devices->sent[0].second;
    EXPECT_DOUBLE_EQ(request.carrier_hz, 36000);
    const protocols::Identification id = protocols::identify(request.durations_us);
    ASSERT_FALSE(id.frames.empty());
    EXPECT_EQ(id.frames[0].protocol, "RC5");
    EXPECT_EQ(id.frames[0].address(), std::optional<std::uint32_t>(5));
    EXPECT_EQ(id.frames[0].command(), std::optional<std::uint32_t>(12));
    // The repeat the protocol sends is in the levels, from repeat_from on.
    EXPECT_GT(request.repeat_from, 0u);
    EXPECT_LT(request.repeat_from, request.durations_us.size());
    EXPECT_EQ(request.repeats, 0);

    // A field that is no number is said, and nothing is sent.
    send.CommandEdit->setText(QStringLiteral("twelve"));
    QTest::mouseClick(send.SendButton, Qt::LeftButton);
    EXPECT_EQ(devices->sent.size(), 1u);
    EXPECT_EQ(send.StatusLabel->text(), QStringLiteral("\"twelve\" is not a valid Command."));
}

}  // namespace
}  // namespace lumivex
