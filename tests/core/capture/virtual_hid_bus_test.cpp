/*
 * Exercises the simulated HID bus. plug adds a SimulatedDevice that enumerate lists in plug order,
 * and open turns a listed device into a HidConnection. The device handle lets a test push input
 * reports, inject read or write failures and inspect the reports written to it. Connection reads
 * wait up to a timeout in milliseconds, and unplug, the capped report queue and interrupt/resume
 * decide when a waiting read or sender returns.
 */
#include "core/capture/virtual_hid_bus.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace lumivex {
namespace {

// Fixes the vendor and product ids, so devices in a test differ only by product name and serial.
DeviceDescription description(std::string product, std::string serial = {}) {
    DeviceDescription s;
    s.vendor_id = 0x1209;
    s.product_id = 0x0001;
    s.product = std::move(product);
    s.serial = std::move(serial);
    return s;
}

TEST(VirtualHidBus, EnumeratesInPlugOrderAndTellsOfEveryChange) {
    VirtualHidBus bus;
    int changes = 0;
    // The callback counts bus changes: two plugs, one real unplug and one replug make the four
    // checked below.
    ASSERT_TRUE(bus.set_change_callback([&] { ++changes; }));
    auto a = bus.plug(description("A"));
    auto b = bus.plug(description("B", "42"));
    auto devices = bus.enumerate();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].product, "A");
    EXPECT_EQ(devices[1].serial, "42");
    EXPECT_NE(devices[0].key(), devices[1].key());

    bus.unplug(a);
    bus.unplug(a);  // twice: no second change
    auto again = bus.plug(description("A"));
    devices = bus.enumerate();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].product, "B");
    // The replugged "A" gets a different path from the first one, so a stale path does not reach
    // the new device.
    EXPECT_NE(devices[1].path, a->path());  // a new plug-in is a new device
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(a->plugged());
}

TEST(VirtualHidBus, ReadsReportsWithTheReportIdFirstAndTimesOut) {
    VirtualHidBus bus;
    auto box = bus.plug(description("Box"));
    auto opened = bus.open(bus.enumerate()[0]);
    ASSERT_TRUE(opened);
    HidConnection* connection = opened->get();
    // 65 is 64 report bytes plus the leading report ID byte.
    EXPECT_EQ(connection->lengths().input, 65u);

    std::array<std::uint8_t, 65> buffer{};
    // With nothing queued, the read succeeds with 0 bytes after its 10 ms timeout instead of
    // failing.
    const HidReadResult nothing = connection->read(buffer, 10);
    ASSERT_TRUE(nothing);
    EXPECT_EQ(*nothing, 0u);

    const std::array<std::uint8_t, 3> data{7, 8, 9};
    ASSERT_TRUE(box->send_report(data, 0x02));
    const HidReadResult got = connection->read(buffer, 1000);
    ASSERT_TRUE(got);
    // Three data bytes sent with report ID 0x02 arrive as four bytes, ID first: 02 07 08 09.
    ASSERT_EQ(*got, 4u);
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(buffer[3], 9);

    box->fail_next_read({5, "Input/output error"});
    const HidReadResult failed = connection->read(buffer, 1000);
    ASSERT_FALSE(failed);
    // The injected error reaches the reader with its code, and it fails only that one read.
    EXPECT_EQ(failed.failure().code, 5u);
    // Reading goes on after the error.
    ASSERT_TRUE(box->send_report(data));
    // Sent without an ID, the report still comes back as four bytes, so the ID byte is always put
    // in front.
    EXPECT_EQ(connection->read(buffer, 1000).value(), 4u);

    bus.unplug(box);
    const HidReadResult gone = connection->read(buffer, 1000);
    ASSERT_FALSE(gone);
    // Once unplugged, a read on the still-open connection fails with device_gone_error's code, and
    // the device refuses new reports.
    EXPECT_EQ(gone.failure().code, device_gone_error().code);
    EXPECT_FALSE(box->send_report(data));
    // write returns an optional error, so has_value here means the write to the unplugged device
    // failed.
    EXPECT_TRUE(connection->write(data).has_value());
    // Opening the old path fails once the device is gone.
    EXPECT_FALSE(bus.open(HidDeviceInfo{box->path(), {}, 0, 0, {}, {}}));
}

TEST(VirtualHidBus, WritesAreRecordedOrFailAsTold) {
    VirtualHidBus bus;
    auto box = bus.plug(description("Box"));
    auto c = std::move(bus.open(bus.enumerate()[0]).value());
    const std::array<std::uint8_t, 2> report{0, 1};
    // An empty optional means success; an error set with fail_writes is returned until it is
    // cleared with nullopt.
    EXPECT_FALSE(c->write(report));
    box->fail_writes(HidError{31, "Broken"});
    const auto error = c->write(report);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "Broken");
    box->fail_writes(std::nullopt);
    EXPECT_FALSE(c->write(report));
    // Only the two successful writes are recorded; the failed one in between is not kept.
    EXPECT_EQ(box->written_reports().size(), 2u);

    DeviceDescription locked = description("Locked");
    locked.openable = false;
    bus.plug(locked);
    // A device with openable false is still enumerated, second in plug order, but opening it
    // fails.
    const HidOpenResult refused = bus.open(bus.enumerate()[1]);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().message, "Permission denied");
}

TEST(VirtualHidBus, TheQueueIsCappedAndAWaitingSenderEndsOnUnplug) {
    VirtualHidBus bus;
    auto box = bus.plug(description("Box"));
    const std::array<std::uint8_t, 1> data{1};
    // try_send_report fills the queue up to kQueueCapacity and then returns false instead of
    // waiting.
    for (std::size_t i = 0; i < SimulatedDevice::kQueueCapacity; ++i) {
        ASSERT_TRUE(box->try_send_report(data));
    }
    EXPECT_FALSE(box->try_send_report(data));
    EXPECT_EQ(box->queued(), SimulatedDevice::kQueueCapacity);

    std::atomic<int> answer{-1};
    // send_report waits while the queue is full. The sleep gives it time to block, and -1 shows
    // that it has not yet returned.
    std::thread sender([&] { answer = box->send_report(data) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(answer.load(), -1);  // still waiting for room
    // Unplugging wakes the waiting sender with failure and empties the queue.
    bus.unplug(box);
    sender.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(box->queued(), 0u);
}

TEST(VirtualHidBus, AnInterruptEndsAWaitingReadUntilResumed) {
    VirtualHidBus bus;
    auto box = bus.plug(description("Box"));
    auto c = std::move(bus.open(bus.enumerate()[0]).value());
    std::array<std::uint8_t, 65> buffer{};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c->interrupt();
    });
    const auto start = std::chrono::steady_clock::now();
    // interrupt, called after 20 ms, ends the 60-second read early with 0 bytes. The 30 s bound
    // only shows that the read did not run to its timeout.
    EXPECT_EQ(c->read(buffer, 60000).value(), 0u);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // After resume, reads wait for reports again: a one-byte report reads as two bytes with its
    // ID.
    c->resume();
    const std::array<std::uint8_t, 1> data{1};
    ASSERT_TRUE(box->send_report(data));
    EXPECT_EQ(c->read(buffer, 1000).value(), 2u);
}

}  // namespace
}  // namespace lumivex
