// The one in-memory model of everything the main window shows: four channels of
// level durations, the view scale, the channel the next capture fills, the
// buffers of the frame being received and the hand-off area to the tester.
//
// All capacities are fixed; nothing here is allocated per capture except text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumivex {

inline constexpr int kChannelCount = 4;
inline constexpr int kMaxLevels = 301;  // 150 complete pairs plus one level
inline constexpr int kFrameCells = 1001;

// The carrier of a capture where its source gives one: measured (a wideband
// receiver, a logic analyzer, a photodiode) or stated by the file it came
// from. The capture box reports the envelope only: none.
struct CaptureCarrier {
    std::optional<double> hz;
    std::optional<double> duty_cycle;  // 0..1
    bool measured = false;             // else stated by a file
};

struct Channel {
    // Index 2k is the high level of pair k, 2k+1 its low level (microseconds).
    std::array<double, kMaxLevels> wave_levels{};
    // Right edge of each drawn level, in pixels from the left of the drawing.
    std::array<std::int32_t, kMaxLevels> wave_x{};
    // One more than the number of complete pairs; 0 or 1 means no levels.
    std::int32_t pair_count = 0;
    std::uint8_t channel_ready = 0;
    // The level line ("1H_9000 2L_4500 ...") as listed in the memo and saved.
    std::string channel_text;
    std::int32_t drawn_level_count = 0;
    CaptureCarrier carrier;

    // Number of levels the channel holds: 2 * (pair_count - 1), or 0.
    int level_count() const { return pair_count >= 2 ? 2 * (pair_count - 1) : 0; }
};

// What the tester window does with a capture handed over to it.
enum class TesterMode : std::int32_t { NotOpened = 0, Learn = 1, Test = 2 };

struct ChannelStore {
    // --- channels 1..4 (use channel(ch) with ch from 1)
    std::array<Channel, kChannelCount> channels{};

    // --- shared view state
    std::int32_t current_channel = 1;
    std::int32_t zoom_index = 5;
    double px_per_us = 0.014;
    std::uint8_t skip_decode_text = 0;

    // --- frame being received. Cell 64*r + b holds byte b of report r of the
    // frame. A cell keeps its byte until the same cell of a later frame is
    // written; a cell no frame has written yet holds 0.
    std::int32_t report_count = 0;
    std::array<std::uint8_t, kFrameCells> report_rows{};
    // Level-data bytes of the last complete frame, in frame order (0..812).
    std::array<std::uint8_t, kFrameCells> frame_values{};

    // --- hand-off to the tester window
    TesterMode tester_mode = TesterMode::NotOpened;
    std::uint8_t tester_active = 0;
    std::array<double, kMaxLevels> tester_levels{};
    std::int32_t tester_level_count = 0;
    CaptureCarrier tester_carrier;

    Channel& channel(int ch) { return channels.at(static_cast<std::size_t>(ch - 1)); }
    const Channel& channel(int ch) const { return channels.at(static_cast<std::size_t>(ch - 1)); }
    static bool is_channel(int ch) { return ch >= 1 && ch <= kChannelCount; }

    // The store's share of the start-up initialisation: every channel empty,
    // channel 1 current, the start-up zoom, no decode text skipped, tester
    // hand-off off. The window clears its memo, label, picture and readout.
    void initialise_for_startup();

    // The store's share of "Clear wave": every channel empty and channel 1
    // current. Zoom, levels, x positions, texts and frame buffers stay.
    void clear_channels();
};

// The levels of each ready channel of a store, in channel order.
struct ReadyChannel {
    int number;
    std::span<const double> levels;
};
std::vector<ReadyChannel> ready_channels(const ChannelStore& store);

}  // namespace lumivex
