// A station whose records file fails in the ways a factory meets: every
// record is kept exactly once, through waiting, retries, a new file after a
// move, the spill file at exit and its take-in at the next start.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "adapters/sqlite/sqlite_store.h"
#include "core/records/line_session.h"
#include "core/records/record_csv.h"
#include "tests/core/records/records_support.h"
#include "tests/core/records/scratch_folder.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;
using test::sample_record;
using Code = RecordError::Code;

constexpr std::int64_t kMay1 = 1714521600000;
constexpr int kRecords = 5;
constexpr int kNobody = 65534;

SqliteOptions station_options() {
    SqliteOptions options;
    options.queue_for_server = true;  // the queue is carried over a move too
    options.busy_timeout_ms = 50;
    return options;
}

LineSession station(const fs::path& db) {
    LineSession session;
    session.set_spill_file(LineSession::spill_path(db));
    session.set_opener([db]() -> RecordResult<std::unique_ptr<RecordStore>> {
        auto store = SqliteRecordStore::open(db, station_options());
        if (!store)
            return store.failure();
        return std::unique_ptr<RecordStore>(std::move(store.value()));
    });
    return session;
}

// Another program writing to the file: no one else may write until it ends.
class WriteLock {
  public:
    explicit WriteLock(const fs::path& db) {
        sqlite3_open(db.c_str(), &db_);
        held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() { sqlite3_close_v2(db_); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return held_; }

  private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// A records file of ours, empty, that an ordinary user may write.
void make_records_file(const fs::path& db) {
    ASSERT_TRUE(SqliteRecordStore::open(db));
    fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
}

struct Fault {
    const char* name;
    // In the test's process, before the station starts.
    std::function<void(const fs::path& folder, fs::path& db)> before;
    // In the station's process: held from its start until `lift` (or its end).
    bool locked = false;
    // After the second record, while the station runs.
    std::function<void(const fs::path& db)> during;
    // The operator mends the fault after Exit told of the records (the
    // program still running), or else before the next start.
    std::function<void(const fs::path& db)> lift;
    bool lift_while_running = false;
    // What the station saw: records waited in memory; how many went to the
    // spill file at Exit (-1: it could not be written); the file was moved.
    bool waited;
    int spilled;
    bool moved;
};

// What the station's process reports back.
struct StationRun {
    int waited = -1;
    int spilled = -2;
    int moved = -1;
    int left = -1;  // records still waiting at the end
};

// The station's part, in a child process run as an ordinary user (root may
// write every file): start, keep the records, retry, Exit.
StationRun run_station(const Fault& fault, const fs::path& db, const std::vector<Record>& records,
                       const fs::path& report) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(100);
        std::optional<WriteLock> lock;
        if (fault.locked && !lock.emplace(db).held())
            _exit(101);
        LineSession session = station(db);
        session.open_store();
        bool waited = false;
        for (int i = 0; i < kRecords; ++i) {
            if (i == 2 && fault.during)
                fault.during(db);
            session.keep(records[static_cast<std::size_t>(i)]);
            waited = waited || !session.waiting().empty();
        }
        session.retry();
        const auto spilled = session.spill();
        if (fault.lift_while_running) {
            lock.reset();
            if (fault.lift)
                fault.lift(db);
            session.retry();
        }
        const bool moved = session.notice() && session.notice()->code == Code::FileMoved;
        std::FILE* out = std::fopen(report.c_str(), "w");
        if (out == nullptr)
            _exit(102);
        std::fprintf(out, "%d %d %d %d\n", waited ? 1 : 0, spilled ? *spilled : -1, moved ? 1 : 0,
                     static_cast<int>(session.waiting().size()));
        std::fclose(out);
        _exit(0);
    }
    StationRun run;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << fault.name << ": the station's process ended with " << status;
        return run;
    }
    std::ifstream in(report);
    in >> run.waited >> run.spilled >> run.moved >> run.left;
    return run;
}

// Each id of `records` once in the file, and once in its queue for the server.
void expect_each_once(const fs::path& db, const std::vector<Record>& records, const char* name) {
    auto store = SqliteRecordStore::open(db, station_options());
    ASSERT_TRUE(store) << name << ": " << describe(store.failure(), Language::English);
    const auto kept = store.value()->query({});
    const auto queued = store.value()->queued(1000);
    ASSERT_TRUE(kept && queued) << name;
    std::multiset<std::string> kept_ids, queued_ids, made_ids;
    for (const Record& r : *kept)
        kept_ids.insert(r.id);
    for (const Record& r : *queued)
        queued_ids.insert(r.id);
    for (const Record& r : records)
        made_ids.insert(r.id);
    EXPECT_EQ(kept_ids, made_ids) << name;
    EXPECT_EQ(queued_ids, made_ids) << name;
}

class StationFaultsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The station's process runs as an ordinary user and writes here.
        fs::permissions(folder.path(), fs::perms::all);
        for (int i = 0; i < kRecords; ++i)
            records.push_back(
                sample_record("S1", kMay1 + i, test::numbered("U", i), Verdict::Pass));
    }
    test::ScratchFolder folder;
    std::vector<Record> records;
};

