// The HID device controller on a virtual bus: the order of its events, and
// the hand-over of reports from read threads under unplugs.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "adapters/hid/hid_controller.h"
#include "adapters/hid/hidapi_backend.h"
#include "adapters/hid/simulated_box.h"
#include "app/main_form.h"
#include "app/program.h"
#include "core/capture/demo_captures.h"
#include "core/capture/device_rules.h"
#include "core/capture/frame_encoder.h"
#include "core/capture/level_line.h"
#include "core/capture/virtual_hid_bus.h"
#include "tests/gui_support.h"

namespace lumivex {
namespace {

using test::wait_until;

// Builds a description with fixed vendor and product ids, so the devices on a bus differ only by
// product name, and the tests tell them apart by that name.
DeviceDescription named(std::string product) {
    DeviceDescription s;
    s.vendor_id = 0x1209;
    s.product_id = 0x0001;
    s.product = std::move(product);
    return s;
}

// Ends the test program when a test outlives its time limit (a deadlock).
class Watchdog {
  public:
    // The thread waits on done_cv_ for up to the given seconds, and the predicate guards against
    // spurious wakeups. If done_ is still false when the time runs out, the whole process ends
    // with code 3 without running destructors, so a deadlocked test cannot hang the suite.
    explicit Watchdog(int seconds) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock lock(mutex_);
            if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [&] { return done_; })) {
                std::fputs("watchdog: time limit passed, deadlock assumed\n", stderr);
                std::_Exit(3);
            }
        });
    }
    // done_ is set under the mutex before notifying. The watchdog thread then either finds it true
    // when it checks the predicate or is woken while waiting. Without this, a notify could land
    // between its check and its wait, and it would sleep to the limit. join waits for the thread
    // to leave.
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    // Written only by the destructor and read by the watchdog thread, both under mutex_.
    bool done_ = false;
    std::thread thread_;
};

TEST(HidDeviceController, ScansRaiseRemovalsThenArrivalsThenOneChange) {
    auto bus = std::make_shared<VirtualHidBus>();
    auto a = bus->plug(named("A"));
    HidDeviceController controller(bus);
    // On the virtual bus the controller takes its change notices from the backend; the last test
    // of this file shows the hidapi backend giving another answer.
    EXPECT_EQ(controller.watch(), HidDeviceController::Watch::Backend);
    std::vector<std::string> events;
    controller.OnArrival = [&](const HidDeviceInfo& d) {
        events.push_back("arrival " + d.product);
    };
    controller.OnRemoval = [&](const HidDeviceInfo& d) {
        events.push_back("removal " + d.product);
    };
    controller.OnDeviceChange = [&] { events.push_back("change"); };

    // The first scan comes from the message loop.
    EXPECT_TRUE(events.empty());
    // Nothing is raised during construction; the first events appear only once the loop runs,
    // which wait_until allows for up to 2000 ms.
    ASSERT_TRUE(wait_until([&] { return !events.empty(); }, 2000));
    EXPECT_EQ(events, (std::vector<std::string>{"arrival A", "change"}));

    // Changes made together are seen by one scan.
    events.clear();
    bus->plug(named("B"));
    bus->plug(named("C"));
    bus->unplug(a);
    ASSERT_TRUE(wait_until([&] { return !events.empty(); }, 2000));
    // The extra wait lets any later event arrive, so the check below shows that three bus changes
    // gave exactly one change event, not one per change.
    QTest::qWait(20);
    // Removals come first, then arrivals in plug order, then a single change.
    EXPECT_EQ(events, (std::vector<std::string>{"removal A", "arrival B", "arrival C", "change"}));

    // A scan that finds nothing new raises nothing.
    events.clear();
    // Called directly, with B and C still plugged and nothing altered since the last scan.
    controller.scan();
    EXPECT_TRUE(events.empty());

    // Enumeration offers the devices in order until told to stop.
    std::vector<std::string> offered;
    // index < 0 is false for every real index, so the handler stops enumeration after the first
    // device. Only "0B" is offered, since B is first once A is gone.
    controller.OnEnumerate = [&](const HidDeviceInfo& d, int index) {
        offered.push_back(std::to_string(index) + d.product);
        return index < 0;
    };
    controller.enumerate();
    EXPECT_EQ(offered, (std::vector<std::string>{"0B"}));
}

