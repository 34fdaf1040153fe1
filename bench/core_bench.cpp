#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_samples.h"
#include "core/capture/channel_store.h"
#include "core/capture/frame_decoder.h"
#include "core/capture/frame_encoder.h"
#include "core/decoding/code_decoder.h"
#include "core/languages/text_catalogue.h"
#include "core/tester/judging.h"

namespace lumivex {
namespace {

// 13 reports to levels and level line.
void BM_FrameDecode(benchmark::State& state) {
    const auto reports = encode_frame(bench::long_capture());
    ChannelStore store;
    FrameCollector collector(store);
    for (auto _ : state) {
        for (const Report& r : *reports) {
            if (const DecodedFrame* frame = collector.add_report(r))
                benchmark::DoNotOptimize(frame->level_line.data());
        }
    }
}
BENCHMARK(BM_FrameDecode);

// One channel of 135 pairs into its bit and hex lines.
void BM_DecodeChannel(benchmark::State& state) {
    const auto levels = bench::long_capture();
    for (auto _ : state) {
        const CodeDecoding code = decode_code(levels, 135, 20);
        CodeLines lines = code_lines(code, bit_line_header(1, Language::English),
                                     hex_line_header(Language::English));
        benchmark::DoNotOptimize(lines.bit_line.data());
    }
}
BENCHMARK(BM_DecodeChannel);

// One capture judged against 80 learned keys of 68 levels, limit 72, at the
// preset pass range of 20 %. The capture is key 17's, a little slow (2 %):
// it passes that key and fails the others where their command bits differ.
void BM_JudgeCapture(benchmark::State& state) {
    TesterState tester;
    tester.table = bench::learned_keys();
    std::vector<double> capture = bench::key_capture(17);
    for (double& d : capture)
        d *= 1.02;
    const std::optional<double> tolerance = parse_tolerance("20%");
    bool only_its_own_key = true;
    for (auto _ : state) {
        const std::vector<ReportLine> lines = judge_capture(
            tester, capture, static_cast<int>(capture.size()), *tolerance, Language::English);
        only_its_own_key = only_its_own_key && lines.size() == 1 && lines.front().key == 17;
        benchmark::DoNotOptimize(lines.data());
    }
    if (!only_its_own_key)
        state.SkipWithError("the capture did not pass exactly its own key");
}
BENCHMARK(BM_JudgeCapture);

}  // namespace
}  // namespace lumivex

namespace {

// A language file of N keys: reading grows with N (log N aside), not N^2.
void BM_ReadLanguageFile(benchmark::State& state) {
    std::string json = "{\"language\": \"Bench\", \"texts\": {";
    for (long i = 0; i < state.range(0); ++i)
        json += (i ? ",\n\"k" : "\n\"k") + std::to_string(i) + "\": \"text\"";
    json += "}}\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(lumivex::parse_catalogue(json));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadLanguageFile)->RangeMultiplier(4)->Range(1000, 16000)->Complexity();

}  // namespace
