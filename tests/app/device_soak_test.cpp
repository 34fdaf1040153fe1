// A long soak of the device link: frame after frame through the virtual bus,
// the read thread and ReceiveReport, the box pulled and plugged in again at
// random points. Every frame carries its own number, so a report handled
// twice, or lost while the box is present, shows as a frame that decodes to
// the wrong levels.
//
// LUMIVEX_SOAK_FRAMES sets the number of frames (100000 unless set; the
// sanitizer configuration runs fewer).
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "adapters/hid/hid_controller.h"
#include "core/capture/device_rules.h"
#include "core/capture/level_line.h"
#include "tests/gui_support.h"
#include "ui/widgets/qt_text.h"

#if defined(__SANITIZE_ADDRESS__)
#define LUMIVEX_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVEX_SOAK_UNDER_ASAN 1
#endif
#endif

namespace lumivex {
namespace {

int soak_frames() {
    const char* text = std::getenv("LUMIVEX_SOAK_FRAMES");
    if (text != nullptr && std::atoi(text) > 0)
        return std::atoi(text);
    return 100000;
}

// Resident memory of this process in bytes.
long resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The levels of frame `number`: a fixed frame whose two data levels spell
// the number.
std::vector<double> frame_levels(int number) {
    return {9000, 4500, 560, 560.0 + number % 1000, 560, 560.0 + (number / 1000) % 1000,
            560,  40000};
}

DeviceDescription box_description() {
    DeviceDescription s;
    s.vendor_id = 0x1209;
    s.product_id = 0x0001;
    s.product = std::string(kRecognitionString);
    return s;
}

class DeviceSoak : public test::ProgramTest {};

TEST_F(DeviceSoak, FramesThroughTheLinkWithRandomUnplugsAreEachHandledOnce) {
    const int frames = soak_frames();
    const long total_reports = static_cast<long>(frames) * kFrameReports;
    finish_startup();

    // The GUI side: each frame that ReceiveReport completes empties Memo1 and
    // writes its level line there (appending may tell of a change more than
    // once: the first change after the emptying counts).
    std::atomic<int> frames_seen{0};
    int wrong_frames = 0;
    std::string first_wrong;
    bool emptied = false;
    QObject::connect(main_form().Memo1, &QPlainTextEdit::textChanged, [&] {
        const QString text = main_form().Memo1->toPlainText();
        if (text.isEmpty()) {
            emptied = true;
            return;
        }
        if (!emptied)
            return;
        emptied = false;
        const int number = frames_seen.load();
        if (to_std(text) != level_line(frame_levels(number)) && wrong_frames++ == 0)
            first_wrong = "frame " + std::to_string(number) + " came as " + to_std(text);
        frames_seen.store(number + 1);
    });

    // Hand-over between the sender (the box's side) and the GUI thread
    // around each unplug: the sender pulls the box and waits; the GUI thread
    // waits until the device object is gone, then says how many reports it
    // handled, and the sender plugs a box in again and goes on from there.
    enum Phase { Streaming, Unplugged, Resume, Finished };
    std::atomic<int> phase{Streaming};
    std::atomic<long> resume_at{0};
    std::atomic<long> sent{0};
    std::atomic<long> progress{0};
    std::atomic<bool> quiet_unplug{false};
    int plug_cycles = 0;
    int quiet_cycles = 0;
    long lost_with_the_box = 0;
    long wrong_resumes = 0;

    auto box = bus->plug(box_description());
    std::thread sender([&] {
        std::mt19937 random(20240607);
        std::shared_ptr<SimulatedDevice> plugged = box;
        // Pulls the box with `next` reports sent, waits for the GUI thread,
        // plugs a box in again and goes on where the program stands.
        auto unplug = [&](bool quiet, long& next) {
            quiet_unplug = quiet;
            sent = next;
            bus->unplug(plugged);
            phase = Unplugged;
            while (phase != Resume)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            next = resume_at;
            plugged = bus->plug(box_description());
            phase = Streaming;
        };
        long next = 0;
        bool quiet_pending = false;
        while (next < total_reports) {
            const int frame = static_cast<int>(next / kFrameReports);
            const int position = static_cast<int>(next % kFrameReports);
            // Half of the unplugs come when all that was sent has been
            // handled, at a frame's end: nothing may be missing then. The
            // others come while reports are on their way.
            if (!quiet_pending && random() % 2000 == 0) {
                if (random() % 2 == 0) {
                    quiet_pending = true;
                } else {
                    unplug(false, next);
                    continue;
                }
            }
            if (quiet_pending && position == 0) {
                quiet_pending = false;
                while (static_cast<long>(frames_seen.load()) * kFrameReports < next)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                unplug(true, next);
                continue;
            }
            auto reports = encode_frame(frame_levels(frame));
            if (!reports) {
                ADD_FAILURE() << reports.error();
                break;
            }
            if (!plugged->send_report((*reports)[static_cast<std::size_t>(position)])) {
                ADD_FAILURE() << "the box refused report " << next;
                break;
            }
            ++next;
            progress = next;
        }
        sent = next;
        phase = Finished;
    });

    // A deadlock must end the run, not hang it: no progress for a minute
    // aborts with what is known.
    std::atomic<bool> watching{true};
    std::thread watchdog([&] {
        long last = -1;
        auto since = std::chrono::steady_clock::now();
        while (watching) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const long now = progress.load() + frames_seen.load() + phase.load();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(60)) {
                std::fprintf(stderr,
                             "soak watchdog: no progress for 60 s; %ld reports sent, %d frames "
                             "handled, phase %d\n",
                             progress.load(), frames_seen.load(), phase.load());
                std::abort();
            }
        }
    });