// Even with no arrivals, the first scan raises the change once. A second scan finds nothing new,
// so the count stays at 1.
TEST(HidDeviceController, TheFirstScanOfAnEmptyBusRaisesTheChange) {
    auto bus = std::make_shared<VirtualHidBus>();
    HidDeviceController controller(bus);
    int changes = 0;
    controller.OnDeviceChange = [&] { ++changes; };
    ASSERT_TRUE(wait_until([&] { return changes == 1; }, 2000));
    controller.scan();
    EXPECT_EQ(changes, 1);
}

TEST(HidDeviceController, ADeviceIsCheckedOutOnceUntilItsObjectIsFreed) {
    auto bus = std::make_shared<VirtualHidBus>();
    bus->plug(named("A"));
    HidDeviceController controller(bus);
    // Scanned directly, so index 0 exists without waiting for the loop.
    controller.scan();
    auto first = controller.check_out_by_index(0);
    ASSERT_NE(first, nullptr);
    // While first is held, the same index cannot be checked out again. The out-of-range indices 1
    // and -1 also give null.
    EXPECT_EQ(controller.check_out_by_index(0), nullptr);
    EXPECT_EQ(controller.check_out_by_index(1), nullptr);
    EXPECT_EQ(controller.check_out_by_index(-1), nullptr);
    // Freeing the object releases the device, so the next check-out succeeds.
    first.reset();
    EXPECT_NE(controller.check_out_by_index(0), nullptr);
}

