// The device link on a virtual bus: recognition, status, history lines,
// reading across unplug and plug-in, errors and the diagnostic output report.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <random>
#include <thread>

#include "adapters/hid/hid_controller.h"
#include "core/capture/device_rules.h"
#include "core/capture/level_line.h"
#include "tests/gui_support.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

using test::wait_until;

// Two short level sequences sent as frames, each ending in a long level; captured compares a
// channel's text with level_line of the whole vector.
const std::vector<double> kNec{9000, 4500, 560, 560, 560, 1690, 560, 40000};
const std::vector<double> kSony{2400, 600, 1200, 600, 600, 25200};

// Runs the event loop for a while, for things that must not happen.
void run_events_for(int ms) {
    // Unlike wait_until this has no condition: it gives the program the full time to do something
    // the test then checks it did not do, such as read a queued report.
    QElapsedTimer clock;
    clock.start();
    // Events are processed in slices of at most 5 ms until the time is up.
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// By default the box has the recognition string and no serial; vendor 0x1209 and product 0x0001
// appear in the history as VID=1209 PID=0001.
DeviceDescription box_description(std::string product = std::string(kRecognitionString),
                                  std::string serial = {}) {
    DeviceDescription s;
    s.vendor_id = 0x1209;
    s.product_id = 0x0001;
    s.product = std::move(product);
    s.serial = std::move(serial);
    return s;
}

// A device with another vendor and product and no product string; the history and the device list
// show it by its IDs as VID=046D PID=C31C.
DeviceDescription keyboard_spec() {
    DeviceDescription s;
    s.vendor_id = 0x046d;
    s.product_id = 0xc31c;
    s.lengths = {9, 2};
    return s;
}

class DeviceLink : public test::ProgramTest {
  protected:
    QStringList history() const {
        QStringList lines;
        for (int i = 0; i < program->mainForm->HistoryListBox->count(); ++i) {
            lines << program->mainForm->HistoryListBox->item(i)->text();
        }
        return lines;
    }
    QStringList device_list() const {
        QStringList names;
        for (int i = 0; i < program->mainForm->DevListBox->count(); ++i) {
            names << program->mainForm->DevListBox->item(i)->text();
        }
        return names;
    }
    // Waits for the scan that follows the latest plug or unplug.
    void settle(int devices_expected) {
        ASSERT_TRUE(wait_until([&] {
            return main_form().HidCtl->device_count() == devices_expected &&
                   main_form().DevListBox->count() == devices_expected &&
                   main_form().Label2->text() != QStringLiteral("没有检测到USB设备");
        }));
        run_events_for(20);
    }
    bool connected() const {
        // Connected means all four at once: the text, teal (0, 128, 128) as its colour, Image3
        // shown and Image2 hidden.
        return main_form_const().Label2->text() == QStringLiteral("USB connected") &&
               main_form_const().Label2->palette().color(QPalette::WindowText) ==
                   QColor(0, 128, 128) &&
               !main_form_const().Image3->isHidden() && main_form_const().Image2->isHidden();
    }
    // The reverse of connected: the text, red as its colour, Image3 hidden and Image2 shown.
    bool not_connected() const {
        return main_form_const().Label2->text() == QStringLiteral("USB not connected") &&
               main_form_const().Label2->palette().color(QPalette::WindowText) ==
                   QColor(255, 0, 0) &&
               main_form_const().Image3->isHidden() && !main_form_const().Image2->isHidden();
    }
    // connected and not_connected are const, so they read the form through this const accessor.
    const TmainForm& main_form_const() const { return *program->mainForm; }

    // Sends the reports with indices first up to end - 1 of the encoded frame, so a frame can be
    // split across an unplug; by default all kFrameReports of them.
    static void send_frame(SimulatedDevice& device, const std::vector<double>& levels,
                           std::size_t first = 0, std::size_t end = kFrameReports) {
        auto reports = encode_frame(levels);
        // ASSERT in this void function returns from it on failure and marks the test failed.
        ASSERT_TRUE(reports) << reports.error();
        for (std::size_t i = first; i < end; ++i)
            ASSERT_TRUE(device.send_report((*reports)[i]));
    }
    bool captured(int channel, const std::vector<double>& levels) {
        // True once channel's text equals the level line of levels; false if the wait runs out
        // first.
        return wait_until(
            [&] { return store().channel(channel).channel_text == level_line(levels); });
    }
};

TEST_F(DeviceLink, BeforeTheFirstScanTheStartTextThenNotConnected) {
    // Before the first scan Label2 still shows its start text and the not-connected picture is
    // visible.
    EXPECT_EQ(main_form().Label2->text(), QStringLiteral("没有检测到USB设备"));
    EXPECT_FALSE(main_form().Image2->isHidden());
    settle(0);
    EXPECT_TRUE(not_connected());
    // Row -1 means no entry of the device list is selected.
    EXPECT_EQ(main_form().DevListBox->currentRow(), -1);
    EXPECT_EQ(main_form().device_link().current_device, nullptr);
    EXPECT_TRUE(history().isEmpty());
}

TEST_F(DeviceLink, TheExactProductStringIsRecognisedAndRead) {
    auto box = bus->plug(box_description());
    settle(1);
    EXPECT_TRUE(connected());
    EXPECT_EQ(main_form().DevListBox->currentRow(), 0);
    EXPECT_EQ(main_form().device_link().current_device,
              main_form().device_link().device_of_entry(0));
    // The read switch is checked because reading starts on its own when the box is recognised.
    EXPECT_TRUE(main_form().ReadBtn->isChecked());
    EXPECT_EQ(history(), QStringList{QStringLiteral("Device VID=1209 PID=0001")});
    send_frame(*box, kNec);
    EXPECT_TRUE(captured(1, kNec));
    // The memo's first line is the captured level line.
    EXPECT_EQ(main_form().memo_lines().value(0), qs(level_line(kNec)));
}

TEST_F(DeviceLink, NearMissesAreListedButNotRecognised) {
    // Only an exact product string with no serial is recognised: a different number of trailing
    // spaces, no padding at all, or the right string with a serial each leave the device listed
    // but unread.
    const DeviceDescription near_misses[] = {
        box_description("Lumivex" + std::string(6, ' ')),
        box_description("Lumivex" + std::string(8, ' ')),
        box_description("Lumivex"),
        box_description(std::string(kRecognitionString), "0001"),
    };
    for (const DeviceDescription& description : near_misses) {
        SCOPED_TRACE(description.product + "|" + description.serial);
        auto device = bus->plug(description);
        settle(1);
        EXPECT_TRUE(not_connected());
        EXPECT_EQ(main_form().DevListBox->currentRow(), -1);
        EXPECT_EQ(main_form().device_link().current_device, nullptr);
        EXPECT_EQ(device_list().value(0), qs(device_display_name(bus->enumerate()[0])));
        // Nothing reads it.
        const std::uint8_t report[64] = {};
        ASSERT_TRUE(device->send_report(report));
        run_events_for(50);
        EXPECT_EQ(device->queued(), 1u);
        EXPECT_EQ(store().report_count, 0);
        // Unplugging and waiting for an empty list before the next entry leaves each near miss
        // alone on the bus.
        bus->unplug(device);
        settle(0);
    }
}

TEST_F(DeviceLink, OfTwoBoxesTheFirstIsReadAndTheOtherOnlyListed) {
    auto first = bus->plug(box_description());
    auto second = bus->plug(box_description());
    settle(2);
    EXPECT_TRUE(connected());
    EXPECT_EQ(device_list(), (QStringList{qs(kRecognitionString), qs(kRecognitionString)}));
    EXPECT_EQ(main_form().DevListBox->currentRow(), 0);
    EXPECT_NE(main_form().device_link().device_of_entry(1), nullptr);
    EXPECT_FALSE(main_form().device_link().device_of_entry(1)->is_reading());

    // The second box's frame is sent first, so the check below shows its reports go unread and do
    // not reach the store even when they come before the first box's frame.
    send_frame(*second, kSony);
    send_frame(*first, kNec);
    EXPECT_TRUE(captured(1, kNec));
    run_events_for(50);
    // All kFrameReports reports sent to the second box are still queued.
    EXPECT_EQ(second->queued(), static_cast<std::size_t>(kFrameReports));
    EXPECT_EQ(store().channel(1).channel_text, level_line(kNec));
}

TEST_F(DeviceLink, AKeyboardArrivingIsLoggedAndTheBoxIsReadOnANewObject) {
    auto box = bus->plug(box_description());
    settle(1);
    HidDevice* before = main_form().device_link().current_device;
    ASSERT_NE(before, nullptr);
    // A QPointer becomes null when its HidDevice is deleted, so the test can see the old object
    // was freed without touching it.
    const QPointer<HidDevice> old_object(before);

    bus->plug(keyboard_spec());
    settle(2);
    EXPECT_EQ(history(), (QStringList{QStringLiteral("Device VID=1209 PID=0001"),
                                      QStringLiteral("Device VID=046D PID=C31C")}));
    // The history's selection moves to the newest line.
    EXPECT_EQ(main_form().HistoryListBox->currentRow(), 1);
    EXPECT_EQ(device_list().value(1), QStringLiteral("Device VID=046D PID=C31C"));
    EXPECT_TRUE(connected());
    EXPECT_TRUE(old_object.isNull());  // the old device object was freed
    ASSERT_NE(main_form().device_link().current_device, nullptr);
    EXPECT_TRUE(main_form().device_link().current_device->is_reading());
    send_frame(*box, kNec);
    EXPECT_TRUE(captured(1, kNec));
}

TEST_F(DeviceLink, UnplugShowsNotConnectedAndAPartialFrameIsCompletedAfterPlugIn) {
    auto box = bus->plug(box_description());
    settle(1);
    // Five reports of a frame arrive, then the box is pulled.
    send_frame(*box, kNec, 0, 5);
    // store().report_count counts the reports of the frame in progress: 5 here after five reports.
    ASSERT_TRUE(wait_until([&] { return store().report_count == 5; }));
    bus->unplug(box);
    settle(0);
    EXPECT_TRUE(not_connected());
    EXPECT_EQ(main_form().device_link().current_device, nullptr);
    EXPECT_TRUE(history().contains(QStringLiteral("Removal of Lumivex       ")));
    // The unplug keeps the partial frame: the count stays at 5 instead of being reset.
    EXPECT_EQ(store().report_count, 5);

    auto again = bus->plug(box_description());
    settle(1);
    EXPECT_TRUE(connected());
    EXPECT_TRUE(main_form().device_link().current_device->is_reading());
    send_frame(*again, kNec, 5, kFrameReports);
    EXPECT_TRUE(captured(1, kNec));
    // Reports 5 up to kFrameReports - 1 from the box plugged in again complete the frame, so the
    // count returns to 0.
    EXPECT_EQ(store().report_count, 0);
}

TEST_F(DeviceLink, AReadErrorIsLoggedAndReadingGoesOn) {
    auto box = bus->plug(box_description());
    settle(1);
    // The history shows this text without its final period, with the code in parentheses:
    // Input/output error (5).
    box->fail_next_read({5, "Input/output error."});
    ASSERT_TRUE(wait_until(
        [&] { return history().contains(QStringLiteral("READ ERROR: Input/output error (5)")); }));
    // The error line is selected as the last line of the history.
    EXPECT_EQ(main_form().HistoryListBox->currentRow(), main_form().HistoryListBox->count() - 1);
    send_frame(*box, kSony);
    EXPECT_TRUE(captured(1, kSony));
}

// A system that neither reports device changes nor tells a box put back at
// the same place from the old one: its devices are known by their path
// alone, which stays the same.
class PathOnlyBackend : public HidBackend {
  public:
    explicit PathOnlyBackend(std::shared_ptr<VirtualHidBus> bus) : bus_(std::move(bus)) {}
    std::vector<HidDeviceInfo> enumerate() override {
        std::vector<HidDeviceInfo> devices = bus_->enumerate();
        for (HidDeviceInfo& device : devices)
            device.path = "/dev/hidraw0";
        return devices;
    }
    HidOpenResult open(const HidDeviceInfo& device) override {
        const std::vector<HidDeviceInfo> present = bus_->enumerate();
        if (present.empty())
            return device_gone_error();
        (void)device;
        return bus_->open(present.front());
    }

  private:
    std::shared_ptr<VirtualHidBus> bus_;
};

TEST_F(DeviceLink, AReadErrorThatPersistsOpensTheBoxAgain) {
    // The program is rebuilt with options carrying the path-only backend, and end_process is set
    // to a lambda that does nothing.
    program.reset();
    ProgramOptions options;
    options.backend = std::make_shared<PathOnlyBackend>(bus);
    program = std::make_unique<Program>(std::move(options));
    program->mainForm->end_process = [](int) {};
    auto box = bus->plug(box_description());
    settle(1);
    ASSERT_TRUE(connected());
    // Out and in again between two scans: the scans see the same device, the
    // old handle fails on every read.
    bus->unplug(box);
    auto again = bus->plug(box_description());
    // Waits until READ ERROR lines reach lumivex::DeviceLink::kPersistentReadErrors; the box is
    // reopened only after that many.
    ASSERT_TRUE(wait_until([&] {
        return history().filter(QStringLiteral("READ ERROR")).size() >=
               lumivex::DeviceLink::kPersistentReadErrors;
    }));
    // The box is opened anew and read.
    send_frame(*again, kSony);
    EXPECT_TRUE(captured(1, kSony));
    EXPECT_TRUE(connected());
}

TEST_F(DeviceLink, ABoxThatCannotBeOpenedIsConnectedButNotReadAndTheHistorySaysWhy) {
    DeviceDescription description = box_description();
    // The box can be listed but its open fails, so it counts as connected, the read switch stays
    // up and the history gets an OPEN ERROR line.
    description.openable = false;
    auto box = bus->plug(description);
    settle(1);
    EXPECT_TRUE(connected());
    EXPECT_FALSE(main_form().ReadBtn->isChecked());
    EXPECT_TRUE(
        history().contains(QStringLiteral("OPEN ERROR: Lumivex       : Permission denied (D)")));
    const std::uint8_t report[64] = {};
    ASSERT_TRUE(box->send_report(report));
    run_events_for(50);
    // The report stays queued because no handle reads it.
    EXPECT_EQ(box->queued(), 1u);
}

TEST_F(DeviceLink, TheReadSwitchStopsReadingAndADeviceChangePutsItDownAgain) {
    auto box = bus->plug(box_description());
    settle(1);
    main_form().ReadBtn->click();  // released
    EXPECT_FALSE(main_form().ReadBtn->isChecked());
    EXPECT_FALSE(main_form().device_link().current_device->is_reading());
    send_frame(*box, kNec);
    run_events_for(50);
    // With the switch released, the whole frame stays queued on the box.
    EXPECT_EQ(box->queued(), static_cast<std::size_t>(kFrameReports));

    bus->plug(keyboard_spec());
    settle(2);
    // The scan after a device change sets the read switch down again, and the frame already queued
    // is then read.
    EXPECT_TRUE(main_form().ReadBtn->isChecked());
    EXPECT_TRUE(captured(1, kNec));
}

TEST_F(DeviceLink, Button1DoesNothingBeforeTheBoxIsRecognised) {
    settle(0);
    main_form().Button1->click();
    EXPECT_EQ(main_form().Label1->palette().color(QPalette::Window), QColor(Qt::black));
    // No mode was written: byte 9 of the output report is still 0 and ReportID stays empty.
    EXPECT_EQ(main_form().device_link().out_report[9], 0);
    EXPECT_TRUE(main_form().ReportID->text().isEmpty());

    // A device that is not the box does not count either.
    auto other = bus->plug(box_description("Other"));
    settle(1);
    main_form().Button1Click();
    EXPECT_EQ(main_form().Label1->palette().color(QPalette::Window), QColor(Qt::black));
    // A listed device with another product string gets no write either.
    EXPECT_TRUE(other->written_reports().empty());
}

TEST_F(DeviceLink, Button1WritesTheModeAlternatingOneAndTwo) {
    DeviceDescription description = box_description();
    // Every written report is 70 bytes long: byte 0 is the report ID, byte 9 the mode and all
    // other bytes are 0.
    description.lengths.output = 70;  // longer than out_report: padded with zeros
    auto box = bus->plug(description);
    settle(1);

    main_form().Button1->click();
    EXPECT_EQ(main_form().ReportID->text(), QStringLiteral("00"));
    EXPECT_EQ(main_form().Label1->palette().color(QPalette::Window), QColor(Qt::red));
    // The text 1ff is written as ID 0xFF and shown again as FF, while zz below falls back to 00;
    // the mode alternates 1, 2, 1 and Label1 goes red, then black.
    main_form().ReportID->setText(QStringLiteral("1ff"));
    main_form().Button1->click();
    EXPECT_EQ(main_form().ReportID->text(), QStringLiteral("FF"));
    EXPECT_EQ(main_form().Label1->palette().color(QPalette::Window), QColor(Qt::black));
    main_form().ReportID->setText(QStringLiteral("zz"));
    main_form().Button1->click();
    EXPECT_EQ(main_form().ReportID->text(), QStringLiteral("00"));

    const auto written = box->written_reports();
    ASSERT_EQ(written.size(), 3u);
    const std::uint8_t ids[] = {0x00, 0xFF, 0x00};
    const std::uint8_t modes[] = {1, 2, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(written[k].size(), 70u);
        for (std::size_t i = 0; i < written[k].size(); ++i) {
            const std::uint8_t expected = i == 0 ? ids[k] : i == 9 ? modes[k] : 0;
            EXPECT_EQ(written[k][i], expected) << "report " << k << " byte " << i;
        }
    }
    EXPECT_EQ(history().filter(QStringLiteral("WRITE ERROR")).size(), 0);
}

TEST_F(DeviceLink, AFailedWriteIsLogged) {
    auto box = bus->plug(box_description());
    settle(1);
    // The history drops the trailing period and line break and shows the code in hex: 0x1F as
    // (1F).
    box->fail_writes(HidError{0x1F, "A device attached to the system is not functioning.\r\n"});
    main_form().Button1->click();
    EXPECT_EQ(
        history().last(),
        QStringLiteral("WRITE ERROR: A device attached to the system is not functioning (1F)"));
    EXPECT_EQ(main_form().HistoryListBox->currentRow(), main_form().HistoryListBox->count() - 1);
}

// The main window's own path under a burst: the box is pulled and plugged in
// again while reports stream in; afterwards the link still reads and decodes.
TEST_F(DeviceLink, ABurstWithUnplugsLeavesTheWindowReading) {
    auto box = bus->plug(box_description());
    settle(1);
    std::atomic<bool> done{false};
    std::shared_ptr<SimulatedDevice> last_box;
    std::thread sender([&] {
        // A fixed seed makes the unplug points the same on every run.
        std::mt19937 random(7);
        std::shared_ptr<SimulatedDevice> plugged = box;
        const std::uint8_t report[64] = {};
        for (int n = 0; n < 2600; ++n) {
            // About one report in 300 unplugs the box and plugs in a new one while reports keep
            // coming.
            if (random() % 300 == 0) {
                bus->unplug(plugged);
                plugged = bus->plug(box_description());
            }
            // send_report fails once the device is gone from the bus; a new box is plugged in and
            // the same report is sent again.
            while (!plugged->send_report(report))
                plugged = bus->plug(box_description());
        }
        last_box = plugged;
        done = true;
    });
    // Up to 60 s for the sender to finish and for the last box's queue to be read empty.
    const bool finished = wait_until([&] { return done && last_box->queued() == 0; }, 60000);
    sender.join();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(wait_until([&] { return main_form().device_link().current_device != nullptr; }));
    EXPECT_TRUE(connected());
    // Complete whatever frame the burst left open, then a real capture.
    ASSERT_TRUE(last_box->wait_until_read(5000));
    run_events_for(50);
    // The burst can leave a frame partly received; filler reports bring it up to kFrameReports,
    // and the loop does nothing when no frame is open.
    const int open = store().report_count;
    const std::uint8_t filler[64] = {};
    for (int i = open; i > 0 && i < kFrameReports; ++i)
        ASSERT_TRUE(last_box->send_report(filler));
    // The frame is complete when the count is back to 0, so the NEC frame that follows starts a
    // frame of its own.
    ASSERT_TRUE(wait_until([&] { return store().report_count == 0; }));
    send_frame(*last_box, kNec);
    EXPECT_TRUE(captured(1, kNec));
}

}  // namespace
}  // namespace lumivex
