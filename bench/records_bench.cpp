#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "adapters/postgres/postgres_store.h"
#include "adapters/sqlite/line_store.h"
#include "adapters/sqlite/sqlite_store.h"
#include "bench/bench_samples.h"
#include "core/records/capture_record.h"
#include "core/tester/judging.h"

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

// A station's sender emptying its queue into a PostgreSQL server: records a
// second from the local queue to the server's commit (and off the queue),
// `state.range(0)` records in one server transaction, the connection held.
// The server is the one LUMIVEX_BENCH_PG_URL names (postgresql://...), e.g.
// one started with tests/records/postgres_server.sh; its tables are made
// here. Each round queues 100 records (not timed), then sends them.
void BM_SendQueued(benchmark::State& state) {
    const char* url = std::getenv("LUMIVEX_BENCH_PG_URL");
    if (url == nullptr) {
        state.SkipWithError("LUMIVEX_BENCH_PG_URL names no server");
        return;
    }
    if (auto made = PostgresRecordStore::init_server(url); !made) {
        state.SkipWithError(describe(made.failure(), Language::English).c_str());
        return;
    }
    const auto path = bench_db_dir() / "lumivex-bench-sender.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    SqliteOptions options;
    options.queue_for_server = true;
    auto tester = SqliteRecordStore::open(path, options);
    RetryPolicy policy;
    policy.batch = static_cast<int>(state.range(0));
    policy.hold_connection = true;
    const std::string server_url = url;
    auto line = LineRecordStore::open(
        path,
        [server_url]() -> RecordResult<std::unique_ptr<RecordStore>> {
            auto connected = PostgresRecordStore::connect_url(server_url);
            if (!connected)
                return connected.failure();
            return std::unique_ptr<RecordStore>(std::move(connected.value()));
        },
        policy);
    if (!tester || !line) {
        state.SkipWithError("the station's file cannot be opened");
        return;
    }
    TesterState judged;
    judged.table = bench::learned_keys();
    const std::vector<double> capture = bench::key_capture(17);
    const std::vector<ReportLine> lines =
        judge_capture(judged, capture, static_cast<int>(capture.size()), 0.2, Language::English);
    const RecordContext context{"bench-sender",       "Li Wei", "SN-000123", "keys.txt",
                                std::string(64, 'e'), 20};
    constexpr int kRound = 100;
    bool sent = true;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kRound; ++i) {
            const Record record =
                capture_record(context, now_stamp(), judged.table, capture,
                               static_cast<int>(capture.size()), lines, std::nullopt);
            sent = sent && (*tester)->commit(record).ok();
        }
        state.ResumeTiming();
        const auto report = (*line)->send_queued();
        sent = sent && !report.error && report.sent == kRound;
    }
    if (!sent)
        state.SkipWithError("a record was not sent");
    state.SetItemsProcessed(state.iterations() * kRound);
    line.value().reset();
    tester.value().reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}
BENCHMARK(BM_SendQueued)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivex
