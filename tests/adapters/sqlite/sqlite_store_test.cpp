/*
 * Tests SqliteRecordStore on a database file in a fresh scratch folder, together with
 * LineRecordStore and RecordSender built on top of it. The fixture's open_store and open_failure
 * open `db` with the given options: one turns a failure into a test failure, the other returns the
 * failure code. The tests check that records survive a reopen and a killed process, duplicate
 * commits, the order of the server queue, checkpoints, the sender's priority and retry timing,
 * text with NUL bytes, foreign files, a full disk and read-only access. The POSIX tests fork a
 * child process, which reports its outcome through its exit status or a signal.
 */
#include "adapters/sqlite/sqlite_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#if !defined(_WIN32)
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <csignal>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "adapters/sqlite/line_store.h"
#include "core/records/capture_record.h"
#include "tests/core/records/records_support.h"
#include "tests/core/records/scratch_folder.h"

namespace lumivex {
namespace {

using test::sample_record;
using Code = RecordError::Code;

// A base time for the records. Adding i to it gives each record its own ordered time.
constexpr std::int64_t kMay1 = 1714521600000;

class SqliteStoreTest : public testing::Test {
  protected:
    // A failure is reported in English and gives null, so the caller's ASSERT_TRUE(store) ends the
    // test.
    std::unique_ptr<SqliteRecordStore> open_store(SqliteOptions options = {}) {
        auto store = SqliteRecordStore::open(db, options);
        EXPECT_TRUE(store) << describe(store.failure(), Language::English);
        return store ? std::move(store.value()) : nullptr;
    }
    Code open_failure(SqliteOptions options = {}) {
        auto store = SqliteRecordStore::open(db, options);
        EXPECT_FALSE(store);
        // If the open succeeds against expectation, StorageFailed is returned, which none of the
        // callers expects, so their check fails as well.
        return store ? Code::StorageFailed : store.failure().code;
    }
    test::ScratchFolder folder;
    // Tests may point this at another file, as the read-only test does.
    std::filesystem::path db = folder / "records.sqlite";
};

TEST_F(SqliteStoreTest, ScriptedSessionIsKeptAcrossAReopen) {
    // Three keys, one unit pressed in order with a None in between.
    TesterState tester;
    for (int k = 1; k <= 3; ++k)
        test::teach_key(tester.table, k, test::remote_key(k));
    const RecordContext context{"S1", "Li Wei", "SN-7", "TV.txt", std::string(64, 'f'), 20};
    std::vector<Record> made;
    {
        auto store = open_store();
        ASSERT_TRUE(store);
        SequenceRun run(learned_order(tester.table));
        std::int64_t time = kMay1;
        // Key 7 was never taught, so it matches no key. The run still passes because 1, 2 and 3
        // then come in order.
        for (const auto& capture :
             {test::remote_key(1), test::remote_key(7), test::remote_key(2), test::remote_key(3)}) {
            const auto lines = judge_capture(tester, capture, static_cast<int>(capture.size()), 0.2,
                                             Language::English);
            // expected() is read before on_capture, so the record keeps the key that was due for
            // this capture, not the next one.
            const int due = run.expected();
            std::vector<int> matched;
            for (const ReportLine& line : lines) {
                if (line.key != 0)
                    matched.push_back(line.key);
            }
            run.on_capture(matched);
            // time++ gives each capture its own time, from kMay1 to kMay1 + 3; the unit record
            // takes kMay1 + 4.
            made.push_back(capture_record(context, {time++, 480}, tester.table, capture,
                                          static_cast<int>(capture.size()), lines, due));
            ASSERT_TRUE(store->commit(made.back()));
        }
        ASSERT_TRUE(run.all_passed());
        made.push_back(unit_record(context, {time, 480}, tester.table, run.finish()));
        ASSERT_TRUE(store->commit(made.back()));
    }
    auto store = open_store();
    ASSERT_TRUE(store);
    const auto all = store->query({});
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, made);
    // The query's fields are time, station, file and kind, in that order; an empty field matches
    // every record.
    const auto captures = store->query({{}, {}, {}, RecordKind::Capture});
    ASSERT_EQ(captures->size(), 4u);
    EXPECT_EQ((*captures)[1].verdict, Verdict::Fail);  // the None
    const auto units = store->query({{}, "S1", "TV.txt", RecordKind::Unit});
    ASSERT_EQ(units->size(), 1u);
    EXPECT_EQ(units->front().verdict, Verdict::Pass);
    // No record carries kMay1 + 5 or a later time; the last one, the unit record, has kMay1 + 4.
    EXPECT_TRUE(store->query({kMay1 + 5, {}, {}, {}})->empty());
    EXPECT_TRUE(store->query({{}, "S2", {}, {}})->empty());
}

// Both tests with a child process are for POSIX systems (fork).
#if !defined(_WIN32)
// The program killed right after its commits (no destructor, no close): every
// committed record is in the file, also in the WalNormal mode.
TEST_F(SqliteStoreTest, KilledProgramLosesNoCommittedRecord) {
    SqliteOptions options;
    // With queue_for_server, each commit also enters the server queue, which the check after the
    // kill counts.
    options.queue_for_server = true;
    std::vector<Record> made;
    for (int i = 0; i < 25; ++i)
        made.push_back(sample_record("S1", kMay1 + i, test::numbered("U", i), Verdict::Pass));
    // The child commits, then kills itself with SIGKILL, so no destructor or close runs. If any
    // open or commit fails, it leaves through _exit(1) instead.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqliteRecordStore::open(db, options);
        for (const Record& record : made) {
            if (!store || !store.value()->commit(record))
                _exit(1);
        }
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Only a child that reached raise(SIGKILL) ends by a signal, so an _exit(1) fails here.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto store = open_store(options);
    ASSERT_TRUE(store);
    EXPECT_EQ(*store->query({}), made);
    EXPECT_EQ(*store->queued_count(), 25);
}
#endif

TEST_F(SqliteStoreTest, SameRecordCommittedTwiceIsKeptOnce) {
    auto store = open_store();
    const Record record = sample_record("S1", kMay1, "A", Verdict::Pass);
    ASSERT_TRUE(store->commit(record));
    // The second commit of the same record still succeeds, but it adds no row.
    ASSERT_TRUE(store->commit(record));
    EXPECT_EQ(store->query({})->size(), 1u);
}

TEST_F(SqliteStoreTest, QueueKeepsOrderUntilEachRecordIsTakenOff) {
    SqliteOptions options;
    options.queue_for_server = true;
    std::vector<Record> records;
    {
        auto store = open_store(options);
        for (int i = 0; i < 5; ++i) {
            records.push_back(
                sample_record("S1", kMay1 + 10 - i, test::numbered("U", i), Verdict::Pass));
            ASSERT_TRUE(store->commit(records.back()));
        }
    }
    // A restart of the program finds the queue as it was left.
    auto store = open_store(options);
    EXPECT_EQ(*store->queued_count(), 5);
    EXPECT_EQ(*store->queued(2), (std::vector<Record>{records[0], records[1]}));
    ASSERT_TRUE(store->dequeue(records[0].id));
    ASSERT_TRUE(store->dequeue(records[0].id));  // a second acknowledgement changes nothing
    EXPECT_EQ(*store->queued(10),
              (std::vector<Record>{records[1], records[2], records[3], records[4]}));
    EXPECT_EQ(store->query({})->size(), 5u);  // the station keeps its own copy
}

// Statements are kept prepared between calls; one left unfinished would hold
// a read transaction open, and the log could never be written back into the
// file (it would grow all day on a station).
TEST_F(SqliteStoreTest, KeptStatementsHoldNoReadTransactionBetweenCalls) {
    SqliteOptions options;
    options.queue_for_server = true;
    auto store = open_store(options);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            store->commit(sample_record("S1", kMay1 + i, test::numbered("U", i), Verdict::Pass)));
    // Each of the queue's statements, stopped part way (one row of three) or run twice.
    EXPECT_EQ(store->queued(1)->size(), 1u);
    EXPECT_EQ(store->queued(1)->size(), 1u);
    EXPECT_EQ(*store->queued_count(), 3);
    ASSERT_TRUE(store->dequeue(store->queued(1)->front().id));

