// Capture frames: 13 input reports of 64 data bytes that carry one infrared
// burst as high/low level durations.
//
// Frame position = 64 * (report - 1) + byte. Level data are the 813 bytes at
// positions 3..443, 448..699, 704..763 and 768..827, taken in order; level j is
// the triple v[3j] (M), v[3j+1] (L), v[3j+2] (H), a 24-bit count in units of
// 1/12 us with H the high byte. Positions 828..831 hold the count bytes C0..C3,
// and n = (C0 + C1 + C2 + C3) / 6 means n - 1 complete pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/capture/channel_store.h"

namespace lumivex {

// --- frame layout
inline constexpr int kReportDataBytes = 64;
inline constexpr int kFrameReports = 13;
inline constexpr int kFramePositions = kReportDataBytes * kFrameReports;  // 832
inline constexpr int kFrameValueCount = 813;
inline constexpr int kMaxFramePairs = 135;  // 810 of the 813 values
inline constexpr int kMaxFrameLevels = 2 * kMaxFramePairs;
inline constexpr int kCountBytesPosition = 828;

// --- duration formula: count / 12 + offset + 6.48 * H microseconds, cut to
// tenths. The small additions keep exact tenths from dropping a tenth
// through floating-point rounding.
inline constexpr double kHighOffsetUs = 1.42;
inline constexpr double kLowOffsetUs = 1.68;
inline constexpr double kHighByteStepUs = 6.48;
inline constexpr double kHighRoundingGuard = 0.00016;
inline constexpr double kLowRoundingGuard = 0.0001;

double high_level_us(std::uint8_t m, std::uint8_t l, std::uint8_t h);
double low_level_us(std::uint8_t m, std::uint8_t l, std::uint8_t h);

// True for the positions whose bytes are level data.
bool is_level_data_position(int position);

// Pair count n from the four count bytes (0..170).
int frame_pair_count(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3);

// Texts of the hidden diagnostic labels, as they stand after a report.
struct FrameTrace {
    std::string run_state;       // "运行中" while collecting, "ok" after decoding
    std::string report_counter;  // report_count
    std::string trailer_7;       // positions 444..447 joined
    std::string trailer_11;      // positions 700..703 joined
    std::string trailer_12;      // positions 764..767 joined
    std::string count_bytes;     // positions 828..831 joined by blanks
    std::string value_counter;   // values copied by the last decoding
    std::string pair_count;      // n of the last decoding
};

struct DecodedFrame {
    int n = 0;            // pair count from the count bytes
    int level_count = 0;  // levels decoded: 2 * (min(n, 136) - 1), or 0
    std::array<double, kMaxFrameLevels> levels{};
    std::string level_line;
};

// Stores the first 64 bytes of one report in the next row of the frame and
// counts it. Returns true when that report completes the frame (report_count
// is then 13 until finish_frame resets it).
bool collect_report(ChannelStore& store, std::span<const std::uint8_t> data);

// Decodes the complete frame held in the store's report rows: copies the level
// values to frame_values and computes every level. Pure with respect to the
// channels; a count asking for more than 135 pairs decodes the 135 the frame
// holds.
DecodedFrame decode_frame(ChannelStore& store);

// Puts a decoded frame where it belongs: the current channel (levels, text,
// pair count, ready) and, while the tester is active, the hand-off area.
void store_frame(ChannelStore& store, const DecodedFrame& frame);

// The same for levels from elsewhere (an imported signal, another source):
// at most kMaxLevels levels, `pair_count` as a channel counts them, with the
// carrier where the source gives one (a box frame has none).
void store_levels(ChannelStore& store, std::span<const double> levels, int pair_count,
                  const std::string& level_line, const CaptureCarrier& carrier = {});

// Ends the frame: report_count back to 0.
inline void finish_frame(ChannelStore& store) {
    store.report_count = 0;
}

// Diagnostic label texts after a collected report.
void trace_after_report(const ChannelStore& store, FrameTrace& trace);
void trace_after_decode(const DecodedFrame& frame, FrameTrace& trace);

// The whole path of a report into the store: collect it, and when it
// completes a frame, decode the frame, store it and end it, so that the next
// report starts a new frame. Keeps the diagnostic texts up to date.
class FrameCollector {
  public:
    explicit FrameCollector(ChannelStore& store) : store_(store) {}

    // The frame this report completed, already stored; nullptr while the
    // frame is still being collected. Valid until the next report.
    const DecodedFrame* add_report(std::span<const std::uint8_t> data);

    const FrameTrace& trace() const { return trace_; }

  private:
    ChannelStore& store_;
    FrameTrace trace_;
    DecodedFrame frame_;
};

}  // namespace lumivex
