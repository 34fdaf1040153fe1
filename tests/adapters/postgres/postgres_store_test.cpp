// Against a real PostgreSQL server started for these tests by
// postgres_server.sh (the ctest fixture postgres_server); skipped when there
// is none.
#include "adapters/postgres/postgres_store.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "adapters/sqlite/line_store.h"
#include "cli/line_command.h"
#include "cli/records_command.h"
#include "core/records/record_csv.h"
#include "tests/core/records/records_support.h"
#include "tests/core/records/scratch_folder.h"

namespace lumivex {
namespace {

using test::sample_record;
using Code = RecordError::Code;
using Clock = std::chrono::steady_clock;

// Base value for each sample record's second argument. Tests add small offsets such as kMay1 + i
// so that records differ and sort in commit order.
constexpr std::int64_t kMay1 = 1714521600000;

// Returns the file's first line without its newline, or an empty string when the file cannot be
// opened or is empty. The fixture reads the server's port and password line with it.
std::string read_line(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Each test gets a database of its own on the one shared server, named after the test and remade
// in SetUp. Tests can stop and start the server through the script. Stations made by station()
// read the fixture's `now` instead of the real clock, so retry delays pass only when a test moves
// `now`.
class PostgresTest : public testing::Test {
  protected:
    void SetUp() override {
        // The fixture's folder and script (postgres_server.sh).
        const std::filesystem::path dir = LUMIVEX_PG_DIR;
        const std::string script = LUMIVEX_PG_SCRIPT;
        // The port file stands for a running server. Without it the whole test is skipped before
        // any field is set, which TearDown relies on.
        if (!std::filesystem::exists(dir / "port"))
            GTEST_SKIP() << "no test server (run through ctest -L postgres)";
        server_dir = dir;
        server_script = script;
        // std::stoi throws if the port file is empty or not a number, so a half-written port file
        // fails the test rather than skipping it.
        port = std::stoi(read_line(server_dir / "port"));
        // Sets the password file before the first libpq connection. Every URL here names a user
        // but no password, so libpq takes the password from this file.
        use_password_file(server_dir / "pgpass");
        // A database of this test's own.
        database =
            std::string("t_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // Unquoted identifiers fold to lower case in PostgreSQL, but the URL is used as written.
        // Lowering the name keeps DROP/CREATE and the URLs naming the same database. For example,
        // "t_RecordsRoundTrip…" becomes "t_recordsroundtrip…".
        for (char& c : database)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Dropping first lets a database left by an earlier, interrupted run be replaced instead
        // of making CREATE fail.
        admin("DROP DATABASE IF EXISTS " + database);
        admin("CREATE DATABASE " + database);
        // Makes the records tables, so most tests start with a ready schema. Tests that need a
        // database with no tables call empty_database() after this.
        const auto made = PostgresRecordStore::init_server(url());
        ASSERT_TRUE(made) << describe(made.failure(), Language::English);
    }
    // Restarts the server if the test left it stopped, so the next test's SetUp finds it running.
    // An empty server_dir means SetUp skipped early and there is no script to call.
    void TearDown() override {
        if (!server_dir.empty() && !server_running)
            control("start");
    }

    // Overwrites any earlier PGPASSFILE (third argument 1). The variable is process-wide, so it
    // also applies to connections that stations and sender threads open later.
    static void use_password_file(const std::filesystem::path& file) {
        ::setenv("PGPASSFILE", file.c_str(), 1);
    }
    // Runs one statement with no result rows as lumivex on the "postgres" database. A database
    // cannot be dropped by a connection to itself, so DROP/CREATE DATABASE must go through another
    // database. ASSERT_EQ here returns only from admin, not from the test.
    void admin(const std::string& sql) const {
        const std::string url =
            test::numbered("postgresql://lumivex@127.0.0.1:", port) + "/postgres";
        PGconn* connection = PQconnectdb(url.c_str());
        ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
        // Hides NOTICE lines, such as the one from DROP … IF EXISTS when nothing exists, from the
        // test output.
        PQclear(PQexec(connection, "SET client_min_messages TO warning"));
        PGresult* result = PQexec(connection, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(connection);
        PQclear(result);
        PQfinish(connection);
    }
    // The first value of a query's answer, run on this test's database.
    std::string admin_value(const std::string& sql) const {
        // Unlike admin(), this connects to the test's own database, so catalog queries such as
        // pg_tables see this database's tables.
        PGconn* connection = PQconnectdb(url().c_str());
        EXPECT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
        PGresult* result = PQexec(connection, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQerrorMessage(connection);
        // A query with no rows gives an empty string rather than a failed expectation.
        std::string value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
        PQclear(result);
        PQfinish(connection);
        return value;
    }
    // This test's database again, without tables.
    void empty_database() {
        // Same drop-and-create as SetUp, without init_server afterward, so the database is left
        // with no tables at all.
        admin("DROP DATABASE IF EXISTS " + database);
        admin("CREATE DATABASE " + database);
    }
    // Runs the server script with a command and the server folder, and fails the test on a nonzero
    // exit status. Only "start" and "stop" change server_running; other commands, such as
    // "pooler", leave it as it was.
    void control(const char* command) {
        const std::string line = server_script + " " + command + " " + server_dir.string();
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
        if (std::string_view(command) == "start" || std::string_view(command) == "stop")
            server_running = std::string_view(command) == "start";
    }
    // The same host, port, database and user that url() names, for the settings-based connect
    // calls.
    ServerSettings settings() const { return {"127.0.0.1", port, database, "lumivex", "", 3}; }
    // A zero at_port means the fixture's server port. Another value sends the same database and
    // user to a different listener, as the pooler test does with url(pooler).
    std::string url(int at_port = 0) const {
        return test::numbered("postgresql://lumivex@127.0.0.1:", at_port != 0 ? at_port : port) +
               "/" + database;
    }
    // Each call of the returned function opens a fresh server connection. A failure is passed
    // through unchanged, so the station sees the exact code, such as LoginRefused or NoSchema. The
    // settings are captured by value when the function is made.
    LineRecordStore::Connect connector() const {
        return [s = settings()]() -> RecordResult<std::unique_ptr<RecordStore>> {
            auto server = PostgresRecordStore::connect(s);
            if (!server)
                return server.failure();
            return std::unique_ptr<RecordStore>(std::move(server.value()));
        };
    }
    // Everything on the server, in order of arrival.
    std::vector<Record> on_server(RecordQuery query = {}) const {
        // A separate connection from any station's, so it shows what the server really holds. On
        // failure it records the expectation and returns an empty list, so the later comparison
        // fails instead of crashing.
        auto server = PostgresRecordStore::connect(settings());
        EXPECT_TRUE(server) << describe(server.failure(), Language::English);
        if (!server)
            return {};
        auto records = server.value()->query(query);
        EXPECT_TRUE(records);
        return records ? *records : std::vector<Record>{};
    }
    std::unique_ptr<LineRecordStore> station(const std::filesystem::path& file) {
        // First retry delay 1000 ms, longest 8000 ms. The doubling test below traces the steps
        // 1000, 2000, 4000, 8000, 8000.
        RetryPolicy policy{std::chrono::milliseconds(1000), std::chrono::milliseconds(8000)};
        policy.spread = false;  // the tests move the clock by the exact delays
        // The clock lambda returns the fixture's `now`, which tests move by hand, so a station
        // must not outlive the fixture it captures.
        auto store = LineRecordStore::open(file, connector(), policy, [this] { return now; });
        EXPECT_TRUE(store) << describe(store.failure(), Language::English);
        return store ? std::move(store.value()) : nullptr;
    }

    std::filesystem::path server_dir;
    std::string server_script;
    int port = 0;
    std::string database;
    // Starts true because SetUp requires a running server.
    bool server_running = true;
    // Starts at the steady_clock epoch; only differences between values of it matter to the
    // stations.
    Clock::time_point now{};  // the stations' clock, moved by the tests
    test::ScratchFolder folder;
};

TEST_F(PostgresTest, RecordsRoundTripAndASecondSendIsKeptOnce) {
    auto server = PostgresRecordStore::connect(settings());
    ASSERT_TRUE(server) << describe(server.failure(), Language::English);
    // The capture has a non-ASCII operator name, so text round-trips through the server as UTF-8.
    Record capture = sample_record("S1", kMay1, "SN,1", Verdict::Pass, RecordKind::Capture);
    capture.operator_name = "王伟";
    const Record unit = sample_record("S2", kMay1 + 1, "SN,1", Verdict::Fail);
    ASSERT_TRUE(server.value()->commit(capture));
    ASSERT_TRUE(server.value()->commit(unit));
    // Committing the same record again stores no second row: the server keeps one copy, and
    // on_server() below lists it once in its first position.
    ASSERT_TRUE(server.value()->commit(capture));  // acknowledgement lost, sent again
    EXPECT_EQ(on_server(), (std::vector<Record>{capture, unit}));
    // The second query field selects the station, so only "S2" comes back.
    EXPECT_EQ(on_server({{}, "S2", {}, {}}), std::vector<Record>{unit});
    // The first query field is a lower bound on the records' second value: kMay1 + 1 excludes the
    // capture at kMay1 and keeps the unit.
    EXPECT_EQ(on_server({kMay1 + 1, {}, {}, {}}), std::vector<Record>{unit});
    // The fourth field selects the kind, so only the Capture record matches.
    EXPECT_EQ(on_server({{}, {}, {}, RecordKind::Capture}), std::vector<Record>{capture});
}

TEST_F(PostgresTest, TwoStationsWritingAtOnceKeepTheirOwnOrder) {
    constexpr int kEach = 40;
    // Each thread writes only made[s], its own element, so the two threads need no lock. The
    // vectors are read only after both threads have joined.
    std::vector<std::vector<Record>> made(2);
    std::atomic<int> failures{0};
    auto run_station = [&](int s) {
        // Each thread opens a station on its own file, so the two share only the server.
        auto line = station(folder / test::numbered("station", s).append(".sqlite"));
        if (!line) {
            ++failures;
            return;
        }
        for (int i = 0; i < kEach; ++i) {
            // Serials s*1000+i keep the two stations apart. For example, station 1's sixth record
            // is "1005" and station 0's is "5".
            Record record = sample_record(test::numbered("S", s), kMay1 + i,
                                          std::to_string(s * 1000 + i), Verdict::Pass);
            made[static_cast<std::size_t>(s)].push_back(record);
            // commit() and send_queued() run back to back, so both stations send while the other
            // is sending.
            if (!line->commit(record) || line->send_queued().error)
                ++failures;
        }
    };
    std::thread first(run_station, 0);
    std::thread second(run_station, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    // 2 × 40 = 80 records. The per-station queries then show each station's records in its own
    // commit order, whatever the interleaving between stations.
    EXPECT_EQ(on_server().size(), 2u * kEach);
    EXPECT_EQ(on_server({{}, "S0", {}, {}}), made[0]);
    EXPECT_EQ(on_server({{}, "S1", {}, {}}), made[1]);
}

TEST_F(PostgresTest, ServerStoppedMidRunGetsTheQueueOnceAndInOrder) {
    auto line = station(folder / "station.sqlite");
    ASSERT_TRUE(line);
    std::vector<Record> made;
    const auto test_unit = [&](int i) {
        made.push_back(sample_record("S1", kMay1 + i, std::to_string(i), Verdict::Pass));
        ASSERT_TRUE(line->commit(made.back()));  // testing goes on whatever the server does
    };
    for (int i = 0; i < 3; ++i) {
        test_unit(i);
        // The server is up, so each send takes the one record just committed.
        EXPECT_EQ(line->send_queued().sent, 1);
    }
    control("stop");
    // Records 3 to 7 are committed while the server is down. `now` never moves in this loop.
    for (int i = 3; i < 8; ++i) {
        test_unit(i);
        const auto report = line->send_queued();
        EXPECT_EQ(report.sent, 0);
        ASSERT_TRUE(report.error);
        EXPECT_EQ(report.error->code, Code::ServerUnreachable);
        // At i = 3 the station tries and fails, which starts the 1000 ms delay. For i = 4 to 7 the
        // clock is unchanged, so no attempt is due. The report still carries the last error, which
        // is why the error checks above hold in every pass.
        EXPECT_EQ(report.not_due, i > 3);  // one attempt, then the retry delay
    }
    // Five records are queued, numbers 3 to 7.
    EXPECT_EQ(*line->queued_count(), 5);
    control("start");
    // The server took record 3 but its acknowledgement never came back.
    {
        // Stands for a lost acknowledgement: record 3 reaches the server directly while still
        // queued on the station.
        auto direct = PostgresRecordStore::connect(settings());
        ASSERT_TRUE(direct);
        ASSERT_TRUE(direct.value()->commit(made[3]));
    }
    // The server is back, but no time has passed since the failed attempt, so nothing is sent yet.
    EXPECT_TRUE(line->send_queued().not_due);
    now += std::chrono::milliseconds(1000);
    const auto report = line->send_queued();
    EXPECT_FALSE(report.error);
    // All five queued records count as sent, record 3 included, although the server already held
    // it.
    EXPECT_EQ(report.sent, 5);
    EXPECT_EQ(*line->queued_count(), 0);
    // Record 3 arrived before its queue mates: the rest follow in order.
    std::vector<Record> expected = made;
    // The server keeps record 3 once. Since record 3 was first in the queue anyway, the expected
    // list is `made` unchanged.
    EXPECT_EQ(on_server(), expected);
    // Sending does not remove records from the station's own store; only the queue empties.
    EXPECT_EQ(line->query({})->size(), made.size());  // the station keeps its own copy
}

TEST_F(PostgresTest, RetryDelayDoublesUpToItsLongest) {
    control("stop");
    auto line = station(folder / "station.sqlite");
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->commit(sample_record("S1", kMay1, "A", Verdict::Pass)));
    // Each pass starts with an attempt that is due and fails. One millisecond before the delay
    // ends nothing is due; the last millisecond makes it due again. The listed delays show the
    // doubling and the cap: after 8000 the next delay stays 8000 instead of 16000.
    for (const int wait_ms : {1000, 2000, 4000, 8000, 8000}) {
        ASSERT_FALSE(line->send_queued().not_due);
        now += std::chrono::milliseconds(wait_ms - 1);
        EXPECT_TRUE(line->send_queued().not_due) << wait_ms;
        now += std::chrono::milliseconds(1);
    }
    control("start");
    // The loop's last step already moved the clock to the due time, so the first send after the
    // restart goes through.
    EXPECT_EQ(line->send_queued().sent, 1);
}

TEST_F(PostgresTest, QueueLeftByAProgramThatEndedIsSentByTheNextStart) {
    control("stop");
    std::vector<Record> made;
    {
        auto line = station(folder / "station.sqlite");
        ASSERT_TRUE(line);
        for (int i = 0; i < 4; ++i) {
            made.push_back(sample_record("S1", kMay1 + i, std::to_string(i), Verdict::Fail));
            ASSERT_TRUE(line->commit(made.back()));
        }
        EXPECT_TRUE(line->send_queued().error);
    }
    control("start");
    auto line = station(folder / "station.sqlite");
    ASSERT_TRUE(line);
    EXPECT_EQ(*line->queued_count(), 4);
    // A newly opened station has no pending retry delay, so it sends at once, even though `now`
    // has not moved since the failure.
    EXPECT_EQ(line->send_queued().sent, 4);
    EXPECT_EQ(on_server(), made);
}

TEST_F(PostgresTest, RefusedLoginKeepsRecordsLocal) {
    struct Case {
        std::string password_line;  // the password file's content
        std::string user;
    };
    const std::string host = test::numbered("127.0.0.1:", port);
    // Three refusals: a wrong password, an empty password file, and the server's own password line
    // used with a user that does not exist. All must map to LoginRefused rather than
    // ServerUnreachable.
    const Case cases[] = {
        {host + ":*:lumivex:wrong\n", "lumivex"},
        {"", "lumivex"},  // no password at all
        {read_line(server_dir / "pgpass") + "\n", "nobody_here"},
    };
    for (const Case& c : cases) {
        const auto file = folder / "pgpass";
        std::ofstream(file) << c.password_line;
        // libpq ignores a password file that group or others can read, so the file is limited to
        // its owner.
        std::filesystem::permissions(
            file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        use_password_file(file);
        ServerSettings s = settings();
        s.user = c.user;
        const auto refused = PostgresRecordStore::connect(s);
        ASSERT_FALSE(refused) << c.user;
        EXPECT_EQ(refused.failure().code, Code::LoginRefused)
            << describe(refused.failure(), Language::English);
        EXPECT_NE(describe(refused.failure(), Language::English).find("refused the login"),
                  std::string::npos);
    }
    // A station with the wrong password keeps testing; its records wait.
    std::ofstream(folder / "pgpass") << cases[0].password_line;
    use_password_file(folder / "pgpass");
    auto line = station(folder / "station.sqlite");
    ASSERT_TRUE(line);
    const Record record = sample_record("S1", kMay1, "A", Verdict::Pass);
    ASSERT_TRUE(line->commit(record));
    const auto report = line->send_queued();
    ASSERT_TRUE(report.error);
    EXPECT_EQ(report.error->code, Code::LoginRefused);
    EXPECT_EQ(*line->queued_count(), 1);
    // server_error() keeps the last send failure for display, and the record stays queued.
    EXPECT_EQ(line->server_error()->code, Code::LoginRefused);
    use_password_file(server_dir / "pgpass");
    // With the right password file back, one first delay (1000 ms) makes the retry due, and a
    // success clears server_error().
    now += std::chrono::milliseconds(1000);
    EXPECT_EQ(line->send_queued().sent, 1);
    EXPECT_FALSE(line->server_error());
}

TEST_F(PostgresTest, NoServerAtTheAddressIsUnreachable) {
    control("stop");
    const auto none = PostgresRecordStore::connect(settings());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.failure().code, Code::ServerUnreachable);
    // The URL form of connecting must report the same code as the settings form.
    const auto url = PostgresRecordStore::connect_url(
        "postgresql://lumivex@127.0.0.1:" + std::to_string(port) + "/" + database);
    ASSERT_FALSE(url);
    EXPECT_EQ(url.failure().code, Code::ServerUnreachable);
}

TEST_F(PostgresTest, SenderThreadEmptiesTheQueueWhileTheTesterOnlyCommitsLocally) {
    const auto file = folder / "station.sqlite";
    // The tester's own connection to the station file, and the sender's.
    SqliteOptions options;
    options.queue_for_server = true;
    auto tester = SqliteRecordStore::open(file, options);
    ASSERT_TRUE(tester);
    auto line = LineRecordStore::open(
        file, connector(), {std::chrono::milliseconds(50), std::chrono::milliseconds(200)});
    ASSERT_TRUE(line);
    // The sender owns the LineRecordStore from here on; notify() wakes it after each commit
    // instead of waiting for its own 50 ms period.
    RecordSender sender(std::move(line.value()), std::chrono::milliseconds(50));
    std::vector<Record> made;
    for (int i = 0; i < 20; ++i) {
        made.push_back(sample_record("S1", kMay1 + i, std::to_string(i), Verdict::Pass));
        ASSERT_TRUE(tester.value()->commit(made.back()));
        sender.notify();
    }
    // Waits for the sender (no time limit is part of the check).
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // The tester's queue count reflects the sender's progress because both connections read the
    // same file.
    while (*tester.value()->queued_count() > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(*tester.value()->queued_count(), 0);
    EXPECT_EQ(on_server(), made);
    EXPECT_FALSE(sender.server_error());
}

TEST_F(PostgresTest, CommandLineExportsAndSumsTheLinesRecords) {
    const std::vector<Record> made = {
        sample_record("S1", kMay1, "A", Verdict::Pass),
        sample_record("S2", kMay1 + 1, "B", Verdict::Fail),
    };
    {
        auto server = PostgresRecordStore::connect(settings());
        ASSERT_TRUE(server);
        for (const Record& record : made)
            ASSERT_TRUE(server.value()->commit(record));
    }
    const std::string url =
        test::numbered("postgresql://lumivex@127.0.0.1:", port) + "/" + database;
    std::ostringstream csv, table, err;
    // The filter's last field is the server URL, so the export reads from the server instead of a
    // station file. The CSV is then read back and compared record by record.
    ASSERT_EQ(run_records_export({{"2024-05-01", {}, {}, url}}, csv, err), 0) << err.str();
    std::istringstream exported(csv.str());
    EXPECT_EQ(*read_csv(exported), made);
    ASSERT_EQ(run_records_yield({{{}, {}, {}, url}, YieldGroup::Station}, table, err), 0);
    // One row per station: S1 had 1 tested, 1 passed, giving 1/1 = 100.0% yield; S2 had 1 tested,
    // 0 passed, giving 0/1 = 0.0%.
    EXPECT_EQ(table.str(),
              "station\ttested\tpassed\tfailed\tfirst pass\tyield\n"
              "S1\t1\t1\t0\t1\t100.0%\nS2\t1\t0\t1\t0\t0.0%\n");
    control("stop");
    std::ostringstream none;
    // With the server stopped, the export exits with 1 and says so on the error stream.
    EXPECT_EQ(run_records_export({{"2024-05-01", {}, {}, url}}, none, err), 1);
    EXPECT_NE(err.str().find("The records server cannot be reached"), std::string::npos)
        << err.str();
}

// --- the server's tables: made once, by init-server

TEST_F(PostgresTest, TablesAreMadeByInitServerOnlyAndReadingNeverChangesThem) {
    // Removes the tables that SetUp's init_server made.
    empty_database();
    // A station finds no tables, says so, and keeps its records.
    auto line = station(folder / "station.sqlite");
    ASSERT_TRUE(line);
    const Record record = sample_record("S1", kMay1, "A", Verdict::Pass);
    ASSERT_TRUE(line->commit(record));
    const auto report = line->send_queued();
    ASSERT_TRUE(report.error);
    // A station that finds no tables gets NoSchema. The message points to init-server and says
    // records stay on the station.
    EXPECT_EQ(report.error->code, Code::NoSchema);
    const std::string told = describe(*report.error, Language::English);
    EXPECT_NE(told.find("init-server"), std::string::npos) << told;
    EXPECT_NE(told.find("records are kept on this station"), std::string::npos) << told;
    EXPECT_EQ(*line->queued_count(), 1);
    // A reader is told what happened, and nothing is made by reading.
    std::ostringstream out, err;
    EXPECT_EQ(run_records_yield({{{}, {}, {}, url()}, YieldGroup::Station}, out, err), 1);
    EXPECT_NE(err.str().find("no records tables"), std::string::npos) << err.str();
    // The reader's message leaves out the station phrase, since a reader holds no queue.
    EXPECT_EQ(err.str().find("kept on this station"), std::string::npos) << err.str();
    // No tables exist in public after the read, so reading created nothing.
    EXPECT_EQ(admin_value("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");

    std::ostringstream made, again, none;
    EXPECT_EQ(run_records_init_server(url(), Language::English, made, err), 0) << err.str();
    // A second init-server finds the tables already at version 2 and still exits with 0.
    EXPECT_EQ(made.str(), "records tables made, version 2\n");
    EXPECT_EQ(run_records_init_server(url(), Language::English, again, err), 0) << err.str();
    EXPECT_EQ(again.str(), "records tables already at version 2\n");
    // The server keeps no queue table: that is the stations' own.
    EXPECT_EQ(admin_value("SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables "
                          "WHERE schemaname = 'public'"),
              "lumivex_meta,records");
    // The station's first retry delay passes, and the record that waited through NoSchema is now
    // sent.
    now += std::chrono::milliseconds(1000);
    EXPECT_EQ(line->send_queued().sent, 1);

    // A role that may only read reads, with no word from the server.
    admin("DROP ROLE IF EXISTS lumivex_reader");
    admin("CREATE ROLE lumivex_reader LOGIN PASSWORD 'read-only'");
    admin("GRANT CONNECT ON DATABASE " + database + " TO lumivex_reader");
    {
        // The GRANT must run inside the test database, where the tables are, so it uses url()
        // rather than admin(), which connects to "postgres".
        PGconn* owner = PQconnectdb(url().c_str());
        PQclear(PQexec(owner, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO lumivex_reader"));
        PQfinish(owner);
    }
    std::ofstream(folder / "pgpass")
        << test::numbered("127.0.0.1:", port) << ":*:lumivex_reader:read-only\n";
    std::filesystem::permissions(folder / "pgpass", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
    use_password_file(folder / "pgpass");
    std::string reader_url = url();
    reader_url.replace(reader_url.find("lumivex@"), 8, "lumivex_reader@");
    std::ostringstream table, quiet;
    EXPECT_EQ(run_records_yield({{{}, {}, {}, reader_url}, YieldGroup::Station}, table, quiet), 0)
        << quiet.str();
    EXPECT_EQ(table.str(),
              "station\ttested\tpassed\tfailed\tfirst pass\tyield\n"
              "S1\t1\t1\t0\t1\t100.0%\n");
    // A read-only role gets the table with an empty error stream, so reading tries no writes that
    // the role would be refused.
    EXPECT_EQ(quiet.str(), "");
    // Restores the server's password file for the rest of the process.
    use_password_file(server_dir / "pgpass");
}

TEST_F(PostgresTest, InitServerUpgradesTheFirstLayoutAndLeavesOtherTablesAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> tables;  // what the database holds before
        int status;
        std::string said;  // on standard output, or the start of the error
    };
    // One version-1 layout that must be upgraded, and two databases whose tables only look like
    // ours: a foreign records table, and a lumivex_meta with a different format value. Both of
    // those must be refused without change.
    const Case cases[] = {
        {"layout made by the first stations, queue table on the server included",
         {"CREATE TABLE lumivex_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
          "INSERT INTO lumivex_meta VALUES ('format', 'lumivex-records 1')",
          "CREATE TABLE outbox (seq BIGSERIAL PRIMARY KEY, id TEXT NOT NULL UNIQUE)"},
         0,
         "records tables upgraded from version 1 to 2\n"},
        {"another program's records table",
         {"CREATE TABLE records (id INT, remark TEXT)"},
         1,
         "lumivex-cli: The file is not a records database"},
        {"another program's meta table",
         {"CREATE TABLE lumivex_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
          "INSERT INTO lumivex_meta VALUES ('format', 'inventory 7')"},
         1,
         "lumivex-cli: The file is not a records database"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty database, so one case's tables never reach the next.
        empty_database();
        {
            PGconn* connection = PQconnectdb(url().c_str());
            // The set-up statements' results are not checked; a failing statement shows up in the
            // case's expected outcome.
            for (const std::string& sql : c.tables)
                PQclear(PQexec(connection, sql.c_str()));
            PQfinish(connection);
        }
        std::ostringstream out, err;
        EXPECT_EQ(run_records_init_server(url(), Language::English, out, err), c.status) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(out.str(), c.said) << c.name;
            // After the upgrade the old server-side outbox table is gone, and a normal connect
            // succeeds.
            EXPECT_EQ(admin_value("SELECT count(*) FROM pg_tables WHERE tablename = 'outbox'"), "0")
                << c.name;
            EXPECT_TRUE(PostgresRecordStore::connect(settings())) << c.name;
        } else {
            EXPECT_TRUE(err.str().starts_with(c.said)) << c.name << ": " << err.str();
            // A refused layout also makes connect fail, so stations will not write into another
            // program's tables.
            EXPECT_FALSE(PostgresRecordStore::connect(settings())) << c.name;
        }
    }
}

// --- sending

TEST_F(PostgresTest, ARecordTheServerRefusesIsSetAsideAndTheRestAreSent) {
    auto line = station(folder / "station.sqlite");
    ASSERT_TRUE(line);
    // Byte 0xff cannot appear in UTF-8, so the server refuses this one record while accepting the
    // others.
    const Record refused = sample_record("S\xff", kMay1, "bad", Verdict::Pass);  // not UTF-8
    ASSERT_TRUE(line->commit(refused));
    std::vector<Record> good;
    for (int i = 0; i < 50; ++i) {
        good.push_back(sample_record("S1", kMay1 + 1 + i, std::to_string(i), Verdict::Pass));
        ASSERT_TRUE(line->commit(good.back()));
    }
    // One refused record does not stop the batch. It is counted in set_aside, described in
    // `refused`, and leaves `error` empty, so the 50 good records all arrive.
    const auto report = line->send_queued();
    EXPECT_FALSE(report.error) << describe(*report.error, Language::English);
    EXPECT_EQ(report.sent, 50);
    EXPECT_EQ(report.set_aside, 1);
    ASSERT_TRUE(report.refused);
    EXPECT_EQ(report.refused->code, Code::RecordRefused);
    EXPECT_EQ(*line->queued_count(), 0);
    EXPECT_EQ(on_server(), good);
    // Kept on the station with the server's reason, and exported from there.
    SqliteOptions reading;
    reading.read_only = true;
    // Opened read-only, because the station file is only inspected here.
    auto file = SqliteRecordStore::open(folder / "station.sqlite", reading);
    ASSERT_TRUE(file);
    const auto kept = file.value()->set_aside_records();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->front().record, refused);
    // The kept reason is the server's own message, which names the UTF8 encoding.
    EXPECT_NE(kept->front().reason.find("UTF8"), std::string::npos) << kept->front().reason;
    std::ostringstream csv, err;
    RecordsExportOptions options;
    options.filter.db = (folder / "station.sqlite").string();
    // set_aside makes the export read the set-aside records of the station file instead of its
    // normal records.
    options.set_aside = true;
    ASSERT_EQ(run_records_export(options, csv, err), 0) << err.str();
    std::istringstream exported(csv.str());
    EXPECT_EQ(*read_csv(exported), std::vector<Record>{refused});

    // The line window reads the sender's state: the refusal stays shown.
    const auto other = folder / "other.sqlite";
    SqliteOptions queueing;
    queueing.queue_for_server = true;
    auto tester = SqliteRecordStore::open(other, queueing);
    ASSERT_TRUE(tester);
    auto sending = LineRecordStore::open(other, connector());
    ASSERT_TRUE(sending);
    RecordSender sender(std::move(sending.value()), std::chrono::milliseconds(50));
    Record second_refused = refused;
    second_refused.id = new_record_id();
    ASSERT_TRUE(tester.value()->commit(second_refused));
    ASSERT_TRUE(tester.value()->commit(sample_record("S2", kMay1 + 60, "ok", Verdict::Pass)));
    sender.notify();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // Waits until the queue is empty and the sender also reports an error. The refusal must stay
    // reported after the good record that follows it is sent.
    while ((*tester.value()->queued_count() > 0 || !sender.server_error()) &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(*tester.value()->queued_count(), 0);
    ASSERT_TRUE(sender.server_error());
    EXPECT_EQ(sender.server_error()->code, Code::RecordRefused);
    // The refusal's description points the user to the --set-aside export.
    EXPECT_NE(describe(*sender.server_error(), Language::English).find("--set-aside"),
              std::string::npos);
}

TEST_F(PostgresTest, AQueueGoesInBatchesAndAnIdleStationHoldsNoConnection) {
    // Counts server connections that carry the application name 'lumivex' on this database, so
    // only the stations' connections are counted.
    const std::string lumivex_backends =
        "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'lumivex' AND datname "
        "= current_database()";
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "holding its connection" : "connected only while sending");
        RetryPolicy policy;
        policy.batch = 100;
        policy.hold_connection = hold;
        policy.spread = false;
        // Each pass uses its own file and station name (H or S), so the second pass neither sees
        // the first pass's queue nor matches its records in the server query.
        const auto file = folder / (hold ? "held.sqlite" : "station.sqlite");
        auto line = LineRecordStore::open(file, connector(), policy);
        ASSERT_TRUE(line);
        std::vector<Record> made;
        for (int i = 0; i < 250; ++i) {
            made.push_back(
                sample_record(hold ? "H" : "S", kMay1 + i, std::to_string(i), Verdict::Pass));
            ASSERT_TRUE(line.value()->commit(made.back()));
        }
        const auto report = line.value()->send_queued();
        EXPECT_FALSE(report.error);
        // One send_queued call reports all 250 records, more than the batch of 100.
        EXPECT_EQ(report.sent, 250);
        EXPECT_EQ(*line.value()->queued_count(), 0);
        EXPECT_EQ(on_server({{}, hold ? "H" : "S", {}, {}}), made);
        // Connected only while sending, the station leaves no connection once the call returns
        // ("0"). Holding its connection, it keeps exactly one ("1").
        EXPECT_EQ(admin_value(lumivex_backends), hold ? "1" : "0");
    }
}

TEST_F(PostgresTest, AServerWithoutAFreeConnectionSlotIsNamedAndTriedAgainSoon) {
    auto line = station(folder / "station.sqlite");
    ASSERT_TRUE(line);
    // Queued before the slots are taken, so the station's only sends happen while the server is
    // full.
    ASSERT_TRUE(line->commit(sample_record("S1", kMay1, "A", Verdict::Pass)));
    // Every connection the server has, taken.
    std::vector<PGconn*> taken;
    std::string refusal;
    // Opens connections until the server refuses one, stopping after 1000 attempts at most.
    // Working connections are kept in `taken`; a failed one is closed at once, since libpq needs
    // PQfinish even after a failed connect.
    for (int i = 0; i < 1000 && refusal.empty(); ++i) {
        PGconn* connection = PQconnectdb(url().c_str());
        if (PQstatus(connection) == CONNECTION_OK)
            taken.push_back(connection);
        else
            refusal = PQerrorMessage(connection);
        if (PQstatus(connection) != CONNECTION_OK)
            PQfinish(connection);
    }
    ASSERT_FALSE(refusal.empty());
    const auto direct = PostgresRecordStore::connect(settings());
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.failure().code, Code::NoConnectionSlot) << refusal;
    EXPECT_NE(describe(direct.failure(), Language::English)
                  .find("The records server has no free connection"),
              std::string::npos);
    // Tried again after the first delay each time, not ever later.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto report = line->send_queued();
        ASSERT_FALSE(report.not_due) << attempt;
        ASSERT_TRUE(report.error);
        EXPECT_EQ(report.error->code, Code::NoConnectionSlot);
        now += std::chrono::milliseconds(999);
        EXPECT_TRUE(line->send_queued().not_due);
        now += std::chrono::milliseconds(1);
    }
    // Releasing the slots lets the next attempt succeed; the clock was already moved to the due
    // time at the end of the loop.
    for (PGconn* connection : taken)
        PQfinish(connection);
    EXPECT_EQ(line->send_queued().sent, 1);
}

// --- many stations (lumivex-cli line simulate)

TEST_F(PostgresTest, TwoHundredStationsDeliverEveryRecordExactlyOnce) {
    LineSimulateOptions options;
    options.stations = 200;
    options.pace_s = 0.5;
    options.seconds = 3;
    options.db = url();
    std::ostringstream log;
    const auto result = simulate_line(options, log);
    ASSERT_TRUE(result) << log.str();
    EXPECT_EQ(result->station_failures, 0) << log.str();
    EXPECT_GT(result->records, 200);
    EXPECT_EQ(result->on_server, result->records);
    EXPECT_EQ(result->duplicates, 0);
    EXPECT_EQ(result->lost, 0);
    // The simulation's own count of records on the server must match a direct query of the server.
    EXPECT_EQ(on_server().size(), static_cast<std::size_t>(result->records));
    const std::string json = simulate_json(*result);
    // Checks the JSON summary's leading fields in order, up to the start of the delivery timing;
    // the timings vary, so only their presence is checked.
    EXPECT_TRUE(
        json.starts_with("{\"stations\": 200, \"records\": " + std::to_string(result->records) +
                         ", \"on_server\": " + std::to_string(result->records) +
                         ", \"duplicates\": 0, \"lost\": 0, \"delivery_ms\": {\"p50\": "))
        << json;
    EXPECT_NE(json.find(", \"verdict_ms\": {\"p50\": "), std::string::npos) << json;
    EXPECT_NE(json.find(", \"server_cpu_percent\": "), std::string::npos) << json;
}

// Stations as threads of one process, and shared among worker processes
// (where processes can be forked): the restart and the outage reach them all.
TEST_F(PostgresTest, ARestartAndAnOutageMidRunLoseNothingAndKeepEachRecordOnce) {
#if defined(_WIN32)
    // Windows runs the stations only as threads of one process; elsewhere they are also split
    // across 4 worker processes.
    const int process_counts[] = {1};
#else
    const int process_counts[] = {1, 4};
#endif
    for (const int processes : process_counts) {
        SCOPED_TRACE(processes);
        LineSimulateOptions options;
        options.stations = 200;
        options.pace_s = 1;
        options.seconds = 7;
        options.db = url();
        options.processes = processes;
        options.outage_at_s = 4.5;  // after the restart, the network between stations and server
        options.outage_for_s = 1.5;
        // Called once per simulated second: the server stops at second 1 and starts at second 2,
        // before the network outage at 4.5 s.
        options.every_second = [this](int second) {
            if (second == 1)
                control("stop");
            if (second == 2)
                control("start");
        };
        std::ostringstream log;
        const auto result = simulate_line(options, log);
        ASSERT_TRUE(result) << log.str();
        EXPECT_EQ(result->station_failures, 0) << log.str();
        EXPECT_GT(result->records, 600);
        EXPECT_EQ(result->on_server, result->records);
        EXPECT_EQ(result->duplicates, 0);
        EXPECT_EQ(result->lost, 0);
        EXPECT_TRUE(result->drained_after_outage_ms);
        EXPECT_NE(log.str().find("outage over"), std::string::npos) << log.str();
        // The log names the 4 processes only when they were used.
        EXPECT_EQ(log.str().find("in 4 processes") != std::string::npos, processes == 4)
            << log.str();
    }
}

TEST_F(PostgresTest, StationsThroughPgBouncerShareAFewServerConnections) {
    // control() requires the script to exit with 0 even when no pooler is installed; a missing
    // pooler_port file then marks the skip. The server_running flag is left unchanged.
    control("pooler");
    if (!std::filesystem::exists(server_dir / "pooler_port"))
        GTEST_SKIP() << "PgBouncer is not installed";
    const int pooler = std::stoi(read_line(server_dir / "pooler_port"));
    LineSimulateOptions options;
    options.stations = 200;
    options.pace_s = 0.5;
    options.seconds = 3;
    // The stations connect through the pooler's port, while admin_value() still connects straight
    // to the server.
    options.db = url(pooler);
    options.hold_connections = true;
    int most = 0;
    // Samples once per simulated second the server connections on this database, leaving out
    // admin_value's own, and keeps the largest count.
    options.every_second = [&](int) {
        most = std::max(
            most, std::stoi(admin_value("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                        "current_database() AND pid <> pg_backend_pid()")));
    };
    std::ostringstream log;
    const auto result = simulate_line(options, log);
    ASSERT_TRUE(result) << log.str();
    EXPECT_EQ(result->on_server, result->records);
    EXPECT_EQ(result->lost, 0);
    EXPECT_EQ(result->duplicates, 0);
    // 200 stations connected all along; the server saw the pool only.
    EXPECT_GT(most, 0);
    // The server must see some connections, but no more than 16, while 200 stations each hold a
    // connection to the pooler.
    EXPECT_LE(most, 16);
}

}  // namespace
}  // namespace lumivex