    QElapsedTimer clock;
    clock.start();
    long memory_after_first = 0;
    QTimer tick;  // the loop looks at the phase at least this often
    tick.start(5);
    while (phase != Finished || frames_seen < frames) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (memory_after_first == 0 && frames_seen >= std::min(1000, frames))
            memory_after_first = resident_bytes();
        if (phase == Finished && wrong_frames > 0)
            break;
        if (phase != Unplugged)
            continue;
        // The removal scan has run and freed the device object (its read
        // thread joined): nothing more of the old box can arrive.
        if (main_form().HidCtl->device_count() != 0 ||
            main_form().device_link().current_device != nullptr)
            continue;
        const long handled =
            static_cast<long>(frames_seen.load()) * kFrameReports + store().report_count;
        if (handled > sent || (quiet_unplug && handled != sent)) {
            if (wrong_resumes++ == 0) {
                ADD_FAILURE() << "after an unplug " << handled << " reports were handled of "
                              << sent << " sent" << (quiet_unplug ? " (all were handled)" : "");
            }
        }
        lost_with_the_box += sent - handled;
        ++plug_cycles;
        quiet_cycles += quiet_unplug ? 1 : 0;
        resume_at = std::min(handled, sent.load());
        phase = Resume;
    }
    const long memory_after_all = resident_bytes();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    watching = false;
    sender.join();
    watchdog.join();

    std::cout << "soak: " << frames_seen << " frames (" << total_reports << " reports) in "
              << seconds << " s, " << plug_cycles << " plug cycles (" << quiet_cycles
              << " with everything handled), " << lost_with_the_box
              << " reports dropped with the box, resident memory " << memory_after_first / 1024
              << " KiB after the first 1000 frames, " << memory_after_all / 1024
              << " KiB after all\n";
    RecordProperty("frames", frames_seen.load());
    RecordProperty("plug_cycles", plug_cycles);
    RecordProperty("rss_after_1000_kib", static_cast<int>(memory_after_first / 1024));
    RecordProperty("rss_after_all_kib", static_cast<int>(memory_after_all / 1024));

    EXPECT_EQ(wrong_frames, 0) << first_wrong;
    EXPECT_EQ(wrong_resumes, 0);
    EXPECT_EQ(frames_seen, frames);
    EXPECT_EQ(store().report_count, 0);
    if (frames >= 10000) {
        EXPECT_GT(plug_cycles, 0);
        EXPECT_GT(quiet_cycles, 0);
    }
    // Still the same link afterwards: connected and reading.
    EXPECT_EQ(main_form().Label2->text(), QStringLiteral("USB connected"));
    ASSERT_NE(main_form().device_link().current_device, nullptr);
    EXPECT_TRUE(main_form().device_link().current_device->is_reading());
#if defined(LUMIVEX_SOAK_UNDER_ASAN)
    // AddressSanitizer holds freed memory in quarantine: resident memory
    // says nothing about leaks there (its leak check does).
#else
    EXPECT_LE(memory_after_all - memory_after_first, 5L * 1024 * 1024);
#endif
}

}  // namespace
}  // namespace lumivex
