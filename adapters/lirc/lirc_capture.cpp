/*
 * Receives IR bursts from one device on a read thread, and sends bursts through a device opened
 * anew for each send. start() opens the device, checks its abilities, switches it to mode2 and
 * optional carrier measurement, then hands the file to a thread running read_loop(), which waits
 * with a timeout, reads raw bytes and feeds a Mode2Assembler whose events go to the sink or the
 * dropped callback. stop() sets the shared stopping_ flag, interrupts the wait and joins.
 */
#include "adapters/lirc/lirc_capture.h"

#include <cerrno>
#include <chrono>
#include <cmath>

#include "core/capture/mode2_stream.h"

namespace lumivex {

namespace {

using Kind = SourceError::Kind;

// A NotSupported error carries no errno, only its message.
SourceError not_supported(std::string message) {
    return SourceError{Kind::NotSupported, 0, std::move(message)};
}

}  // namespace

// --- receiving

LircCapture::LircCapture(LircBackend& backend, std::string path, LircReceiveSettings settings)
    : backend_(backend), path_(std::move(path)), settings_(settings) {}

LircCapture::~LircCapture() {
    stop();
}

// Any earlier run is stopped first, so start() can be called again; an open failure passes false
// to lirc_source_error, failures on the opened device pass true.
std::optional<SourceError> LircCapture::start(CaptureSink sink) {
    stop();
    auto opened = backend_.open(path_);
    if (!opened)
        return lirc_source_error(opened.failure().code, false);
    std::unique_ptr<LircFile> file = std::move(opened).value();
    auto features = file->features();
    if (!features)
        return lirc_source_error(features.failure().code, true);
    // A device without mode2 receive is refused before any setting is changed.
    if ((*features & lirc::kCanRecMode2) == 0)
        return not_supported("the device does not receive");
    if (auto fault = file->set(LircControl::RecMode, lirc::kModeMode2))
        return lirc_source_error(fault->code, true);
    // The device's own timeout is a wish: outside its range it keeps its own,
    // and a long pause still ends the burst here.
    if ((*features & lirc::kCanSetRecTimeout) != 0)
        (void)file->set(LircControl::RecTimeout,
                        static_cast<std::uint32_t>(std::lround(settings_.receive_timeout_us)));
    // Ends true only if the settings ask, the device reports the ability and the set call
    // succeeds; a failing set falls back to no measurement instead of failing start().
    measures_carrier_ = settings_.measure_carrier && (*features & lirc::kCanMeasureCarrier) != 0;
    if (measures_carrier_ && file->set(LircControl::MeasureCarrierMode, 1))
        measures_carrier_ = false;
    // The file and the cleared flag must be in place before the thread starts, since read_loop()
    // uses both from its first line.
    file_ = std::move(file);
    stopping_ = false;
    thread_ = std::thread([this, sink = std::move(sink)] { read_loop(sink); });
    return std::nullopt;
}

// Without a running thread this does nothing, so a second stop() or the destructor after an
// earlier stop is a no-op.
void LircCapture::stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    // From a sink's call on the read thread: it ends by itself once the call
    // returns, and the owner's next stop() or the destructor joins it.
    if (std::this_thread::get_id() == thread_.get_id())
        return;
    // interrupt() wakes a wait in progress; the file is reset only after join, because the read
    // thread uses file_ until it returns.
    file_->interrupt();
    thread_.join();
    file_.reset();
}

