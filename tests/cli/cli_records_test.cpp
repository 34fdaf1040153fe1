#include "cli/records_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "adapters/sqlite/sqlite_store.h"
#include "cli/cli.h"
#include "core/records/record_csv.h"
#include "tests/core/records/records_support.h"
#include "tests/core/records/scratch_folder.h"

namespace lumivex {
namespace {

using test::sample_record;

constexpr std::int64_t kMay1 = 1714521600000;
constexpr std::int64_t kDay = 86400000;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun run(std::vector<std::string> args) {
    args.insert(args.begin(), {"lumivex-cli", "records"});
    std::istringstream in;
    std::ostringstream out, err;
    const int status = run_cli(args, in, out, err);
    return {status, out.str(), err.str()};
}

class CliRecordsTest : public testing::Test {
  protected:
    void SetUp() override {
        auto store = SqliteRecordStore::open(db);
        ASSERT_TRUE(store);
        records = {
            sample_record("S1", kMay1, "A", Verdict::Fail),
            sample_record("S1", kMay1 + 1, "A", Verdict::Pass),
            sample_record("S2", kMay1 + kDay, "B", Verdict::Pass),
            sample_record("S2", kMay1 + 2 * kDay, "C", Verdict::Fail, RecordKind::Capture),
        };
        for (const Record& record : records)
            ASSERT_TRUE(store.value()->commit(record));
    }
    test::ScratchFolder folder;
    std::filesystem::path db = folder / "records.sqlite";
    std::vector<Record> records;
};

TEST_F(CliRecordsTest, ExportWritesTheMatchingRecordsAsCsv) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::size_t> rows;  // indexes into records
    };
    const Case cases[] = {
        {{"--since", "2024-05-01"}, {0, 1, 2, 3}},
        {{"--since", "2024-05-02"}, {2, 3}},
        {{"--since", "2024-05-01T00:00:00.001Z", "--station", "S1"}, {1}},
        {{"--since", "2024-05-01", "--test-file", "other.txt"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export", "--db", db.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun result = run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        std::istringstream csv(result.out);
        const auto read = read_csv(csv);
        ASSERT_TRUE(read);
        std::vector<Record> expected;
        for (const std::size_t i : c.rows)
            expected.push_back(records[i]);
        EXPECT_EQ(*read, expected) << c.args[1];
    }
}

TEST_F(CliRecordsTest, YieldPrintsOneRowPerGroup) {
    const CliRun by_station = run({"yield", "--db", db.string(), "--by", "station"});
    ASSERT_EQ(by_station.status, 0) << by_station.err;
    EXPECT_EQ(by_station.out,
              "station\ttested\tpassed\tfailed\tfirst pass\tyield\n"
              "S1\t1\t1\t0\t0\t0.0%\n"
              "S2\t1\t1\t0\t1\t100.0%\n");
    const CliRun by_key = run({"yield", "--db", db.string(), "--by", "key"});
    EXPECT_EQ(by_key.out,
              "key\ttested\tpassed\tfailed\tfirst pass\tyield\n3=VOL+\t1\t0\t1\t0\t0.0%\n");
}

TEST_F(CliRecordsTest, BadArgumentsAndFilesAreReported) {
    std::ofstream(folder / "notes.txt") << "not a database\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"export", "--db", db.string()}, 2, "--since is required"},
        {{"export", "--since"}, 2, "--since: 1 required TEXT missing"},
        {{"purge"}, 2, "A subcommand is required"},
        {{"yield", "--by", "month"}, 2, "takes file, key, day or station"},
        {{"export", "--since", "May 1st", "--db", db.string()},
         1,
         "The date cannot be read: May 1st"},
        {{"export", "--since", "2024-05-01", "--db", (folder / "notes.txt").string()},
         1,
         "The file is not a records database"},
        {{"yield", "--db", (folder / "missing.sqlite").string()},
         1,
         "Cannot open the records database"},
        {{"yield", "--db", folder.path().string()},
         1,
         "Cannot open the records database: " + folder.path().string() + " - Is a directory"},
    };
    for (const Case& c : cases) {
        const CliRun result = run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[0];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.sqlite"));
}

// A password in the server's URL stays out of the message that says the
// server could not be reached (nothing listens on port 1).
TEST_F(CliRecordsTest, AServerPasswordIsNotShownInItsMessage) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"yield", "--db", "postgresql://line3:s3cret@127.0.0.1:1/ir"},
          std::vector<std::string>{"init-server", "--db",
                                   "postgresql://line3@127.0.0.1:1/ir?password=s3cret"}}) {
        const CliRun result = run(args);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("127.0.0.1"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("s3cret"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace lumivex