    // A second connection runs a RESTART checkpoint. If one of the store's kept statements still
    // held a read transaction, the checkpoint could not finish and would not return SQLITE_OK.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.string().c_str(), &other), SQLITE_OK);
    int log = -1, written = -2;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_RESTART, &log, &written),
              SQLITE_OK)
        << "a statement of the store still reads the file";
    sqlite3_close(other);
    // log equal to written means every frame of the log was copied back into the database file.
    EXPECT_EQ(log, written);
    // The store's statements still work after the checkpoint and see the dequeue.
    EXPECT_EQ(*store->queued_count(), 2);
}

#ifdef __linux__
// The verdict waits on the tester's local commit only; the sender's logins
// (a key derived over thousands of rounds, for every station of a line at
// once after an outage) must not take the processor from it.
TEST_F(SqliteStoreTest, SenderLogsInBelowTheTestersPriority) {
    if (getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) >= 19)
        GTEST_SKIP() << "the test runs at the lowest priority already: none is left below it";
    SqliteOptions options;
    options.queue_for_server = true;
    ASSERT_TRUE(open_store(options)->commit(sample_record("S1", kMay1, "A", Verdict::Pass)));
    // -100 is outside the range getpriority gives, so if the opener never ran, the check below
    // fails.
    std::atomic<int> login_nice{-100};
    std::atomic<int> login_policy{-1};
    // The opener runs on the thread that logs in. It notes that thread's nice value and policy,
    // then fails with ServerUnreachable, so no server is needed.
    auto line = LineRecordStore::open(db, [&] {
        login_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        login_policy = sched_getscheduler(0);
        return RecordResult<std::unique_ptr<RecordStore>>(
            RecordError{Code::ServerUnreachable, "nowhere", 0, {}, "no server in this test"});
    });
    ASSERT_TRUE(line);
    const auto report = line.value()->send_queued();
    ASSERT_TRUE(report.error);
    EXPECT_EQ(report.error->code, Code::ServerUnreachable);
    // A higher nice value than the test thread's means a lower priority.
    EXPECT_GT(login_nice.load(), getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    // SCHED_IDLE is the Linux policy that runs below every nice level.
    EXPECT_EQ(login_policy.load(), SCHED_IDLE);
}
#endif

