// A simulated capture box on a virtual HID bus: it carries the recognition
// string and sends frames on a timer, for `lumivex --demo` (built-in captures
// of common remotes, over and over) and `lumivex --replay DUMP` (a report dump,
// once).
#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "core/capture/report_dump.h"
#include "core/text/result.h"

class QTimer;

namespace lumivex {

class SimulatedDevice;
class VirtualHidBus;

class SimulatedBox : public QObject {
    Q_OBJECT
  public:
    using Frame = std::vector<ReportBytes>;  // the reports sent at one tick

    static constexpr int kFirstFrameDelayMs = 500;
    static constexpr int kDemoIntervalMs = 2000;
    static constexpr int kReplayIntervalMs = 1000;
    // The simulated box's USB identity (pid.codes test IDs).
    static constexpr std::uint16_t kVendorId = 0x1209;
    static constexpr std::uint16_t kProductId = 0x0001;

    // Plugs the box into `bus` and sends `frames` in turn, one every
    // interval_ms, starting after kFirstFrameDelayMs; `cycle` starts over
    // after the last one.
    SimulatedBox(std::shared_ptr<VirtualHidBus> bus, std::vector<Frame> frames, bool cycle,
                 int interval_ms, QObject* parent = nullptr);
    ~SimulatedBox() override;

    // The frames of the demo's built-in captures.
    static Result<std::vector<Frame>> demo_frames();
    // A report dump cut into frames of 13 reports (the last may be shorter).
    static std::vector<Frame> replay_frames(const std::vector<ReportBytes>& reports);

    const std::shared_ptr<SimulatedDevice>& device() const { return device_; }
    // Frames sent so far, and frames skipped because the box was not read.
    int frames_sent() const { return sent_; }
    int frames_skipped() const { return skipped_; }
    bool finished() const;
    // A paused box sends nothing; it goes on where it stopped.
    void set_paused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

  private:
    void send_next();

    std::shared_ptr<VirtualHidBus> bus_;
    std::shared_ptr<SimulatedDevice> device_;
    std::vector<Frame> frames_;
    bool cycle_;
    std::size_t next_ = 0;
    int sent_ = 0;
    int skipped_ = 0;
    bool paused_ = false;
    QTimer* timer_ = nullptr;
};

}  // namespace lumivex