TEST_F(StationFaultsTest, EveryRecordIsKeptOnceWhateverTheFileDoes) {
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const Fault faults[] = {
        {"locked at start, freed while running",
         [](const fs::path&, fs::path& db) { make_records_file(db); }, true, nullptr, nullptr, true,
         /*waited*/ true, /*spilled*/ kRecords, /*moved*/ false},
        {"locked until exit", [](const fs::path&, fs::path& db) { make_records_file(db); }, true,
         nullptr, nullptr, false, true, kRecords, false},
        {"read-only file",
         [read_only](const fs::path&, fs::path& db) {
             make_records_file(db);
             fs::permissions(db, read_only);
         },
         false, nullptr,
         [](const fs::path& db) {
             fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
         },
         false, true, kRecords, false},
        {"file that is not a database",
         [](const fs::path&, fs::path& db) { std::ofstream(db) << "these are not records\n"; },
         false, nullptr, [](const fs::path& db) { fs::remove(db); }, false, true, kRecords, false},
        {"unwritable folder (the spill file cannot be written either)",
         [](const fs::path& root, fs::path& db) {
             const fs::path closed = root / "closed";
             fs::create_directory(closed);
             if (geteuid() == 0) {
                 ASSERT_EQ(chown(closed.c_str(), kNobody, kNobody), 0);
             }
             fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::group_read | fs::perms::others_read |
                                         fs::perms::others_exec | fs::perms::group_exec);
             db = closed / "records.sqlite";
         },
         false, nullptr,
         [](const fs::path& db) { fs::permissions(db.parent_path(), fs::perms::owner_all); }, true,
         true, -1, false},
        {"file deleted while open", [](const fs::path&, fs::path& db) { make_records_file(db); },
         false, [](const fs::path& db) { fs::remove(db); }, nullptr, false, false, 0, true},
        {"file moved while open", [](const fs::path&, fs::path& db) { make_records_file(db); },
         false, [](const fs::path& db) { fs::rename(db, db.parent_path() / "moved.sqlite"); },
         nullptr, false, false, 0, true},
    };
    int n = 0;
    for (const Fault& fault : faults) {
        const fs::path root = folder / test::numbered("case", n++);
        fs::create_directory(root);
        fs::permissions(root, fs::perms::all);
        fs::path db = root / "records.sqlite";
        fault.before(root, db);
        const StationRun run = run_station(fault, db, records, root / "report.txt");
        EXPECT_EQ(run.waited, fault.waited ? 1 : 0) << fault.name;
        EXPECT_EQ(run.spilled, fault.spilled) << fault.name;
        EXPECT_EQ(run.moved, fault.moved ? 1 : 0) << fault.name;
        // Kept in the spill file, they also still wait in memory.
        EXPECT_EQ(run.left, fault.waited && !fault.lift_while_running ? kRecords : 0) << fault.name;

        // The next start, the fault mended: the spill file is taken in, once.
        if (fault.lift && !fault.lift_while_running)
            fault.lift(db);
        const fs::path spill = LineSession::spill_path(db);
        const bool spill_left = !fault.lift_while_running && fault.spilled > 0;
        EXPECT_EQ(fs::exists(spill), spill_left) << fault.name;
        std::string spill_text;
        if (spill_left) {
            std::ifstream in(spill, std::ios::binary);
            spill_text.assign(std::istreambuf_iterator<char>(in), {});
        }
        {
            LineSession next = station(db);
            next.open_store();
            const auto taken = next.take_in_spill();
            ASSERT_TRUE(taken) << fault.name;
            EXPECT_EQ(*taken, spill_left ? kRecords : 0) << fault.name;
            EXPECT_TRUE(next.waiting().empty()) << fault.name;
            EXPECT_FALSE(next.store_error()) << fault.name;
        }
        EXPECT_FALSE(fs::exists(spill)) << fault.name;
        expect_each_once(db, records, fault.name);

        // A start that ended after the commits and before the spill file was
        // removed: taken in again, the records are still kept once.
        if (spill_left) {
            std::ofstream(spill, std::ios::binary) << spill_text;
            LineSession again = station(db);
            again.open_store();
            EXPECT_EQ(again.take_in_spill().value(), kRecords) << fault.name;
            EXPECT_FALSE(fs::exists(spill)) << fault.name;
            expect_each_once(db, records, fault.name);
        }
    }
    // The moved file is whole: the two records committed before the move.
    SqliteOptions reading;
    reading.read_only = true;
    auto moved = SqliteRecordStore::open(folder / "case6" / "moved.sqlite", reading);
    ASSERT_TRUE(moved) << describe(moved.failure(), Language::English);
    EXPECT_EQ(*moved.value()->query({}), (std::vector<Record>{records[0], records[1]}));
}

}  // namespace
}  // namespace lumivex
