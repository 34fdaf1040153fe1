// lumivex-cli diff: a table of captures compared, exit statuses included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace lumivex {
namespace {

// Waveform files of every case, written into a scratch folder of each test: the tests run
// as processes side by side, and one's tear-down must not take another's files.
class CliDiff : public testing::Test {
  protected:
    // The folder is named after the current test, so tests running as separate processes never
    // share one. It is removed first so that a leftover from an earlier run does not remain.
    void SetUp() override {
        folder() = std::filesystem::temp_directory_path() /
                   (std::string("lumivex_cli_diff_") +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        // good.txt holds channels 1 and 3 with CRLF lines. Channel 3 differs from channel 1 by at
        // most 7 % per level: 600 against 560.
        write("good.txt",
              "save_1\r\n1H_9000 2L_4500 3H_560 4L_1690 5H_560 6L_560 \r\n"
              "save_3\r\n1H_9100 2L_4400 3H_600 4L_1650 5H_560 6L_560 \r\nend_save\r\n");
        // Level 3 25% long, level 6 30% short.
        write("worn.txt",
              "save_2\r\n1H_9000 2L_4500 3H_700 4L_1690 5H_560 6L_392 \r\nend_save\r\n");
        // Only two levels. Against six, the four it lacks count as differing.
        write("short.txt", "save_1\r\n1H_9000 2L_4500 \r\nend_save\r\n");
        // No channel at all, which diff rejects with status 2.
        write("empty.txt", "end_save\r\n");
        // "45x0" is not a duration, so reading the file fails.
        write("broken.txt", "save_1\r\n1H_9000 2L_45x0 \r\nend_save\r\n");
        // Levels of fifty digits: each row of the table still ends where it should.
        write("huge.txt", "save_1\r\n1H_" + std::string(50, '9') + " 2L_4500 3H_" +
                              std::string(50, '8') + " 4L_1690 \r\nend_save\r\n");
    }
    void TearDown() override { std::filesystem::remove_all(folder()); }
    // A function-local static, so SetUp, TearDown and the static helpers share one path.
    static std::filesystem::path& folder() {
        static std::filesystem::path path;
        return path;
    }
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(folder() / name, std::ios::binary) << text;
    }
    static std::string path(const std::string& name) { return (folder() / name).string(); }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    // Prepends the program name and the subcommand, as in argv, and runs the CLI in process with
    // an empty standard input.
    static Run diff(std::vector<std::string> args) {
        args.insert(args.begin(), {"lumivex-cli", "diff"});
        std::istringstream in;
        std::ostringstream out, err;
        const int status = run_cli(args, in, out, err);
        return {status, out.str(), err.str()};
    }
};

TEST_F(CliDiff, ExitStatusPerCase) {
    struct Case {
        std::vector<std::string> args;  // names are files of the scratch folder
        int status;
        const char* last_line;  // of standard output, or the start of the error
    };
    // good against its channel 3 gives 1.1 % for 9000/9100 and 7.1 % for 560/600, so a 5 % range
    // flags exactly one level. short.txt in either order counts its four missing levels.
    const Case cases[] = {
        {{"good.txt", "good.txt"}, 0, "all 6 levels within 20%"},
        {{"good.txt", "good.txt:3"}, 0, "all 6 levels within 20%"},  // at most 7% apart
        {{"--range", "5%", "good.txt", "good.txt:3"}, 1, "1 of 6 levels differ by more than 5%"},
        {{"good.txt:1", "worn.txt"}, 1, "2 of 6 levels differ by more than 20%"},
        {{"--range", "31%", "good.txt", "worn.txt:2"}, 0, "all 6 levels within 31%"},
        {{"good.txt", "short.txt"}, 1, "4 of 6 levels differ by more than 20%"},
        {{"short.txt", "good.txt"}, 1, "4 of 6 levels differ by more than 20%"},
        // Trouble: usage, unreadable files, missing channels.
        {{"--range", "20", "good.txt", "worn.txt"}, 2, "lumivex-cli: the range \"20\""},
        {{"good.txt:5", "worn.txt"}, 2, "lumivex-cli: \"@good.txt:5\": the channel"},
        {{"good.txt:2", "worn.txt"}, 2, "lumivex-cli: @good.txt: channel 2 is not in the file"},
        {{"good.txt", "empty.txt"}, 2, "lumivex-cli: @empty.txt: Wave data is error!"},
        {{"good.txt", "missing.txt"}, 2, "lumivex-cli: @missing.txt: "},
        {{"broken.txt", "good.txt"}, 2, "lumivex-cli: @broken.txt: "},
        {{"good.txt"}, 2, "lumivex-cli: B is required"},
        {{}, 2, "lumivex-cli: A is required"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            // Options and their values ("5%", "31%", the bad "20") pass through as written. Every
            // other argument is a scratch file name, given its full path.
            const bool option = arg.starts_with("--") || arg.ends_with("%") || arg == "20";
            args.push_back(option ? arg : path(arg));
        }
        const Run r = diff(args);
        std::string trace;
        for (const std::string& arg : c.args)
            trace += arg + " ";
        SCOPED_TRACE(trace + "\n" + r.out + r.err);
        EXPECT_EQ(r.status, c.status);
        std::string expected = c.last_line;
        // '@' stands for the scratch folder with its trailing separator: path("x") without its
        // last character.
        if (const auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, path("x").substr(0, path("x").size() - 1));
        if (c.status == 2) {
            EXPECT_EQ(r.err.substr(0, expected.size()), expected);
            EXPECT_TRUE(r.out.empty());
        } else {
            ASSERT_FALSE(r.out.empty());
            // Drops the final newline, so the text after the last remaining newline is the summary
            // line.
            const std::string body = r.out.substr(0, r.out.size() - 1);
            EXPECT_EQ(body.substr(body.rfind('\n') + 1), expected);
        }
    }
}

TEST_F(CliDiff, ListsEachDifferingLevelWithBothDurationsAndTheDifference) {
    const Run r = diff({path("good.txt"), path("worn.txt")});
    EXPECT_EQ(r.status, 1);
    // Without a channel, good.txt is shown as :1. Only levels beyond 20 % are listed: level 3 at
    // +140 µs (+25 %) and level 6 at -168 µs (-30 %).
    EXPECT_EQ(r.out, "A: " + path("good.txt") + ":1 (6 levels)\n" + "B: " + path("worn.txt") +
                         ":2 (6 levels)\n" +
                         "level               A us         B us       B-A us     B-A %\n"
                         "3      high        560.0        700.0       +140.0     +25.0\n"
                         "6      low         560.0        392.0       -168.0     -30.0\n"
                         "2 of 6 levels differ by more than 20%\n");
    // Levels only one side has show a dash for the other.
    const Run shorter = diff({path("good.txt"), path("short.txt")});
    // short.txt has no level 3, so B's duration, the difference and the percent are dashes.
    EXPECT_NE(shorter.out.find("3      high        560.0            -            -         -\n"),
              std::string::npos)
        << shorter.out;
}

TEST_F(CliDiff, LongValuesKeepEveryRowOnItsOwnLine) {
    const Run run = diff({path("good.txt"), path("huge.txt")});
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    // A, B, the heading, levels 1, 3, 5 and 6 (B has four), the summary.
    ASSERT_EQ(lines.size(), 8u) << run.out;
    EXPECT_EQ(lines[3].rfind("1      high ", 0), 0u) << lines[3];
    // Fifty nines read as a double give the double nearest 1e50, printed in full. The row must
    // still keep the level on one line.
    EXPECT_NE(lines[3].find(" 100000000000000007629769841091887003294964970946560.0 "),
              std::string::npos)
        << lines[3];
    EXPECT_EQ(lines[4].rfind("3      high ", 0), 0u) << lines[4];
    // Levels 1 and 3 exceed 20 %, and levels 5 and 6 are missing, four in all.
    EXPECT_EQ(lines[7], "4 of 6 levels differ by more than 20%");
}

}  // namespace
}  // namespace lumivex