// Reports are numbered by the sender; the handler checks that each arrives
// once, in order, on the GUI thread, at the device object that is current.
TEST(HidDeviceController, ABurstWithTheBoxPulledAtRandomEndsWithEveryReportHandledOnce) {
    constexpr std::uint32_t kReports = 10000;
    // The watchdog allows 120 s, beyond the 100 s the wait below gives the burst.
    Watchdog watchdog(120);
    auto bus = std::make_shared<VirtualHidBus>();
    std::shared_ptr<SimulatedDevice> box = bus->plug(named("Box"));
    HidDeviceController controller(bus);

    // The only object the handler accepts reports at; it is replaced on each device change.
    std::unique_ptr<HidDevice> current;
    std::set<std::uint32_t> handled;
    std::uint32_t last = 0;
    bool in_order = true;
    int to_freed_object = 0;
    int off_gui_thread = 0;
    int duplicates = 0;
    int scans = 0;
    // Faults are counted, not asserted, so the checks run after the burst. The number is read
    // little-endian from the first four bytes: bytes 0x0F 0x27 0 0 give 9999, the last report.
    const auto handler = [&](HidDevice& device, std::uint8_t, const std::uint8_t* data,
                             std::uint16_t size) {
        if (&device != current.get())
            ++to_freed_object;
        if (QThread::currentThread() != QApplication::instance()->thread())
            ++off_gui_thread;
        // A report shorter than four bytes carries no number and is skipped.
        if (size < 4)
            return;
        const std::uint32_t n = data[0] | (data[1] << 8) | (data[2] << 16) |
                                (static_cast<std::uint32_t>(data[3]) << 24);
        if (!handled.insert(n).second)
            ++duplicates;
        // A number lower than the previous one means reports came out of order. Gaps left by
        // unplugs are allowed.
        if (!handled.empty() && n < last)
            in_order = false;
        last = n;
    };
    // The old object is freed before enumerating, so the box's index can be checked out again, and
    // the handler then meets reports only at the new object.
    controller.OnDeviceChange = [&] {
        ++scans;
        current.reset();  // stops and joins the read thread
        controller.enumerate();
    };
    // Takes the first device offered and stops enumeration. The handler is attached only when the
    // object has read/write access.
    controller.OnEnumerate = [&](const HidDeviceInfo&, int index) {
        current = controller.check_out_by_index(index);
        if (current && current->has_read_write_access())
            current->set_on_data(handler);
        return false;
    };

    std::atomic<bool> sender_done{false};
    std::atomic<std::uint32_t> pulls{0};
    std::shared_ptr<SimulatedDevice> last_box;
    // About one report in 400 triggers an unplug. Half of those pause 300 µs before a fresh box is
    // plugged, so unplugs land at varied points of the read threads' hand-over.
    std::thread sender([&] {
        // A fixed seed makes the sequence of unplugs the same on every run.
        std::mt19937 random(20240601);
        std::shared_ptr<SimulatedDevice> plugged = box;
        for (std::uint32_t n = 0; n < kReports; ++n) {
            if (random() % 400 == 0) {
                bus->unplug(plugged);
                ++pulls;
                if (random() % 2 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                plugged = bus->plug(named("Box"));
            }
            // For example, n = 258 writes 2, 1, 0, 0 into the first four of the 64 bytes.
            std::uint8_t report[64] = {};
            for (int b = 0; b < 4; ++b)
                report[b] = static_cast<std::uint8_t>(n >> (8 * b));
            // A refused report is sent again to a newly plugged box. The loop moves on only once
            // every number has been queued at some box.
            while (!plugged->send_report(report)) {
                plugged = bus->plug(named("Box"));
            }
        }
        // Kept so the final box's queue can be checked after the burst.
        last_box = plugged;
        sender_done = true;
    });
    // The GUI thread keeps its loop running until the last report has come.
    const bool finished =
        wait_until([&] { return sender_done && handled.contains(kReports - 1); }, 100000);
    sender.join();
    EXPECT_TRUE(finished);
    // Every delivered report was handled once, in order, at a live object.
    EXPECT_EQ(duplicates, 0);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(to_freed_object, 0);
    EXPECT_EQ(off_gui_thread, 0);
    // The run must include more than five unplugs and more than one scan; otherwise the hand-over
    // under unplugs was never exercised.
    EXPECT_GT(pulls.load(), 5u);
    EXPECT_GT(scans, 1);
    // Reports queued after the last plug-in are never lost.
    EXPECT_EQ(last_box->queued(), 0u);
    // Reports still queued at an unplugged box may be lost, so only more than half of the 10000
    // must arrive, and never more than 10000.
    EXPECT_LE(handled.size(), kReports);
    EXPECT_GT(handled.size(), kReports / 2);
    // The handler's captured locals were declared after current and would be destroyed before it.
    // Freeing current here stops its read thread while they still exist.
    current.reset();
}

// Two reports are sent. The read thread takes one and blocks handing it over, which leaves one
// queued at the box.
TEST(HidDeviceController, FreeingADeviceWhileADeliveryIsPendingDropsIt) {
    auto bus = std::make_shared<VirtualHidBus>();
    auto box = bus->plug(named("Box"));
    HidDeviceController controller(bus);
    controller.scan();
    auto device = controller.check_out_by_index(0);
    ASSERT_TRUE(device->has_read_write_access());
    int delivered = 0;
    device->set_on_data(
        [&](HidDevice&, std::uint8_t, const std::uint8_t*, std::uint16_t) { ++delivered; });
    const std::uint8_t report[64] = {};
    ASSERT_TRUE(box->send_report(report));
    ASSERT_TRUE(box->send_report(report));
    // The read thread has taken one report and waits for the GUI thread,
    // which does not run its loop before freeing the device.
    for (int i = 0; i < 2000 && box->queued() != 1u; ++i)
        QTest::qSleep(1);
    ASSERT_EQ(box->queued(), 1u);
    // The device is freed while its delivery is pending. Running the loop afterwards lets any
    // posted delivery execute, and it must be dropped, so delivered stays 0.
    device.reset();
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(delivered, 0);
}

// A whole program in demo mode, as `lumivex --demo` runs headless.
TEST(DemoMode, CapturesAppearInChannelOneWithinAFewSeconds) {
    ProgramOptions options;
    options.devices = ProgramOptions::Devices::Demo;
    Program program(std::move(options));
    ASSERT_NE(program.simulated_box, nullptr);
    // channel_ready becomes 1 once the first capture has arrived, which must happen within 5 s.
    ASSERT_TRUE(wait_until([&] { return program.store.channel(1).channel_ready == 1; }, 5000));
    EXPECT_EQ(program.mainForm->Label2->text(), QStringLiteral("USB connected"));
    // The channel text and the first line of the memo both show the level line of the first demo
    // capture.
    EXPECT_EQ(program.store.channel(1).channel_text, level_line(demo_captures()[0].levels));
    EXPECT_EQ(program.mainForm->memo_lines().value(0),
              QString::fromStdString(level_line(demo_captures()[0].levels)));
    // The next capture follows two seconds later.
    ASSERT_TRUE(wait_until(
        [&] {
            return program.store.channel(1).channel_text == level_line(demo_captures()[1].levels);
        },
        5000));
}

// The Signal menu's pause holds the demo on the capture in view, on both bars.
TEST(DemoMode, ThePauseHoldsTheCaptureInViewUntilItIsTurnedOff) {
    ProgramOptions options;
    options.devices = ProgramOptions::Devices::Demo;
    Program program(std::move(options));
    ASSERT_TRUE(wait_until([&] { return program.store.channel(1).channel_ready == 1; }, 5000));
    // Exactly one frame has been sent, so the pause holds the first capture.
    ASSERT_EQ(program.simulated_box->frames_sent(), 1);
    QAction* pause = program.mainForm->menu_item("SignalPauseDemo");
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->isCheckable());
    pause->trigger();
    EXPECT_TRUE(program.simulated_box->paused());
    // The action of the same name on MainMenu2 must follow the pause: it is checked and carries
    // its own text.
    const auto english =
        program.mainForm->MainMenu2->findChildren<QAction*>(QStringLiteral("SignalPauseDemo"));
    ASSERT_EQ(english.size(), 1);
    EXPECT_TRUE(english.front()->isChecked());
    EXPECT_EQ(english.front()->text(), QStringLiteral("Pause the simulated box"));
    const std::string shown = program.store.channel(1).channel_text;
    // Longer than one interval of the box.
    EXPECT_FALSE(wait_until([&] { return program.simulated_box->frames_sent() > 1; },
                            SimulatedBox::kDemoIntervalMs + 500));
    EXPECT_EQ(program.store.channel(1).channel_text, shown);
    // Turning the pause off from the other bar also unchecks the first action, and frames resume.
    english.front()->trigger();
    EXPECT_FALSE(pause->isChecked());
    EXPECT_TRUE(wait_until([&] { return program.simulated_box->frames_sent() > 1; }, 5000));
}

