// The Linux IR device layer (/dev/lirc*): a small interface over the kernel
// calls a receiver or transmitter needs (open, the feature and setting
// ioctls, reading mode2 samples, writing pulses, waiting). Two
// implementations: the kernel's (adapters/lirc) and an in-memory device with
// injected faults (virtual_lirc_device.h) for the tests.
//
// Failures are the system's errno values (EACCES, EBUSY, ENODEV, EAGAIN ...),
// also from the in-memory device, so the code above treats both alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/capture/capture_source.h"
#include "core/text/result.h"

namespace lumivex {

// The values of the kernel's interface (linux/lirc.h), which the kernel
// adapter checks against the header.
namespace lirc {

// A mode2 sample: the kind in the top byte, the value (µs, or Hz for a
// carrier) in the low 24 bits.
inline constexpr std::uint32_t kValueMask = 0x00FFFFFF;
inline constexpr std::uint32_t kKindMask = 0xFF000000;
inline constexpr std::uint32_t kSpace = 0x00000000;
inline constexpr std::uint32_t kPulse = 0x01000000;
inline constexpr std::uint32_t kFrequency = 0x02000000;
inline constexpr std::uint32_t kTimeout = 0x03000000;
inline constexpr std::uint32_t kOverflow = 0x04000000;

// Modes and feature bits.
inline constexpr std::uint32_t kModePulse = 0x00000002;
inline constexpr std::uint32_t kModeMode2 = 0x00000004;
inline constexpr std::uint32_t kCanSendPulse = kModePulse;
inline constexpr std::uint32_t kCanSetSendCarrier = 0x00000100;
inline constexpr std::uint32_t kCanSetSendDutyCycle = 0x00000200;
inline constexpr std::uint32_t kCanRecMode2 = kModeMode2 << 16;
inline constexpr std::uint32_t kCanSetRecTimeout = 0x10000000;
inline constexpr std::uint32_t kCanMeasureCarrier = 0x02000000;

inline constexpr std::uint32_t sample(std::uint32_t kind, std::uint32_t value) {
    return kind | (value & kValueMask);
}

}  // namespace lirc

// The settings written with an ioctl (LIRC_SET_...).
enum class LircControl {
    RecMode,             // LIRC_SET_REC_MODE (lirc::kModeMode2)
    RecTimeout,          // LIRC_SET_REC_TIMEOUT, µs
    MeasureCarrierMode,  // LIRC_SET_MEASURE_CARRIER_MODE, 1 on / 0 off
    SendCarrier,         // LIRC_SET_SEND_CARRIER, Hz
    SendDutyCycle,       // LIRC_SET_SEND_DUTY_CYCLE, percent
};

// A system call's failure: its errno.
struct LircFault {
    int code = 0;
};

// An opened device node. read() and wait() run on a read thread, interrupt()
// on any thread; write() and set() on the owner's.
class LircFile {
  public:
    virtual ~LircFile() = default;

    // LIRC_GET_FEATURES: the lirc::kCan... bits.
    virtual Result<std::uint32_t, LircFault> features() = 0;

    // One LIRC_SET_... ioctl; nothing on success.
    virtual std::optional<LircFault> set(LircControl control, std::uint32_t value) = 0;

    // Reads mode2 samples into `buffer` without waiting: the bytes read (0 at
    // the end of the file), EAGAIN when none are waiting. A read may end in
    // the middle of a sample.
    virtual Result<std::size_t, LircFault> read(std::span<std::uint8_t> buffer) = 0;

    // Sends pulse, space, ..., pulse (µs); returns once the device sent them:
    // the bytes taken.
    virtual Result<std::size_t, LircFault> write(std::span<const std::uint32_t> values) = 0;

    // Waits up to timeout_ms until a read has something to say (samples or
    // an error): true then, false when the time ran out. After interrupt()
    // every wait answers false at once.
    virtual Result<bool, LircFault> wait(int timeout_ms) = 0;
    virtual void interrupt() = 0;
};

class LircBackend {
  public:
    virtual ~LircBackend() = default;
    // Opens a device node (/dev/lirc0) for reading and writing, not blocking.
    virtual Result<std::unique_ptr<LircFile>, LircFault> open(const std::string& path) = 0;
};

// The source error of a failed call: ENOENT -> NotFound, EACCES/EPERM ->
// NotPermitted, EBUSY -> Busy, ENODEV/ENXIO -> Unplugged when the device was
// in use (NotFound at open), ENOTTY/EINVAL/ENOSYS -> NotSupported for a
// setting, anything else Failed; the message is the system's text.
SourceError lirc_source_error(int code, bool in_use);

}  // namespace lumivex
