// Protocol identification over every capture of the real-capture corpus
// (../shared/corpus beside the project), reported per signal.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/protocols/identify.h"
#include "tests/corpus_reader.h"

namespace lumivex {
namespace {

std::vector<std::vector<double>> load_corpus() {
    std::vector<std::vector<double>> signals;
    for (const auto& record : test::read_corpus(LUMIVEX_SHARED_DIR, "ir_signals.jsonl.gz")
                                  .value_or(std::vector<nlohmann::json>{}))
        signals.push_back(record["durations_us"].get<std::vector<double>>());
    return signals;
}

void BM_IdentifyCorpus(benchmark::State& state) {
    static const std::vector<std::vector<double>> signals = load_corpus();
    if (signals.empty()) {
        state.SkipWithError("no corpus beside the project");
        return;
    }
    std::size_t named = 0;
    for (auto _ : state) {
        for (const auto& levels : signals) {
            const protocols::Identification found = protocols::identify(levels);
            named += found.frames.size();
            benchmark::DoNotOptimize(found.frames.data());
        }
    }
    const auto per_run = static_cast<double>(signals.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * signals.size()));
    // Time per signal.
    state.counters["per_signal"] = benchmark::Counter(
        per_run, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["signals"] = per_run;
    benchmark::DoNotOptimize(named);
}
BENCHMARK(BM_IdentifyCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivex
