// Logic analyzers as a source of captures, through sigrok-cli (any device
// libsigrok drives: fx2lafw clones, the DSLogic, ...). The devices are those
// of `sigrok-cli --scan`, one entry per logic channel; a capture runs
// `sigrok-cli --driver D --config samplerate=R --channels C --continuous -O
// binary` with every logic channel of the device enabled (so that channel n
// is bit n of a sample on every driver) and cuts its samples into bursts (see
// core/formats/logic_bursts.h): a modulated line (a photodiode, the LED's drive) gives its carrier
// and duty cycle, a receiver's output its envelope. sigrok-cli cannot send.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/capture/capture_source.h"
#include "core/formats/logic_bursts.h"

namespace lumivex {

struct SigrokOptions {
    std::string program = "sigrok-cli";  // found on PATH unless a path
    // 1 MHz: a 56 kHz carrier period is 18 samples.
    double sample_rate_hz = 1e6;
    double gap_us = kBurstGapUs;
};

// One device of a scan: "fx2lafw:conn=1.5 - Saleae Logic with 8 channels: D0 D1 ...".
struct SigrokScanned {
    std::string driver;       // "fx2lafw:conn=1.5": what --driver takes
    std::string description;  // "Saleae Logic"
    std::vector<std::string> channels;
};
std::vector<SigrokScanned> parse_sigrok_scan(std::string_view text);

// A device id for logic channel `channel` of `device` and back.
std::string sigrok_device_id(const SigrokScanned& device, std::size_t channel);
struct SigrokChannel {
    std::string driver;
    std::string channel;
    unsigned bit = 0;  // its index among the logic channels
    std::size_t unit_bytes = 1;
    std::string logic_channels;  // "D0,D1,...": all of the device's, enabled together
};
std::optional<SigrokChannel> parse_sigrok_device_id(std::string_view id);

// What sigrok-cli's complaint says: no permission, busy, gone ...
SourceError sigrok_error(int exit_code, const std::string& complaint);

class SigrokCapture : public CaptureSource {
  public:
    SigrokCapture(SigrokOptions options, SigrokChannel channel);
    ~SigrokCapture() override;
    std::optional<SourceError> start(CaptureSink sink) override;
    void stop() override;

    // The arguments sigrok-cli is started with.
    std::vector<std::string> arguments() const;

  private:
    SigrokOptions options_;
    SigrokChannel channel_;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

class SigrokDirectory : public SourceDirectory {
  public:
    explicit SigrokDirectory(SigrokOptions options = {});
    // The logic channels of every device sigrok-cli finds; none when the
    // program is missing or fails.
    std::vector<SourceDevice> devices() override;
    std::unique_ptr<CaptureSource> open_capture(const std::string& id) override;
    std::unique_ptr<SignalSender> open_sender(const std::string& id) override;

  private:
    SigrokOptions options_;
};

}  // namespace lumivex
