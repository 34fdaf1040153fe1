/*
 * Drives a simulated capture box. The constructor plugs a device with the box's IDs and report
 * lengths into the virtual bus, then sends one frame per timer tick after a first delay. send_next
 * stops the timer when the frames run out without cycling, and skips a whole frame when the device
 * queue lacks room for it. The static builders turn the demo captures or a report dump into
 * frames.
 */
#include "adapters/hid/simulated_box.h"

#include <QTimer>

#include "core/capture/demo_captures.h"
#include "core/capture/device_rules.h"
#include "core/capture/frame_encoder.h"
#include "core/capture/virtual_hid_bus.h"

namespace lumivex {

SimulatedBox::SimulatedBox(std::shared_ptr<VirtualHidBus> bus, std::vector<Frame> frames,
                           bool cycle, int interval_ms, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), frames_(std::move(frames)), cycle_(cycle) {
    DeviceDescription description;
    description.vendor_id = kVendorId;
    description.product_id = kProductId;
    description.product = std::string(kRecognitionString);
    description.lengths = {kReportDataBytes + 1, kReportDataBytes + 1};
    device_ = bus_->plug(description);

    timer_ = new QTimer(this);
    timer_->setInterval(interval_ms);
    connect(timer_, &QTimer::timeout, this, &SimulatedBox::send_next);
    // The first frame is sent before the timer starts, so a single frame without cycling never
    // starts the timer.
    QTimer::singleShot(kFirstFrameDelayMs, this, [this] {
        send_next();
        if (!finished())
            timer_->start();
    });
}

SimulatedBox::~SimulatedBox() = default;

bool SimulatedBox::finished() const {
    return !cycle_ && next_ >= frames_.size();
}

void SimulatedBox::send_next() {
    if (frames_.empty() || finished()) {
        timer_->stop();
        return;
    }
    if (paused_)
        return;
    // When cycling, the index wraps back to the first frame.
    if (next_ >= frames_.size())
        next_ = 0;
    const Frame& frame = frames_[next_++];
    // Only this thread adds reports, so the room seen here stays. A box that
    // is not read loses whole frames, never parts of one.
    if (device_->queued() + frame.size() <= SimulatedDevice::kQueueCapacity) {
        for (const ReportBytes& report : frame)
            (void)device_->try_send_report(report);
        ++sent_;
    } else {
        ++skipped_;
    }
    if (finished())
        timer_->stop();
}

Result<std::vector<SimulatedBox::Frame>> SimulatedBox::demo_frames() {
    std::vector<Frame> frames;
    for (const DemoCapture& capture : demo_captures()) {
        auto reports = encode_frame(capture.levels);
        // One capture that fails to encode fails the whole list, with its name before the error.
        if (!reports)
            return Error{capture.name + ": " + reports.error()};
        Frame frame;
        for (const Report& r : *reports)
            frame.emplace_back(r.begin(), r.end());
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<SimulatedBox::Frame> SimulatedBox::replay_frames(
    const std::vector<ReportBytes>& reports) {
    std::vector<Frame> frames;
    // With kFrameReports at 13, for example, 30 reports give frames of 13, 13 and 4.
    for (std::size_t i = 0; i < reports.size(); i += kFrameReports) {
        const std::size_t end = std::min(reports.size(), i + kFrameReports);
        frames.emplace_back(reports.begin() + static_cast<std::ptrdiff_t>(i),
                            reports.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return frames;
}

}  // namespace lumivex
