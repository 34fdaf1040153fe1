// Against a real PostgreSQL server started for these tests by
// postgres_server.sh (the ctest fixture postgres_server); skipped when there
// is none.
#include "records/postgres_store.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/cli_records.h"
#include "records/line_store.h"
#include "records/record_csv.h"
#include "tests/records/records_support.h"
#include "tests/records/scratch_folder.h"

namespace lumivex {
namespace {

using test::sample_record;
using Code = RecordError::Code;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kMay1 = 1714521600000;

std::string read_line(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

class PostgresTest : public testing::Test {
  protected:
    void SetUp() override {
        // The fixture's folder and script (postgres_server.sh).
        const std::filesystem::path dir = LUMIVEX_PG_DIR;
        const std::string script = LUMIVEX_PG_SCRIPT;
        if (!std::filesystem::exists(dir / "port"))
            GTEST_SKIP() << "no test server (run through ctest -L postgres)";
        server_dir = dir;
        server_script = script;
        port = std::stoi(read_line(server_dir / "port"));
        use_password_file(server_dir / "pgpass");
        // A database of this test's own.
        database =
            std::string("t_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : database)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        admin("DROP DATABASE IF EXISTS " + database);
        admin("CREATE DATABASE " + database);
    }
    void TearDown() override {
        if (!server_dir.empty() && !server_running)
            control("start");
    }

    static void use_password_file(const std::filesystem::path& file) {
        ::setenv("PGPASSFILE", file.c_str(), 1);
    }
    void admin(const std::string& sql) const {
        const std::string url =
            test::numbered("postgresql://lumivex@127.0.0.1:", port) + "/postgres";
        PGconn* connection = PQconnectdb(url.c_str());
        ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
        PQclear(PQexec(connection, "SET client_min_messages TO warning"));
        PGresult* result = PQexec(connection, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(connection);
        PQclear(result);
        PQfinish(connection);
    }
    void control(const char* command) {
        const std::string line = server_script + " " + command + " " + server_dir.string();
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
        server_running = std::string_view(command) == "start";
    }
    ServerSettings settings() const { return {"127.0.0.1", port, database, "lumivex", "", 3}; }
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
        auto server = PostgresRecordStore::connect(settings());
        EXPECT_TRUE(server) << describe(server.failure(), Language::English);
        if (!server)
            return {};
        auto records = server.value()->query(query);
        EXPECT_TRUE(records);
        return records ? *records : std::vector<Record>{};
    }
    std::unique_ptr<LineRecordStore> station(const std::filesystem::path& file) {
        auto store = LineRecordStore::open(
            file, connector(), {std::chrono::milliseconds(1000), std::chrono::milliseconds(8000)},
            [this] { return now; });
        EXPECT_TRUE(store) << describe(store.failure(), Language::English);
        return store ? std::move(store.value()) : nullptr;
    }

    std::filesystem::path server_dir;
    std::string server_script;
    int port = 0;
    std::string database;
    bool server_running = true;
    Clock::time_point now{};  // the stations' clock, moved by the tests
    test::ScratchFolder folder;
};

TEST_F(PostgresTest, RecordsRoundTripAndASecondSendIsKeptOnce) {
    auto server = PostgresRecordStore::connect(settings());
    ASSERT_TRUE(server) << describe(server.failure(), Language::English);
    Record capture = sample_record("S1", kMay1, "SN,1", Verdict::Pass, RecordKind::Capture);
    capture.operator_name = "王伟";
    const Record unit = sample_record("S2", kMay1 + 1, "SN,1", Verdict::Fail);
    ASSERT_TRUE(server.value()->commit(capture));
    ASSERT_TRUE(server.value()->commit(unit));
    ASSERT_TRUE(server.value()->commit(capture));  // acknowledgement lost, sent again
    EXPECT_EQ(on_server(), (std::vector<Record>{capture, unit}));
    EXPECT_EQ(on_server({{}, "S2", {}, {}}), std::vector<Record>{unit});
    EXPECT_EQ(on_server({kMay1 + 1, {}, {}, {}}), std::vector<Record>{unit});
    EXPECT_EQ(on_server({{}, {}, {}, RecordKind::Capture}), std::vector<Record>{capture});
}

TEST_F(PostgresTest, TwoStationsWritingAtOnceKeepTheirOwnOrder) {
    constexpr int kEach = 40;
    std::vector<std::vector<Record>> made(2);
    std::atomic<int> failures{0};
    auto run_station = [&](int s) {
        auto line = station(folder / test::numbered("station", s).append(".sqlite"));
        if (!line) {
            ++failures;
            return;
        }
        for (int i = 0; i < kEach; ++i) {
            Record record = sample_record(test::numbered("S", s), kMay1 + i,
                                          std::to_string(s * 1000 + i), Verdict::Pass);
            made[static_cast<std::size_t>(s)].push_back(record);
            if (!line->commit(record) || line->send_queued().error)
                ++failures;
        }
    };
    std::thread first(run_station, 0);
    std::thread second(run_station, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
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
        EXPECT_EQ(line->send_queued().sent, 1);
    }
    control("stop");
    for (int i = 3; i < 8; ++i) {
        test_unit(i);
        const auto report = line->send_queued();
        EXPECT_EQ(report.sent, 0);
        ASSERT_TRUE(report.error);
        EXPECT_EQ(report.error->code, Code::ServerUnreachable);
        EXPECT_EQ(report.not_due, i > 3);  // one attempt, then the retry delay
    }
    EXPECT_EQ(*line->queued_count(), 5);
    control("start");
    // The server took record 3 but its acknowledgement never came back.
    {
        auto direct = PostgresRecordStore::connect(settings());
        ASSERT_TRUE(direct);
        ASSERT_TRUE(direct.value()->commit(made[3]));
    }
    EXPECT_TRUE(line->send_queued().not_due);
    now += std::chrono::milliseconds(1000);
    const auto report = line->send_queued();
    EXPECT_FALSE(report.error);
    EXPECT_EQ(report.sent, 5);
    EXPECT_EQ(*line->queued_count(), 0);
    // Record 3 arrived before its queue mates: the rest follow in order.
    std::vector<Record> expected = made;
    EXPECT_EQ(on_server(), expected);
    EXPECT_EQ(line->query({})->size(), made.size());  // the station keeps its own copy
}

TEST_F(PostgresTest, RetryDelayDoublesUpToItsLongest) {
    control("stop");
    auto line = station(folder / "station.sqlite");
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->commit(sample_record("S1", kMay1, "A", Verdict::Pass)));
    for (const int wait_ms : {1000, 2000, 4000, 8000, 8000}) {
        ASSERT_FALSE(line->send_queued().not_due);
        now += std::chrono::milliseconds(wait_ms - 1);
        EXPECT_TRUE(line->send_queued().not_due) << wait_ms;
        now += std::chrono::milliseconds(1);
    }
    control("start");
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
    EXPECT_EQ(line->send_queued().sent, 4);
    EXPECT_EQ(on_server(), made);
}

TEST_F(PostgresTest, RefusedLoginKeepsRecordsLocal) {
    struct Case {
        std::string password_line;  // the password file's content
        std::string user;
    };
    const std::string host = test::numbered("127.0.0.1:", port);
    const Case cases[] = {
        {host + ":*:lumivex:wrong\n", "lumivex"},
        {"", "lumivex"},  // no password at all
        {read_line(server_dir / "pgpass") + "\n", "nobody_here"},
    };
    for (const Case& c : cases) {
        const auto file = folder / "pgpass";
        std::ofstream(file) << c.password_line;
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
    EXPECT_EQ(line->server_error()->code, Code::LoginRefused);
    use_password_file(server_dir / "pgpass");
    now += std::chrono::milliseconds(1000);
    EXPECT_EQ(line->send_queued().sent, 1);
    EXPECT_FALSE(line->server_error());
}

TEST_F(PostgresTest, NoServerAtTheAddressIsUnreachable) {
    control("stop");
    const auto none = PostgresRecordStore::connect(settings());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.failure().code, Code::ServerUnreachable);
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
    RecordSender sender(std::move(line.value()), std::chrono::milliseconds(50));
    std::vector<Record> made;
    for (int i = 0; i < 20; ++i) {
        made.push_back(sample_record("S1", kMay1 + i, std::to_string(i), Verdict::Pass));
        ASSERT_TRUE(tester.value()->commit(made.back()));
        sender.notify();
    }
    // Waits for the sender (no time limit is part of the check).
    const auto deadline = Clock::now() + std::chrono::seconds(60);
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
    ASSERT_EQ(run_records_export({{"2024-05-01", {}, {}, url}}, csv, err), 0) << err.str();
    std::istringstream exported(csv.str());
    EXPECT_EQ(*read_csv(exported), made);
    ASSERT_EQ(run_records_yield({{{}, {}, {}, url}, YieldGroup::Station}, table, err), 0);
    EXPECT_EQ(table.str(),
              "station\ttested\tpassed\tfailed\tfirst pass\tyield\n"
              "S1\t1\t1\t0\t1\t100.0%\nS2\t1\t0\t1\t0\t0.0%\n");
    control("stop");
    std::ostringstream none;
    EXPECT_EQ(run_records_export({{"2024-05-01", {}, {}, url}}, none, err), 1);
    EXPECT_NE(err.str().find("The records server cannot be reached"), std::string::npos)
        << err.str();
}

}  // namespace
}  // namespace lumivex
