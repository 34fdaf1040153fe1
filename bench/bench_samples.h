// The data the benchmarks work on: captures of the longest kind a frame
// holds, a table of 80 learned keys, and the waveform and test files made of
// them. Plain C++ over the core.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/tester/key_table.h"
#include "core/text/result.h"
#include "tests/ir_signals.h"

namespace lumivex::bench {

using test::long_capture;

// Key k's capture (1..80): an NEC code of 68 levels (lead code, 32 bits,
// stop bit and the gap after it) with command k - 1, the pulses off by a few
// tenths as a real remote's are.
inline constexpr int kKeyLevels = 68;
inline constexpr int kKeyLimit = 72;
std::vector<double> key_capture(int key);

// Channels 1..4 filled through the frame path (reports, decoding, store),
// each with a long capture of its own.
Status fill_four_channels(ChannelStore& store);

// 80 keys learned from key_capture, each with a name and the limit 72.
KeyTable learned_keys();

// Writes `waveform.txt` (four channels) and `keys.txt` (80 keys) into dir.
struct SampleFiles {
    std::filesystem::path waveform;
    std::filesystem::path test_file;
};
Result<SampleFiles> write_sample_files(const std::filesystem::path& dir);

}  // namespace lumivex::bench