// A server that counts what it takes, read from the test's thread.
class CountingServer : public RecordStore {
  public:
    // The counter is atomic because commits come from the sender's thread while the test thread
    // reads it.
    explicit CountingServer(std::atomic<int>& taken) : taken_(taken) {}
    RecordStatus commit(const Record&) override {
        ++taken_;
        return Ok{};
    }
    // Returns nothing: this test counts only commits.
    RecordResult<std::vector<Record>> query(const RecordQuery&) override {
        return std::vector<Record>{};
    }

  private:
    std::atomic<int>& taken_;
};

// After a failed attempt the sender wakes when the retry is due, not only at
// its next idle check: a line's stations are back on the server within the
// retry delay after an outage, however long the idle check.
TEST_F(SqliteStoreTest, SenderTriesAgainWhenTheRetryIsDue) {
    SqliteOptions options;
    options.queue_for_server = true;
    ASSERT_TRUE(open_store(options)->commit(sample_record("S1", kMay1, "A", Verdict::Pass)));
    std::atomic<int> attempts{0};
    std::atomic<int> taken{0};
    RetryPolicy policy;
    // The first retry is due 20 ms after the failed attempt.
    policy.first = std::chrono::milliseconds{20};
    policy.spread = false;
    auto line = LineRecordStore::open(
        db,
        [&]() -> RecordResult<std::unique_ptr<RecordStore>> {
            // The first attempt fails and the second gives a server, so a passing run counts
            // exactly two attempts.
            if (attempts++ == 0)
                return RecordError{Code::ServerUnreachable, "nowhere", 0, {}, "first attempt"};
            return std::unique_ptr<RecordStore>(new CountingServer(taken));
        },
        policy);
    ASSERT_TRUE(line);
    // The idle check is one hour, far beyond the loop's 30 s (3000 × 10 ms), so only the retry
    // delay can bring the second attempt in time.
    RecordSender sender(std::move(line.value()), std::chrono::hours{1});
    sender.notify();
    for (int i = 0; i < 3000 && taken.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    EXPECT_EQ(taken.load(), 1);
    EXPECT_EQ(attempts.load(), 2);
}

TEST(RetryPolicyTest, StationsThroughAPoolerComeBackSooner) {
    const RetryPolicy direct = RetryPolicy::for_line(false);
    const RetryPolicy pooled = RetryPolicy::for_line(true);
    EXPECT_FALSE(direct.hold_connection);
    EXPECT_TRUE(pooled.hold_connection);
    EXPECT_EQ(direct.longest, RetryPolicy{}.longest);
    EXPECT_LT(pooled.longest, direct.longest);
    EXPECT_GE(pooled.longest, pooled.first);
}

// The same text as the server keeps (record_fields): a NUL becomes U+FFFD.
TEST_F(SqliteStoreTest, NulInNamesIsKeptAsTheServerKeepsIt) {
    auto store = open_store();
    Record record =
        sample_record(std::string("A\0B", 3), kMay1, "S", Verdict::Pass, RecordKind::Capture);
    record.keys_matched = {{3, std::string("V\0L", 3)}};
    ASSERT_TRUE(store->commit(record));
    const auto kept = store->query({});
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->front().station, "A\uFFFDB");
    EXPECT_EQ(kept->front().keys_matched.front().name, "V\uFFFDL");
    // storable_record applies the same NUL mapping, so the stored record equals it field by field.
    EXPECT_EQ(kept->front(), storable_record(record));
    // A query by the mapped station name finds the record.
    EXPECT_EQ(store->query({{}, "A\uFFFDB", {}, {}})->size(), 1u);
}