void LircCapture::read_loop(CaptureSink sink) {
    Mode2Assembler assembler(settings_.receive_timeout_us);
    // Without a sample for this long the burst under way is over, also on a
    // device that sends no timeout sample.
    const int quiet_ms = static_cast<int>(std::ceil(settings_.receive_timeout_us / 1000)) + 20;
    std::uint8_t buffer[512];
    // Bursts go to the sink; overflows and overlong bursts go to the dropped callback if set, and
    // the loop goes on.
    const auto deliver = [&](Mode2Event event) {
        switch (event.kind) {
            case Mode2Event::Kind::Burst:
                if (sink.captured)
                    sink.captured(std::move(event.capture));
                break;
            case Mode2Event::Kind::Overflow:
                if (dropped_)
                    dropped_(SourceError{Kind::Failed, EOVERFLOW,
                                         "the device overran: a burst was dropped"});
                break;
            case Mode2Event::Kind::TooLong:
                if (dropped_)
                    dropped_(SourceError{Kind::Failed, 0, "a burst without a pause was dropped"});
                break;
        }
    };
    // Reported only when not stopping, so an error caused by stop() itself never reaches the sink
    // as stopped.
    const auto fail = [&](const SourceError& error) {
        if (!stopping_ && sink.stopped)
            sink.stopped(error);
    };
    while (!stopping_) {
        auto ready = file_->wait(quiet_ms);
        // Checked again after the wait, since stop() interrupts it and its result then means
        // nothing.
        if (stopping_)
            return;
        if (!ready) {
            fail(lirc_source_error(ready.failure().code, true));
            return;
        }
        // A quiet period: flush lets the assembler end a burst the device closed without a timeout
        // sample.
        if (!*ready) {
            if (auto event = assembler.flush())
                deliver(std::move(*event));
            continue;
        }
        auto read = file_->read(buffer);
        if (!read) {
            const int code = read.failure().code;
            if (code == EAGAIN || code == EINTR)
                continue;  // woken for nothing: wait again
            fail(lirc_source_error(code, true));
            return;
        }
        if (*read == 0) {  // the end of the file: the device is gone
            fail(lirc_source_error(ENODEV, true));
            return;
        }
        // stopping_ is checked between events, so a sink that called stop() gets no more events
        // from this read.
        for (Mode2Event& event : assembler.feed_bytes(std::span(buffer, *read))) {
            if (stopping_)
                return;
            deliver(std::move(event));
        }
    }
}

// --- sending

LircSender::LircSender(LircBackend& backend, std::string path)
    : backend_(backend), path_(std::move(path)) {}

// The plan is made before opening, so an invalid request fails with EINVAL without touching the
// device.
std::optional<SourceError> LircSender::send(const SendRequest& request) {
    auto writes = plan_send(request);
    if (!writes)
        return SourceError{Kind::Failed, EINVAL, describe(writes.failure())};
    auto opened = backend_.open(path_);
    if (!opened)
        return lirc_source_error(opened.failure().code, false);
    const std::unique_ptr<LircFile> file = std::move(opened).value();
    auto features = file->features();
    if (!features)
        return lirc_source_error(features.failure().code, true);
    if ((*features & lirc::kCanSendPulse) == 0)
        return not_supported("the device does not send");
    // A device with a fixed carrier or duty cycle sends with its own.
    const std::uint32_t carrier = send_carrier_hz(request);
    // A carrier of 0 skips the set and leaves the device's carrier as it is.
    if ((*features & lirc::kCanSetSendCarrier) != 0 && carrier > 0) {
        if (auto fault = file->set(LircControl::SendCarrier, carrier))
            return lirc_source_error(fault->code, true);
    }
    if ((*features & lirc::kCanSetSendDutyCycle) != 0) {
        if (auto fault = file->set(LircControl::SendDutyCycle, send_duty_percent(request)))
            return lirc_source_error(fault->code, true);
    }
    for (const Mode2Write& write : *writes) {
        // Each piece gets up to 51 writes (attempt 0 to 50) with 2 ms sleeps between, about 100 ms
        // of retrying, before EAGAIN or EINTR is returned as an error.
        for (int attempt = 0;; ++attempt) {
            auto written = file->write(write.values);
            if (written) {
                // The count is in bytes: a piece of 10 values must report 40 or it counts as
                // partial.
                if (*written != write.values.size() * sizeof(std::uint32_t))
                    return SourceError{Kind::Failed, EIO, "the device took part of the burst"};
                break;
            }
            const int code = written.failure().code;
            // A transmitter still busy with the last send: try again shortly.
            if ((code == EAGAIN || code == EINTR) && attempt < 50) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            return lirc_source_error(code, true);
        }
        // The pause follows every piece with a nonzero pause, the last one included.
        if (write.pause_after_us > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(write.pause_after_us));
    }
    return std::nullopt;
}

}  // namespace lumivex
