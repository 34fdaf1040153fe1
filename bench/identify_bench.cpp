// Protocol identification over every capture of the real-capture corpus
// (../shared/corpus beside the project), reported per signal.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "protocols/identify.h"

namespace lumivex {
namespace {

std::vector<std::vector<double>> load_corpus() {
    std::vector<std::vector<double>> signals;
    const auto path = std::filesystem::path(LUMIVEX_SHARED_DIR) / "corpus" / "ir_signals.jsonl.gz";
    gzFile gz = gzopen(path.string().c_str(), "rb");
    if (gz == nullptr)
        return signals;
    std::string line;
    char buf[65536];
    while (gzgets(gz, buf, sizeof buf) != nullptr) {
        line += buf;
        if (line.back() != '\n')
            continue;
        signals.push_back(nlohmann::json::parse(line)["durations_us"].get<std::vector<double>>());
        line.clear();
    }
    gzclose(gz);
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
