/*
 * Adapts hidapi to the HidBackend interface. enumerate copies hidapi's device list into
 * HidDeviceInfo records, converting wide strings to UTF-8; on Linux it also adds the sysfs link
 * target, which changes with each plug-in. open wraps the handle in HidapiConnection, which reads
 * the report descriptor to learn the report lengths and whether reports are numbered, falling back
 * to 65 bytes. Read and write failures become HidError, with errno taking priority over hidapi's
 * message.
 */
#include "adapters/hid/hidapi_backend.h"

#include <hidapi.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/capture/report_descriptor.h"
#include "core/text/text_file.h"

#if defined(__linux__)
#include <unistd.h>
#include <climits>
#endif

namespace lumivex {

namespace {

// Reports of the capture box: 64 data bytes and the report-ID byte.
constexpr std::size_t kDefaultReportLength = 65;

std::string utf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr)
        return out;
    for (; *text != L'\0'; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        // Only a 2-byte wchar_t needs pairing. For example, 0xD83D followed by 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a high surrogate without a low one is passed
        // on unchanged.
        if constexpr (sizeof(wchar_t) == 2) {
            // UTF-16 surrogate pairs (Windows).
            if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(text[1]) - 0xDC00);
                ++text;
            }
        }
        append_utf8(out, c);
    }
    return out;
}

HidError last_error(hid_device* device, int saved_errno) {
    HidError error;
    error.code = static_cast<std::uint32_t>(saved_errno);
    // A nonzero errno, saved by the caller right after the hidapi call, takes priority; otherwise
    // hidapi's message is used, and an empty message becomes a generic text.
    if (saved_errno != 0) {
        error.message = std::strerror(saved_errno);
    } else {
        error.message = utf8(hid_error(device));
        if (error.message.empty())
            error.message = "HID error";
    }
    return error;
}

#if defined(__linux__)
// "/dev/hidraw3" -> "hidraw3"
std::string node_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The hidraw node's HID device ("0003:VVVV:PPPP.NNNN") changes with every
// plug-in, also when the node name is reused.
std::string plug_instance(const std::string& path) {
    const std::string link = "/sys/class/hidraw/" + node_name(path) + "/device";
    char target[PATH_MAX];
    // One byte is kept spare, and because readlink does not terminate the string, n sets its
    // length; a missing link gives an empty instance.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    return std::string(target, static_cast<std::size_t>(n));
}
#endif

std::optional<ReportLayout> report_layout(hid_device* device, const std::string& path) {
#if HID_API_VERSION >= HID_API_MAKE_VERSION(0, 14, 0)
    (void)path;
    unsigned char buffer[HID_API_MAX_REPORT_DESCRIPTOR_SIZE];
    const int n = hid_get_report_descriptor(device, buffer, sizeof buffer);
    if (n <= 0)
        return std::nullopt;
    return parse_report_descriptor({buffer, static_cast<std::size_t>(n)});
#elif defined(__linux__)
    (void)device;
    std::ifstream file("/sys/class/hidraw/" + node_name(path) + "/device/report_descriptor",
                       std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    return parse_report_descriptor(bytes);
#else
    (void)device;
    (void)path;
    return std::nullopt;
#endif
}

class HidapiConnection : public HidConnection {
  public:
    HidapiConnection(hid_device* device, const std::string& path) : device_(device) {
        const auto layout = report_layout(device, path);
        numbered_ = layout && layout->numbered;
        // A missing layout or a zero length falls back to 65 bytes.
        lengths_.input = layout && layout->input > 0 ? layout->input : kDefaultReportLength;
        lengths_.output = layout && layout->output > 0 ? layout->output : kDefaultReportLength;
    }
    ~HidapiConnection() override { hid_close(device_); }
    HidapiConnection(const HidapiConnection&) = delete;
    HidapiConnection& operator=(const HidapiConnection&) = delete;

    HidReportLengths lengths() const override { return lengths_; }

    HidReadResult read(std::span<std::uint8_t> buffer, int timeout_ms) override {
        if (buffer.size() < 2)
            return HidError{EINVAL, "Invalid argument"};
        // hidapi leaves the report-ID byte out for unnumbered reports.
        const std::size_t skip = numbered_ ? 0 : 1;
        // errno is cleared first, so a stale value is not taken as the cause of this call's
        // failure.
        errno = 0;
        const int n =
            hid_read_timeout(device_, buffer.data() + skip, buffer.size() - skip, timeout_ms);
        const int saved_errno = errno;
        if (n < 0)
            return last_error(device_, saved_errno);
        // Zero means the timeout passed without a report.
        if (n == 0)
            return std::size_t{0};
        if (skip != 0)
            buffer[0] = 0;
        return static_cast<std::size_t>(n) + skip;
    }

    std::optional<HidError> write(std::span<const std::uint8_t> report) override {
        errno = 0;
        const int n = hid_write(device_, report.data(), report.size());
        const int saved_errno = errno;
        if (n < 0)
            return last_error(device_, saved_errno);
        return std::nullopt;
    }

  private:
    hid_device* device_;
    bool numbered_ = false;
    HidReportLengths lengths_;
};

}  // namespace

HidapiBackend::HidapiBackend() {
    // When init fails, enumerate returns an empty list and open reports an error.
    initialised_ = hid_init() == 0;
}

HidapiBackend::~HidapiBackend() {
    if (initialised_)
        hid_exit();
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
    std::vector<HidDeviceInfo> devices;
    if (!initialised_)
        return devices;
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* d = list; d != nullptr; d = d->next) {
        HidDeviceInfo info;
        // A null path becomes an empty string.
        info.path = d->path != nullptr ? d->path : "";
#if defined(__linux__)
        info.instance = plug_instance(info.path);
#endif
        info.vendor_id = d->vendor_id;
        info.product_id = d->product_id;
        info.product = utf8(d->product_string);
        info.serial = utf8(d->serial_number);
        devices.push_back(std::move(info));
    }
    // All strings have been copied, so the list can be freed.
    hid_free_enumeration(list);
    return devices;
}

HidOpenResult HidapiBackend::open(const HidDeviceInfo& device) {
    if (!initialised_)
        return HidError{0, "hidapi could not start"};
    errno = 0;
    hid_device* handle = hid_open_path(device.path.c_str());
    const int saved_errno = errno;
    if (handle == nullptr)
        return last_error(nullptr, saved_errno);
    return std::unique_ptr<HidConnection>(std::make_unique<HidapiConnection>(handle, device.path));
}

}  // namespace lumivex
