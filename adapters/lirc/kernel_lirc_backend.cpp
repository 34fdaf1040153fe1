/*
 * Opens Linux IR device nodes and wraps each descriptor in a LircFile that issues the kernel's
 * LIRC ioctls, reads and writes raw bytes, and waits with poll. Each file pairs the device
 * descriptor with an eventfd: wait() polls both, and interrupt() writes to the eventfd so a thread
 * blocked in wait() returns false at once. Both descriptors are closed together when the file is
 * destroyed.
 */
#include "adapters/lirc/kernel_lirc_backend.h"

#include <fcntl.h>
#include <linux/lirc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace lumivex {

// The lirc constants are checked against the kernel header at compile time, so code using lirc::*
// without linux/lirc.h still reads and writes the kernel's bits; any mismatch stops the build.
static_assert(lirc::kValueMask == LIRC_VALUE_MASK && lirc::kKindMask == LIRC_MODE2_MASK);
static_assert(lirc::kSpace == LIRC_MODE2_SPACE && lirc::kPulse == LIRC_MODE2_PULSE &&
              lirc::kFrequency == LIRC_MODE2_FREQUENCY && lirc::kTimeout == LIRC_MODE2_TIMEOUT &&
              lirc::kOverflow == LIRC_MODE2_OVERFLOW);
static_assert(lirc::kModePulse == LIRC_MODE_PULSE && lirc::kModeMode2 == LIRC_MODE_MODE2);
static_assert(lirc::kCanSendPulse == LIRC_CAN_SEND_PULSE &&
              lirc::kCanSetSendCarrier == LIRC_CAN_SET_SEND_CARRIER &&
              lirc::kCanSetSendDutyCycle == LIRC_CAN_SET_SEND_DUTY_CYCLE &&
              lirc::kCanRecMode2 == LIRC_CAN_REC_MODE2 &&
              lirc::kCanSetRecTimeout == LIRC_CAN_SET_REC_TIMEOUT &&
              lirc::kCanMeasureCarrier == LIRC_CAN_MEASURE_CARRIER);

namespace {

// Maps a control to the LIRC_SET_* request that set() passes to ioctl.
unsigned long request_of(LircControl control) {
    switch (control) {
        case LircControl::RecMode:
            return LIRC_SET_REC_MODE;
        case LircControl::RecTimeout:
            return LIRC_SET_REC_TIMEOUT;
        case LircControl::MeasureCarrierMode:
            return LIRC_SET_MEASURE_CARRIER_MODE;
        case LircControl::SendCarrier:
            return LIRC_SET_SEND_CARRIER;
        case LircControl::SendDutyCycle:
            return LIRC_SET_SEND_DUTY_CYCLE;
    }
    return 0;
}

class KernelLircFile : public LircFile {
  public:
    KernelLircFile(int fd, int wake_fd) : fd_(fd), wake_fd_(wake_fd) {}
    ~KernelLircFile() override {
        ::close(fd_);
        ::close(wake_fd_);
    }
    KernelLircFile(const KernelLircFile&) = delete;
    KernelLircFile& operator=(const KernelLircFile&) = delete;

    Result<std::uint32_t, LircFault> features() override {
        __u32 value = 0;
        if (::ioctl(fd_, LIRC_GET_FEATURES, &value) != 0)
            return LircFault{errno};
        return std::uint32_t{value};
    }

    // The value goes through a local __u32 because the LIRC set requests take a pointer to a
    // 32-bit value.
    std::optional<LircFault> set(LircControl control, std::uint32_t value) override {
        __u32 argument = value;
        if (::ioctl(fd_, request_of(control), &argument) != 0)
            return LircFault{errno};
        return std::nullopt;
    }

    // Retries only on EINTR; on this non-blocking descriptor an empty device gives EAGAIN,
    // returned as a fault for the caller to handle, and a count of 0 is returned as success.
    Result<std::size_t, LircFault> read(std::span<std::uint8_t> buffer) override {
        for (;;) {
            const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
            if (count >= 0)
                return static_cast<std::size_t>(count);
            if (errno != EINTR)
                return LircFault{errno};
        }
    }

    // Returns bytes written, not values, so a caller compares it with values.size_bytes() to spot
    // a partial write.
    Result<std::size_t, LircFault> write(std::span<const std::uint32_t> values) override {
        for (;;) {
            const ssize_t count = ::write(fd_, values.data(), values.size_bytes());
            if (count >= 0)
                return static_cast<std::size_t>(count);
            if (errno != EINTR)
                return LircFault{errno};
        }
    }

    // True when the device has something (data, error or hangup); false on timeout, on EINTR, or
    // once interrupt() was called, which is checked first so it wins even when data waits too.
    Result<bool, LircFault> wait(int timeout_ms) override {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout_ms);
        if (ready < 0)
            return errno == EINTR ? Result<bool, LircFault>(false) : LircFault{errno};
        if (fds[1].revents != 0)
            return false;
        // POLLERR / POLLHUP (a device gone) is for the read to tell.
        return fds[0].revents != 0;
    }

    // Adds 1 to the eventfd counter, making its descriptor readable for the poll in wait().
    void interrupt() override {
        // The counter stays above 0: every later wait returns at once.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
    }

  private:
    int fd_;
    int wake_fd_;
};

}  // namespace

// Opened non-blocking so read() never stalls after wait(); if the eventfd cannot be made the
// device descriptor is closed so it does not leak.
Result<std::unique_ptr<LircFile>, LircFault> KernelLircBackend::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return LircFault{errno};
    const int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd < 0) {
        // errno is kept before close(), which may overwrite it.
        const int code = errno;
        ::close(fd);
        return LircFault{code};
    }
    return std::unique_ptr<LircFile>(std::make_unique<KernelLircFile>(fd, wake_fd));
}

// A function-local static, made on the first call and shared by every caller after.
LircBackend& kernel_lirc_backend() {
    static KernelLircBackend backend;
    return backend;
}

}  // namespace lumivex