TEST_F(SqliteStoreTest, FileThatIsNotADatabaseIsRefusedAndLeftAlone) {
    const std::string text =
        "P1_test N1 W4 MAX72\r\n1H_9000 2L_4500 3H_560 4L_560 \r\nend_test\r\n";
    // Text that is not a database. The refused open must leave its bytes unchanged.
    std::ofstream(db, std::ios::binary) << text;
    EXPECT_EQ(open_failure(), Code::NotADatabase);
    std::ifstream in(db, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(SqliteStoreTest, DatabaseOfAnotherProgramIsRefused) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.string().c_str(), &other), SQLITE_OK);
    // A valid SQLite file whose only table belongs to another program.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE customers (name TEXT)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(open_failure(), Code::NotADatabase);
    // Nothing of ours was added to it.
    ASSERT_EQ(sqlite3_open(db.string().c_str(), &other), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*) FROM sqlite_master", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    // sqlite_master still lists one object, `customers`, so the refused open created no table.
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    sqlite3_finalize(count);
    sqlite3_close(other);
}

TEST_F(SqliteStoreTest, FullDiskFailsTheCommitAndKeepsEarlierRecords) {
    SqliteOptions options;
    // The page cap stands in for a full disk: commits fail once 16 pages are used.
    options.max_pages = 16;  // a disk with room for a few records only
    auto store = open_store(options);
    ASSERT_TRUE(store);
    std::vector<Record> kept;
    RecordStatus committed = Ok{};
    // The loop ends at the first failed commit, or after 200 records.
    for (int i = 0; i < 200 && committed; ++i) {
        Record record = sample_record("S1", kMay1 + i, test::numbered("U", i), Verdict::Pass,
                                      RecordKind::Capture);
        committed = store->commit(record);
        if (committed)
            kept.push_back(record);
    }
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.failure().code, Code::DiskFull);
    EXPECT_FALSE(kept.empty());
    // Every record committed before the failure can be read back, and the failed one is absent.
    EXPECT_EQ(*store->query({}), kept);
    const std::string words = describe(committed.failure(), Language::English);
    // The English description names both the cause and the file.
    EXPECT_NE(words.find("The disk is full"), std::string::npos) << words;
    EXPECT_NE(words.find("records.sqlite"), std::string::npos) << words;
}

TEST_F(SqliteStoreTest, OpenedForReadingOnlyRefusesCommitsAndMissingFiles) {
    {
        auto store = open_store();
        ASSERT_TRUE(store->commit(sample_record("S1", kMay1, "A", Verdict::Pass)));
    }
    SqliteOptions reading;
    reading.read_only = true;
    auto store = open_store(reading);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->query({})->size(), 1u);
    const auto refused = store->commit(sample_record("S1", kMay1, "B", Verdict::Pass));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().code, Code::ReadOnly);
    // A file that does not exist, opened for reading only.
    db = folder / "missing.sqlite";
    EXPECT_EQ(open_failure(reading), Code::CannotOpen);
    // A read-only open creates no file.
    EXPECT_FALSE(std::filesystem::exists(db));
}

#if !defined(_WIN32)
// A database file without write permission, opened by an ordinary user (a
// child process that gives up root when the tests run as root).
TEST_F(SqliteStoreTest, FileWithoutWritePermissionGivesReadOnly) {
    {
        auto store = open_store();
        ASSERT_TRUE(store->commit(sample_record("S1", kMay1, "A", Verdict::Pass)));
    }
    namespace fs = std::filesystem;
    // The file is read-only for everyone, and only its owner may write in the folder.
    fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Run as root, the child takes uid and gid 65534 before opening, since root writes
        // regardless of permissions; exit 100 means that change failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        auto store = SqliteRecordStore::open(db);
        if (store)
            _exit(store.value()->commit(sample_record("S1", kMay1, "B", Verdict::Pass)) ? 0 : 2);
        // The failure code is offset by 10 into the exit status, so the parent can check it
        // against Code::ReadOnly.
        _exit(10 + static_cast<int>(store.failure().code));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10 + static_cast<int>(Code::ReadOnly));
}
#endif

}  // namespace
}  // namespace lumivex