TEST(ReplayMode, TheDumpIsPlayedThroughASimulatedBoxOnce) {
    ProgramOptions options;
    options.devices = ProgramOptions::Devices::Replay;
    auto bus = std::make_shared<VirtualHidBus>();
    options.backend = bus;
    const std::vector<double> sony = demo_captures()[3].levels;
    // Demo capture 3 is encoded into reports, which are handed over as the replay dump.
    auto frame = encode_frame(sony);
    ASSERT_TRUE(frame);
    for (const Report& r : *frame)
        options.replay_reports.emplace_back(r.begin(), r.end());
    Program program(std::move(options));
    ASSERT_EQ(bus->devices().size(), 1u);
    // The program plugs exactly one box onto the given bus, named with kRecognitionString.
    EXPECT_EQ(bus->devices()[0]->description().product, std::string(kRecognitionString));
    ASSERT_TRUE(wait_until(
        [&] { return program.store.channel(1).channel_text == level_line(sony); }, 5000));
    // After the frame is shown the box has finished, having sent that one frame.
    EXPECT_TRUE(program.simulated_box->finished());
    EXPECT_EQ(program.simulated_box->frames_sent(), 1);
}

TEST(SimulatedBox, ReplayFramesAreGroupsOfThirteen) {
    // 30 reports split into groups of 13, 13 and 4; empty input gives no frames.
    const std::vector<ReportBytes> reports(30, ReportBytes(64, 0));
    const auto frames = SimulatedBox::replay_frames(reports);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].size(), 13u);
    EXPECT_EQ(frames[2].size(), 4u);
    EXPECT_TRUE(SimulatedBox::replay_frames({}).empty());
}

TEST(HidapiBackendController, WatchesTheSystemOrPolls) {
    auto backend = std::make_shared<HidapiBackend>();
    HidDeviceController controller(backend);
    // With the hidapi backend the controller uses something other than Watch::Backend.
    EXPECT_NE(controller.watch(), HidDeviceController::Watch::Backend);
}

}  // namespace
}  // namespace lumivex
