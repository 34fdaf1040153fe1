// Protocol identification over every capture of the real-capture corpus
// (../shared/corpus beside the project), reported per signal.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/formats/jsonl_line.h"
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
    // Static, so the corpus is read once for all runs and outside the timed loop.
    static const std::vector<std::vector<double>> signals = load_corpus();
    if (signals.empty()) {
        state.SkipWithError("no corpus beside the project");
        return;
    }
    // Counts the named frames so that the results of identify stay in use.
    std::size_t named = 0;
    for (auto _ : state) {
        for (const auto& levels : signals) {
            const protocols::Identification found = protocols::identify(levels);
            named += found.frames.size();
            benchmark::DoNotOptimize(found.frames.data());
        }
    }
    // per_signal is the signal count as a rate inverted by kInvert, so it reports time per signal.
    // A 2 ms iteration over 100 signals gives 20 µs.
    const auto per_run = static_cast<double>(signals.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * signals.size()));
    // Time per signal.
    state.counters["per_signal"] = benchmark::Counter(
        per_run, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["signals"] = per_run;
    benchmark::DoNotOptimize(named);
}
BENCHMARK(BM_IdentifyCorpus)->Unit(benchmark::kMillisecond);

// The corpus as JSON lines, one compact object a line as identify --jsonl reads them.
const std::vector<std::string>& corpus_lines() {
    // Built once on first use and shared by both line benchmarks, so they measure the same compact
    // text.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (const auto& record : test::read_corpus(LUMIVEX_SHARED_DIR, "ir_signals.jsonl.gz")
                                      .value_or(std::vector<nlohmann::json>{}))
            out.push_back(record.dump());
        return out;
    }();
    return lines;
}

// Reports items and bytes over the whole run, and per_line as time per line in the same way as
// per_signal.
void count_lines(benchmark::State& state, std::size_t lines, std::size_t bytes) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["per_line"] = benchmark::Counter(
        static_cast<double>(lines),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The fast reader identify --jsonl reads the corpus's lines with.
void BM_ReadDurationsLineCorpus(benchmark::State& state) {
    const auto& lines = corpus_lines();
    if (lines.empty()) {
        state.SkipWithError("no corpus beside the project");
        return;
    }
    // The byte total is summed before the timed loop.
    std::size_t bytes = 0;
    for (const auto& line : lines)
        bytes += line.size();
    // One DurationsLine is reused for every line.
    DurationsLine read;
    std::size_t fallen_back = 0;
    for (auto _ : state) {
        for (const auto& line : lines) {
            // A false return counts a line the fast reader leaves to the general parser.
            // general_parser reports that count per iteration.
            if (!read_durations_line(line, read))
                ++fallen_back;
            benchmark::DoNotOptimize(read.durations_us.data());
        }
    }
    count_lines(state, lines.size(), bytes);
    state.counters["general_parser"] =
        static_cast<double>(fallen_back) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadDurationsLineCorpus)->Unit(benchmark::kMillisecond);

// The same lines through the general JSON parser, for comparison.
void BM_ParseCorpusLinesGeneral(benchmark::State& state) {
    const auto& lines = corpus_lines();
    if (lines.empty()) {
        state.SkipWithError("no corpus beside the project");
        return;
    }
    std::size_t bytes = 0;
    for (const auto& line : lines)
        bytes += line.size();
    for (auto _ : state) {
        for (const auto& line : lines) {
            // With no callback and exceptions off, a bad line gives a discarded value instead of
            // throwing.
            const auto doc = nlohmann::ordered_json::parse(line, nullptr, false);
            benchmark::DoNotOptimize(doc.size());
        }
    }
    count_lines(state, lines.size(), bytes);
}
BENCHMARK(BM_ParseCorpusLinesGeneral)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivex
