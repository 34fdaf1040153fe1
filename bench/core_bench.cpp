#include <benchmark/benchmark.h>

#include <vector>

#include "capture/channel_store.h"
#include "capture/frame_decoder.h"
#include "capture/frame_encoder.h"
#include "view/code_decoder.h"

namespace lumivex {
namespace {

// A long capture: NEC-like lead code, then 134 data pairs.
std::vector<double> long_capture() {
    std::vector<double> levels{9000, 4500};
    for (int k = 0; k < 134; ++k) {
        levels.push_back(560);
        levels.push_back(k % 3 == 0 ? 1690 : 560);
    }
    return levels;
}

// 13 reports to levels and level line.
void BM_FrameDecode(benchmark::State& state) {
    const auto reports = encode_frame(long_capture());
    ChannelStore store;
    for (auto _ : state) {
        for (const Report& r : *reports) {
            if (collect_report(store, r)) {
                DecodedFrame frame = decode_frame(store);
                store_frame(store, frame);
                finish_frame(store);
                benchmark::DoNotOptimize(frame.level_line.data());
            }
        }
    }
}
BENCHMARK(BM_FrameDecode);

// One channel of 135 pairs into its bit and hex lines.
void BM_DecodeChannel(benchmark::State& state) {
    const auto levels = long_capture();
    for (auto _ : state) {
        const CodeDecoding code = decode_code(levels, 135, 20);
        CodeLines lines = code_lines(code, bit_line_header(1, Language::English),
                                     hex_line_header(Language::English));
        benchmark::DoNotOptimize(lines.bit_line.data());
    }
}
BENCHMARK(BM_DecodeChannel);

}  // namespace
}  // namespace lumivex
