// The devices listed from a sysfs tree in a scratch folder, opened through
// the in-memory backend.
#include "adapters/lirc/lirc_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "core/capture/virtual_lirc_device.h"
#include "tests/core/text/scratch_folder.h"

namespace lumivex {
namespace {

using Kind = SourceError::Kind;

// Builds a fake rc class tree under dir/rc and names device nodes under dir/dev, which are
// registered in the in-memory backend.
class LircDirectoryTest : public ScratchFolderTest {
  protected:
    // /sys/class/rc/<rc>/ with its uevent and, where given, its lirc node.
    void add_rc(const std::string& rc, const std::string& lirc, const std::string& name,
                const std::string& driver) {
        const auto folder = dir / "rc" / rc;
        std::filesystem::create_directories(folder);
        if (!lirc.empty())
            std::filesystem::create_directories(folder / lirc);
        // A subfolder beside the lirc node that is not a lirc node.
        std::filesystem::create_directories(folder / "input3");
        // NAME is always rc-empty; the label and driver come from DEV_NAME and DRV_NAME.
        std::ofstream(folder / "uevent")
            << "NAME=rc-empty\nDRV_NAME=" << driver << "\nDEV_NAME=" << name << "\n";
    }
    std::string node(const std::string& lirc) const { return (dir / "dev" / lirc).string(); }
    LircDirectory directory() {
        return LircDirectory(backend, (dir / "rc").string(), (dir / "dev").string());
    }

    VirtualLircBackend backend;
};

// rc2 has no lirc node and is left out, which leaves four entries, ordered lirc0, lirc1, lirc3,
// lirc10.
TEST_F(LircDirectoryTest, EveryLircNodeWithItsNameDriverAbilitiesAndProblem) {
    add_rc("rc0", "lirc0", "Media Center Ed. eHome Infrared Remote Transceiver", "mceusb");
    add_rc("rc1", "lirc1", "rc-core loopback device", "rc-loopback");
    add_rc("rc2", "", "A keyboard's receiver without lirc", "ite-cir");
    add_rc("rc10", "lirc10", "Busy one", "serial_ir");
    add_rc("rc3", "lirc3", "GPIO receiver", "gpio_ir_recv");
    backend.add(node("lirc0"));
    backend.add(node("lirc1"), lirc::kCanRecMode2 | lirc::kCanSendPulse);
    backend.add(node("lirc10"))->fail_open(EBUSY);
    backend.add(node("lirc3"))->fail_open(EACCES);

    const auto entries = directory().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].device.id, node("lirc0"));
    // The label is the device name followed by its driver in parentheses.
    EXPECT_EQ(entries[0].device.label,
              "Media Center Ed. eHome Infrared Remote Transceiver (mceusb)");
    EXPECT_EQ(entries[0].driver, "mceusb");
    EXPECT_TRUE(entries[0].device.can_receive && entries[0].device.can_send &&
                entries[0].device.measures_carrier);
    EXPECT_FALSE(entries[0].problem);

    EXPECT_EQ(entries[1].driver, "rc-loopback");
    EXPECT_TRUE(entries[1].device.can_receive && entries[1].device.can_send);
    // The loopback node was added with only receiving and sending, so it does not measure the
    // carrier.
    EXPECT_FALSE(entries[1].device.measures_carrier);

    EXPECT_EQ(entries[2].device.id, node("lirc3"));
    ASSERT_TRUE(entries[2].problem);
    EXPECT_EQ(entries[2].problem->kind, Kind::NotPermitted);
    // An entry whose open failed keeps its problem and claims no receive ability.
    EXPECT_FALSE(entries[2].device.can_receive);

    EXPECT_EQ(entries[3].device.id, node("lirc10"));  // by number, not by text
    ASSERT_TRUE(entries[3].problem);
    EXPECT_EQ(entries[3].problem->kind, Kind::Busy);

    // devices() is the same list, listed again on every call.
    EXPECT_EQ(directory().devices().size(), 4u);
    // Once rc10's folder is removed, the next listing shows three.
    std::filesystem::remove_all(dir / "rc" / "rc10");
    EXPECT_EQ(directory().devices().size(), 3u);
}

TEST_F(LircDirectoryTest, NoRcFolderIsNoDevice) {
    EXPECT_TRUE(directory().entries().empty());
    // Neither a missing rc folder nor an empty one gives any device.
    std::filesystem::create_directories(dir / "rc");
    EXPECT_TRUE(directory().devices().empty());
}

TEST_F(LircDirectoryTest, AReceiverOnlyHasNoSenderOthersDo) {
    add_rc("rc0", "lirc0", "GPIO receiver", "gpio_ir_recv");
    add_rc("rc1", "lirc1", "GPIO transmitter", "gpio-ir-tx");
    backend.add(node("lirc0"), lirc::kCanRecMode2);
    backend.add(node("lirc1"), lirc::kCanSendPulse);
    auto listed = directory();
    // A receive-only device has no sender, so open_sender gives null.
    EXPECT_EQ(listed.open_sender(node("lirc0")), nullptr);
    auto sender = listed.open_sender(node("lirc1"));
    ASSERT_NE(sender, nullptr);
    SendRequest request;
    request.durations_us = {560, 560, 560};
    EXPECT_EQ(sender->send(request), std::nullopt);
    // A capture of the transmitter says it cannot receive.
    auto capture = listed.open_capture(node("lirc1"));
    // The capture object is still handed out, but start fails with NotSupported, even with an
    // empty sink.
    const auto error = capture->start({});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::NotSupported);
}

TEST(UeventValue, FindsAKeyOnlyAsAWholeName) {
    const std::string text = "NAME=rc-rc6-mce\nDRV_NAME=mceusb\nDEV_NAME=Transceiver\n";
    EXPECT_EQ(uevent_value(text, "NAME"), "rc-rc6-mce");
    EXPECT_EQ(uevent_value(text, "DRV_NAME"), "mceusb");
    EXPECT_EQ(uevent_value(text, "DEV_NAME"), "Transceiver");
    // "DRV" is only the front of DRV_NAME, so it matches no line. NAME matches only its own line,
    // not DRV_NAME or DEV_NAME.
    EXPECT_EQ(uevent_value(text, "DRV"), std::nullopt);
}

}  // namespace
}  // namespace lumivex
