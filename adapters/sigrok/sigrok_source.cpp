/*
 * Turns sigrok-cli into a capture source. SigrokDirectory runs `--scan`, and parse_sigrok_scan
 * reads its lines; each logic channel becomes a device whose id, from sigrok_device_id, carries
 * the driver, channel, bit, sample width and channel list as text. open_capture parses that id
 * back into a SigrokChannel and hands it to a SigrokCapture. SigrokCapture::start runs sigrok-cli
 * on a reader thread and blocks only until the process has started or failed; the thread then
 * feeds the output to a LogicBurstCutter and passes each burst to the sink. stop sets stopping_
 * and joins the thread, and start and the destructor call it first, so at most one reader runs per
 * capture and none outlives the object.
 */
#include "adapters/sigrok/sigrok_source.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <future>

namespace lumivex {

namespace {

// These are how long to wait for sigrok-cli to start, for a whole scan to finish, and for output
// in one turn of the reader loop, which also bounds how late a stop is noticed. The last is how
// long to wait for the process to end once it has stopped or been killed.
constexpr int kStartWaitMs = 5000;
constexpr int kScanWaitMs = 20000;
constexpr int kReadWaitMs = 100;
constexpr int kEndWaitMs = 2000;
// parse_sigrok_device_id refuses any id without this prefix, so open_capture gives nullptr for ids
// of other sources.
constexpr char kIdPrefix[] = "sigrok:";

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Strips spaces and tabs at the front, and CR and LF too at the back, so a CRLF line from the scan
// loses its '\r' and the last channel reads "D7", not "D7\r".
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\r' || s.back() == '\n' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// True only for 'A' followed by one or more digits: "A0" and "A12" are analog, while "A" or "AX"
// are taken as logic channels.
bool analog_channel(const std::string& name) {
    // libsigrok names analog channels A0, A1 ...; logic ones D0 ... or their own.
    return name.size() >= 2 && name[0] == 'A' &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Lines that do not parse as a device are skipped, not reported.
std::vector<SigrokScanned> parse_sigrok_scan(std::string_view text) {
    std::vector<SigrokScanned> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // The driver ends at the first " - " and the channel list starts after the last ": ", so
        // colons inside the driver ("fx2lafw:conn=1.5") don't split it. A line whose last ": "
        // comes before the dash is no device line.
        const std::size_t dash = line.find(" - ");
        const std::size_t colon = line.rfind(": ");
        const std::size_t with = line.rfind(" with ");
        if (dash == std::string_view::npos || colon == std::string_view::npos || colon < dash)
            continue;
        SigrokScanned device;
        device.driver = trimmed(line.substr(0, dash));
        // The description stops at the last " with " when that follows the dash, so "Saleae Logic
        // with 8 channels" gives "Saleae Logic"; otherwise it stops at the colon.
        const std::size_t described_end =
            with != std::string_view::npos && with > dash ? with : colon;
        device.description = trimmed(line.substr(dash + 3, described_end - dash - 3));
        std::string_view list = line.substr(colon + 2);
        while (!list.empty()) {
            const std::size_t blank = list.find(' ');
            const std::string name = trimmed(list.substr(0, blank));
            if (!name.empty())
                device.channels.push_back(name);
            list = blank == std::string_view::npos ? std::string_view{} : list.substr(blank + 1);
        }
        // The driver must be one word and at least one channel must be listed, so lines that only
        // look like a device line, with a space before the dash, are dropped.
        if (!device.driver.empty() && device.driver.find(' ') == std::string::npos &&
            !device.channels.empty())
            found.push_back(std::move(device));
    }
    return found;
}

// Example: channels A0 D0 D1 D2 with channel 2 (D1) give logic "D0,D1,D2", bit 1 and one unit
// byte, so "sigrok:<driver>#D1#1#1#D0,D1,D2". Analog channels are left out of both the list and
// the bit count. channel must be a valid index, since at() throws otherwise.
std::string sigrok_device_id(const SigrokScanned& device, std::size_t channel) {
    // sigrok:<driver>#<channel>#<bit>#<unit bytes>#<logic channels>
    std::string logic;
    std::size_t bit = 0;
    std::size_t count = 0;
    for (std::size_t c = 0; c < device.channels.size(); ++c) {
        if (analog_channel(device.channels[c]))
            continue;
        if (c == channel)
            bit = count;
        logic += (count++ == 0 ? "" : ",") + device.channels[c];
    }
    // Bytes per sample: one per eight logic channels, rounded up, at least one; nine logic
    // channels give 2.
    const std::size_t units = std::max<std::size_t>((count + 7) / 8, 1);
    return kIdPrefix + device.driver + "#" + device.channels.at(channel) + "#" +
           std::to_string(bit) + "#" + std::to_string(units) + "#" + logic;
}

// At most four fields are taken, from the right, so whatever is left becomes the driver, '#'
// characters included.
std::optional<SigrokChannel> parse_sigrok_device_id(std::string_view id) {
    if (!id.starts_with(kIdPrefix))
        return std::nullopt;
    id.remove_prefix(sizeof kIdPrefix - 1);
    std::vector<std::string> parts;
    while (parts.size() < 4) {
        const std::size_t hash = id.rfind('#');
        if (hash == std::string_view::npos)
            break;
        parts.insert(parts.begin(), std::string(id.substr(hash + 1)));
        id = id.substr(0, hash);
    }
    // Fewer than four fields or an empty driver means the id is not of this form.
    if (parts.size() != 4 || id.empty())
        return std::nullopt;
    SigrokChannel c;
    c.driver = std::string(id);
    c.channel = parts[0];
    c.logic_channels = parts[3];
    // stoul throws on text without a number or on a number out of range, and either makes the id
    // invalid.
    try {
        c.bit = static_cast<unsigned>(std::stoul(parts[1]));
        c.unit_bytes = static_cast<std::size_t>(std::stoul(parts[2]));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // unit_bytes must lie in 1..8 and the bit inside one sample; with 2 unit bytes, for example,
    // only bits 0 to 15 pass.
    if (c.channel.empty() || c.logic_channels.empty() || c.unit_bytes == 0 || c.unit_bytes > 8 ||
        c.bit >= 8 * c.unit_bytes)
        return std::nullopt;
    return c;
}

// The first matching phrase in the order below decides, so a complaint mentioning both permission
// and busy gives NotPermitted. The lowercase words match lowercase text only.
SourceError sigrok_error(int exit_code, const std::string& complaint) {
    const auto says = [&complaint](std::string_view word) {
        return complaint.find(word) != std::string::npos;
    };
    SourceError error;
    error.code = exit_code;
    error.message = trimmed(complaint);
    if (says("LIBUSB_ERROR_ACCESS") || says("Permission denied") || says("permission"))
        error.kind = SourceError::Kind::NotPermitted;
    else if (says("LIBUSB_ERROR_BUSY") || says("busy"))
        error.kind = SourceError::Kind::Busy;
    else if (says("LIBUSB_ERROR_NO_DEVICE") || says("No such device") || says("disconnected"))
        error.kind = SourceError::Kind::Unplugged;
    else if (says("not found") || says("No devices found"))
        error.kind = SourceError::Kind::NotFound;
    else
        error.kind = SourceError::Kind::Failed;
    // With nothing on stderr, the message still names the exit code, e.g. "sigrok-cli ended with
    // code 1".
    if (error.message.empty())
        error.message = "sigrok-cli ended with code " + std::to_string(exit_code);
    return error;
}

SigrokCapture::SigrokCapture(SigrokOptions options, SigrokChannel channel)
    : options_(std::move(options)), channel_(std::move(channel)) {}

SigrokCapture::~SigrokCapture() {
    stop();
}

// The sample rate is rounded to whole hertz, so 1e6 gives "samplerate=1000000".
std::vector<std::string> SigrokCapture::arguments() const {
    return {"--driver",     channel_.driver,
            "--config",     "samplerate=" + std::to_string(std::llround(options_.sample_rate_hz)),
            "--channels",   channel_.channel,
            "--continuous", "-O",
            "binary"};
}

// Blocks only until the reader thread reports whether sigrok-cli started; bursts then reach sink
// on the reader thread.
std::optional<SourceError> SigrokCapture::start(CaptureSink sink) {
    // Ends any earlier capture so that reader_ can be reassigned; assigning to a joinable
    // std::thread calls std::terminate.
    stop();
    // stop() left the flag true, so it is cleared here.
    stopping_ = false;
    std::promise<std::optional<SourceError>> started;
    std::future<std::optional<SourceError>> outcome = started.get_future();
    reader_ = std::thread([this, sink = std::move(sink), started = std::move(started)]() mutable {
        // The process belongs to this thread: it is made, read and ended here.
        QProcess process;
        process.setProgram(q(options_.program));
        QStringList args;
        for (const std::string& a : arguments())
            args << q(a);
        process.setArguments(args);
        // sigrok-cli ends a continuous capture at a key press or at the end of
        // its input: the input stays open, with nothing written to it.
        process.start(QIODevice::ReadWrite);
        // FailedToStart means the program could not be run at all (missing, or lacking permissions
        // or resources) and is reported as NotFound. A start that merely timed out after
        // kStartWaitMs is Failed.
        if (!process.waitForStarted(kStartWaitMs)) {
            const bool missing = process.error() == QProcess::FailedToStart;
            started.set_value(
                SourceError{missing ? SourceError::Kind::NotFound : SourceError::Kind::Failed, 0,
                            options_.program + ": " + process.errorString().toStdString()});
            // The promise is set before returning, so start() can go on.
            return;
        }
        started.set_value(std::nullopt);
        LogicBurstCutter cutter(options_.sample_rate_hz, channel_.bit, channel_.unit_bytes,
                                options_.gap_us);
        std::string complaint;
        const auto deliver = [&sink](std::vector<SourceCapture> bursts) {
            for (SourceCapture& burst : bursts)
                sink.captured(std::move(burst));
        };
        // Each call passes every stdout byte read so far to the cutter and delivers whatever
        // bursts come back; stderr is only collected, for the error report.
        const auto take = [&] {
            const QByteArray bytes = process.readAllStandardOutput();
            deliver(cutter.add({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())}));
            complaint += process.readAllStandardError().toStdString();
        };
        while (!stopping_) {
            // Returns after at most kReadWaitMs even without output, so stopping_ is checked about
            // ten times a second.
            process.waitForReadyRead(kReadWaitMs);
            take();
            // When sigrok-cli ends on its own, what is left in the pipes is read once more and the
            // cutter is finished before the end is reported.
            if (process.state() == QProcess::NotRunning) {
                process.waitForFinished(kEndWaitMs);
                take();
                deliver(cutter.finish());
                // A capture being stopped reports no error, even if the process ended at that same
                // moment.
                if (!stopping_)
                    sink.stopped(sigrok_error(process.exitCode(), complaint));
                return;
            }
        }
        // This is the stop path: sigrok-cli is killed, with no cutter.finish and no sink.stopped.
        process.kill();
        process.waitForFinished(kEndWaitMs);
    });
    // After a failed start the thread is about to return, so it is joined here, and the capture
    // can be started again.
    std::optional<SourceError> failed = outcome.get();
    if (failed && reader_.joinable())
        reader_.join();
    return failed;
}

// The reader sees the flag within one kReadWaitMs turn, then kills the process and waits up to
// kEndWaitMs, so stop can block for about 2.1 s. It is harmless when nothing was started.
void SigrokCapture::stop() {
    stopping_ = true;
    if (reader_.joinable())
        reader_.join();
}

SigrokDirectory::SigrokDirectory(SigrokOptions options) : options_(std::move(options)) {}

std::vector<SourceDevice> SigrokDirectory::devices() {
    QProcess scan;
    // Read-only: unlike a capture, a scan needs no open input to keep running.
    scan.start(q(options_.program), {QStringLiteral("--scan")}, QIODevice::ReadOnly);
    // A failed start, a scan over kScanWaitMs, a crash or a nonzero exit gives an empty list; the
    // kill ends a scan still running.
    if (!scan.waitForStarted(kStartWaitMs) || !scan.waitForFinished(kScanWaitMs) ||
        scan.exitStatus() != QProcess::NormalExit || scan.exitCode() != 0) {
        scan.kill();
        scan.waitForFinished(kEndWaitMs);
        return {};
    }
    const std::string text = scan.readAllStandardOutput().toStdString();
    std::vector<SourceDevice> devices;
    for (const SigrokScanned& found : parse_sigrok_scan(text)) {
        // libsigrok's demo device is always found and never sees infrared.
        if (found.driver == "demo" || found.driver.starts_with("demo:"))
            continue;
        // c counts over all channels, analog ones included, because sigrok_device_id takes an
        // index into found.channels.
        for (std::size_t c = 0; c < found.channels.size(); ++c) {
            if (analog_channel(found.channels[c]))
                continue;
            SourceDevice device;
            device.id = sigrok_device_id(found, c);
            // For example "Saleae Logic (fx2lafw:conn=1.5) D0".
            device.label = found.description + " (" + found.driver + ") " + found.channels[c];
            device.can_receive = true;
            device.measures_carrier = true;
            devices.push_back(std::move(device));
        }
    }
    return devices;
}

// Gives nullptr for any id parse_sigrok_device_id refuses; each call makes a new capture with its
// own copy of the directory's options.
std::unique_ptr<CaptureSource> SigrokDirectory::open_capture(const std::string& id) {
    std::optional<SigrokChannel> channel = parse_sigrok_device_id(id);
    if (!channel)
        return nullptr;
    return std::make_unique<SigrokCapture>(options_, std::move(*channel));
}

// Always nullptr: this directory offers no sender.
std::unique_ptr<SignalSender> SigrokDirectory::open_sender(const std::string& /*id*/) {
    return nullptr;
}

}  // namespace lumivex
