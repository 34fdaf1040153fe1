// Receiving from and sending through one Linux IR device (/dev/lirc*), over
// any LircBackend: the kernel's, or the in-memory device in the tests.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/capture/capture_source.h"
#include "core/capture/lirc_backend.h"

namespace lumivex {

struct LircReceiveSettings {
    // A pause this long ends a burst (the device's receive timeout, and ours
    // where the device sends no timeout sample).
    double receive_timeout_us = 30000;
    // Ask a wideband receiver for the carrier of each burst.
    bool measure_carrier = true;
};

// Receives bursts in mode2 on a read thread of its own. The device is opened
// by start(); a device that is not there, not permitted or busy, or cannot
// receive, says so there. Unplugging ends it with `stopped` (Unplugged).
class LircCapture : public CaptureSource {
  public:
    LircCapture(LircBackend& backend, std::string path, LircReceiveSettings settings = {});
    ~LircCapture() override;
    LircCapture(const LircCapture&) = delete;
    LircCapture& operator=(const LircCapture&) = delete;

    std::optional<SourceError> start(CaptureSink sink) override;
    void stop() override;

    // Called on the read thread when a burst was lost (the device overran,
    // or a burst had no end): the source goes on. Set before start().
    void on_dropped(std::function<void(const SourceError&)> dropped) {
        dropped_ = std::move(dropped);
    }

    // Whether the device measures the carrier (known once started).
    bool measures_carrier() const { return measures_carrier_; }

  private:
    void read_loop(CaptureSink sink);

    LircBackend& backend_;
    const std::string path_;
    const LircReceiveSettings settings_;
    std::function<void(const SourceError&)> dropped_;
    std::unique_ptr<LircFile> file_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    bool measures_carrier_ = false;
};

// Sends bursts through a device: the carrier and duty cycle set where the
// device takes them, repeats as the request asks, long sends cut within the
// kernel's limits. The device is opened for each send.
class LircSender : public SignalSender {
  public:
    LircSender(LircBackend& backend, std::string path);
    std::optional<SourceError> send(const SendRequest& request) override;

  private:
    LircBackend& backend_;
    const std::string path_;
};

}  // namespace lumivex
