// Sources of captures other than the capture box: a Linux IR device
// (/dev/lirc*), a logic analyzer through sigrok-cli, a sound card. Each
// delivers whole bursts as levels (and the carrier where it measures one);
// the windows put them on a channel as they do the box's frames.
//
// A source runs on a thread of its own: it calls the sink from that thread,
// and the owner hands each capture over to its own thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumivex {

// One burst as a source measured it.
struct SourceCapture {
    std::vector<double> durations_us;  // high, low, high ... (µs), first and last high
    std::optional<double> carrier_hz;  // measured; none where the source cannot
    std::optional<double> duty_cycle;  // 0..1, measured
};

// Why a source stopped or could not start. `code` is the system's errno
// where one is behind it (EACCES, EBUSY, ENODEV ...), else 0.
struct SourceError {
    enum class Kind {
        NotFound,      // the device or program is not there
        NotPermitted,  // no access right (a udev rule or group missing)
        Busy,          // another program holds the device
        Unplugged,     // the device went away while in use
        NotSupported,  // the device cannot do this (receive, send, measure)
        Failed,        // any other failure; `message` says what
    };
    Kind kind = Kind::Failed;
    int code = 0;
    std::string message;  // the system's own text, passed on as it is
};

struct CaptureSink {
    std::function<void(SourceCapture)> captured;
    std::function<void(SourceError)> stopped;  // the source ended by itself
};

class CaptureSource {
  public:
    virtual ~CaptureSource() = default;
    // Starts delivering bursts to `sink`; an error when the source cannot start.
    virtual std::optional<SourceError> start(CaptureSink sink) = 0;
    // Stops delivering; no call of the sink follows its return.
    virtual void stop() = 0;
};

// A burst to send: the levels, the carrier and its duty cycle, and how many
// times the burst (from `repeat_from` on) is sent again after the first.
struct SendRequest {
    std::vector<double> durations_us;  // high first, ending high
    double carrier_hz = 38000;
    double duty_cycle = 0.33;  // 0..1
    std::size_t repeat_from = 0;
    int repeats = 0;
};

class SignalSender {
  public:
    virtual ~SignalSender() = default;
    // Sends the burst; returns once the device took all of it.
    virtual std::optional<SourceError> send(const SendRequest& request) = 0;
};

// One device a kind of source offers, as the source menu lists it.
struct SourceDevice {
    std::string id;     // what open_capture/open_sender take ("/dev/lirc0", "sigrok:fx2lafw")
    std::string label;  // the device's own name and driver, as the system gives them
    bool can_receive = false;
    bool can_send = false;
    bool measures_carrier = false;
};

// The devices of one kind of source (Linux IR devices, sigrok-cli ...).
class SourceDirectory {
  public:
    virtual ~SourceDirectory() = default;
    virtual std::vector<SourceDevice> devices() = 0;
    virtual std::unique_ptr<CaptureSource> open_capture(const std::string& id) = 0;
    // nullptr where the device cannot send.
    virtual std::unique_ptr<SignalSender> open_sender(const std::string& id) = 0;
};

}  // namespace lumivex
