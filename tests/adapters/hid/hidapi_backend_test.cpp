// The hidapi backend on whatever machine runs the tests: it must answer
// without a device present and explain a failed open.
#include "adapters/hid/hidapi_backend.h"

#include <gtest/gtest.h>

namespace lumivex {
namespace {

TEST(HidapiBackend, AFailedOpenSaysWhy) {
    HidapiBackend backend;
    EXPECT_TRUE(backend.is_system_bus());
    for (const HidDeviceInfo& d : backend.enumerate())
        EXPECT_FALSE(d.path.empty());
    const HidOpenResult opened =
        backend.open(HidDeviceInfo{"/dev/no-such-hidraw", {}, 0, 0, {}, {}});
    ASSERT_FALSE(opened);
    EXPECT_FALSE(opened.failure().message.empty());
}

}  // namespace
}  // namespace lumivex
