#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_samples.h"
#include "records/capture_record.h"
#include "records/sqlite_store.h"
#include "tester/judging.h"

namespace lumivex {
namespace {

// The folder of the benchmark's database: LUMIVEX_BENCH_DB_DIR (to measure
// on the disk the stations use) or the temporary folder.
std::filesystem::path bench_db_dir() {
    const char* dir = std::getenv("LUMIVEX_BENCH_DB_DIR");
    return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

// BM_JudgeCapture's capture judged against 80 learned keys, its record made
// and committed to the station's SQLite file before the next capture: what
// the tester does for every capture. Argument 0: WAL with synchronous=NORMAL,
// 1: WAL with synchronous=FULL.
void BM_JudgeAndRecord(benchmark::State& state) {
    const auto path = bench_db_dir() / "lumivex-bench-records.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    SqliteOptions options;
    options.journal = state.range(0) == 0 ? JournalMode::WalNormal : JournalMode::WalFull;
    options.queue_for_server = true;
    auto store = SqliteRecordStore::open(path, options);
    if (!store) {
        state.SkipWithError(describe(store.failure(), Language::English).c_str());
        return;
    }
    TesterState tester;
    tester.table = bench::learned_keys();
    std::vector<double> capture = bench::key_capture(17);
    for (double& d : capture)
        d *= 1.02;
    const RecordContext context{"Line 1 / 3",         "Li Wei", "SN-000123", "keys.txt",
                                std::string(64, 'e'), 20};
    bool recorded = true;
    for (auto _ : state) {
        const std::vector<ReportLine> lines = judge_capture(
            tester, capture, static_cast<int>(capture.size()), 0.2, Language::English);
        const Record record = capture_record(context, now_stamp(), tester.table, capture,
                                             static_cast<int>(capture.size()), lines, std::nullopt);
        recorded = recorded && (*store)->commit(record).ok();
    }
    if (!recorded)
        state.SkipWithError("a commit failed");
    store.value().reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}
BENCHMARK(BM_JudgeAndRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivex
