/*
 * Turns the capture box's input reports into level durations in a ChannelStore. Reports fill the
 * report rows until the thirteenth completes a frame. decode_frame then packs the level-data
 * positions into frame_values and converts each six-byte pair, and store_frame writes the levels
 * to the current channel and the tester hand-off. finish_frame resets the count, and
 * FrameCollector runs these steps in order, refreshing the trace after every report.
 */
#include "core/capture/frame_decoder.h"

#include <algorithm>
#include <cmath>

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

double level_us(std::uint8_t m, std::uint8_t l, std::uint8_t h, double offset, double guard) {
    const double count = h * 65536.0 + m * 256.0 + l;
    const double duration = count / 12.0 + offset + kHighByteStepUs * h;
    // M=16, L=0, H=0 as a high level: 4096/12 + 1.42 = 342.753, cut to 342.7; the guard only lifts
    // values lying a hair below a tenth.
    return std::trunc(duration * 10.0 + guard) / 10.0;
}

std::string joined_cells(const ChannelStore& store, int from, const char* separator) {
    std::string text;
    for (int p = from; p < from + 4; ++p) {
        if (p != from)
            text += separator;
        // Bytes are printed in decimal and joined: 1, 2, 3, 4 give "1234" without a separator.
        text += std::to_string(store.report_rows[static_cast<std::size_t>(p)]);
    }
    return text;
}

}  // namespace

double high_level_us(std::uint8_t m, std::uint8_t l, std::uint8_t h) {
    return level_us(m, l, h, kHighOffsetUs, kHighRoundingGuard);
}

double low_level_us(std::uint8_t m, std::uint8_t l, std::uint8_t h) {
    return level_us(m, l, h, kLowOffsetUs, kLowRoundingGuard);
}

bool is_level_data_position(int position) {
    if (position < 3 || position >= kCountBytesPosition)
        return false;
    // Skips the last four bytes of reports 7, 11 and 12, leaving 825 - 12 = 813 level-data
    // positions.
    return !((position >= 444 && position <= 447) || (position >= 700 && position <= 703) ||
             (position >= 764 && position <= 767));
}

int frame_pair_count(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3) {
    // Integer division: count bytes 50, 50, 50, 50 give n = 200/6 = 33, meaning 32 pairs.
    return (c0 + c1 + c2 + c3) / 6;
}

bool collect_report(ChannelStore& store, std::span<const std::uint8_t> data) {
    // A count left at 13 or out of range restarts at row 0, so the copy stays within the frame's
    // 832 cells.
    if (store.report_count < 0 || store.report_count >= kFrameReports)
        store.report_count = 0;
    // A report shorter than 64 bytes leaves the rest of its row from an earlier frame.
    const std::size_t used = std::min<std::size_t>(data.size(), kReportDataBytes);
    const std::size_t row = static_cast<std::size_t>(kReportDataBytes * store.report_count);
    std::copy_n(data.begin(), used, store.report_rows.begin() + static_cast<std::ptrdiff_t>(row));
    ++store.report_count;
    return store.report_count == kFrameReports;
}

DecodedFrame decode_frame(ChannelStore& store) {
    int copied = 0;
    for (int p = 0; p < kFramePositions; ++p) {
        if (is_level_data_position(p)) {
            store.frame_values[static_cast<std::size_t>(copied++)] =
                store.report_rows[static_cast<std::size_t>(p)];
        }
    }
    const auto& cell = store.report_rows;
    DecodedFrame frame;
    frame.n = frame_pair_count(cell[828], cell[829], cell[830], cell[831]);
    // n of 0 or 1 gives no levels; n = 170 is capped at 135 pairs, as many as the 813 values hold
    // whole.
    const int pairs = std::clamp(frame.n - 1, 0, kMaxFramePairs);
    frame.level_count = 2 * pairs;
    frame.level_line.reserve(static_cast<std::size_t>(frame.level_count) * 10);
    const auto& v = store.frame_values;
    for (int k = 0; k < pairs; ++k) {
        // Pair k takes values 6k..6k+5: the high level from the first triple, the low level from
        // the second.
        const std::size_t b = static_cast<std::size_t>(6 * k);
        const int i = 2 * k;
        frame.levels[static_cast<std::size_t>(i)] = high_level_us(v[b], v[b + 1], v[b + 2]);
        frame.levels[static_cast<std::size_t>(i + 1)] = low_level_us(v[b + 3], v[b + 4], v[b + 5]);
        append_level_item(frame.level_line, i + 1, frame.levels[static_cast<std::size_t>(i)]);
        append_level_item(frame.level_line, i + 2, frame.levels[static_cast<std::size_t>(i + 1)]);
    }
    return frame;
}

void store_frame(ChannelStore& store, const DecodedFrame& frame) {
    // The count as the frame gave it, capped so that the channel never
    // claims more pairs than were decoded.
    store_levels(
        store,
        std::span<const double>(frame.levels.data(), static_cast<std::size_t>(frame.level_count)),
        std::min(frame.n, kMaxFramePairs + 1), frame.level_line);
}

void store_levels(ChannelStore& store, std::span<const double> levels, int pair_count,
                  const std::string& level_line, const CaptureCarrier& carrier) {
    // Levels past the 301 a channel holds are dropped; pair_count is stored as given.
    levels = levels.first(std::min<std::size_t>(levels.size(), kMaxLevels));
    if (store.tester_active == 1) {
        std::copy(levels.begin(), levels.end(), store.tester_levels.begin());
        store.tester_level_count = static_cast<std::int32_t>(levels.size());
        store.tester_carrier = carrier;
    }
    // Without a valid current channel the levels reach only the tester hand-off.
    if (ChannelStore::is_channel(store.current_channel)) {
        Channel& ch = store.channel(store.current_channel);
        std::copy(levels.begin(), levels.end(), ch.wave_levels.begin());
        ch.channel_text = level_line;
        ch.pair_count = pair_count;
        ch.channel_ready = 1;
        ch.carrier = carrier;
    }
}

void trace_after_report(const ChannelStore& store, FrameTrace& trace) {
    trace.run_state = "运行中";
    trace.report_counter = std::to_string(store.report_count);
    // These are the cells is_level_data_position skips, so the trace shows bytes decoding leaves
    // out.
    trace.trailer_7 = joined_cells(store, 444, "");
    trace.trailer_11 = joined_cells(store, 700, "");
    trace.trailer_12 = joined_cells(store, 764, "");
    trace.count_bytes = joined_cells(store, 828, " ");
}

void trace_after_decode(const DecodedFrame& frame, FrameTrace& trace) {
    trace.report_counter = std::to_string(kFrameReports);
    trace.value_counter = std::to_string(kFrameValueCount);
    trace.pair_count = std::to_string(frame.n);
    trace.run_state = "ok";
}

const DecodedFrame* FrameCollector::add_report(std::span<const std::uint8_t> data) {
    const bool complete = collect_report(store_, data);
    trace_after_report(store_, trace_);
    if (!complete)
        return nullptr;
    // Decoding precedes storing so the channel gets this frame, and finish_frame comes last so the
    // next report starts at row 0.
    frame_ = decode_frame(store_);
    trace_after_decode(frame_, trace_);
    store_frame(store_, frame_);
    finish_frame(store_);
    return &frame_;
}

}  // namespace lumivex
