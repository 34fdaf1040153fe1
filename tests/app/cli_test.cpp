/*
 * Runs the command-line tool in-process through run_cli, with string streams in place of stdin,
 * stdout and stderr, and checks exit statuses and exact output. The encode and frame commands are
 * checked as a round trip: level lines are encoded to report lines, then framed back into the same
 * level lines.
 */
#include "app/cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lumivex {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Puts the program name in front as the first argument, so callers pass only the command and its
// operands.
CliRun run(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), "lumivex-cli");
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_cli(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(Cli, EncodeThenFrameGivesBackTheLevelLines) {
    const std::string lines = "1H_9000 2L_4500 3H_560 4L_1690 \n1H_2400 2L_600 \n";
    const CliRun encoded = run({"encode"}, lines);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    // The two level lines come out as 26 encoded lines in all.
    EXPECT_EQ(std::count(encoded.out.begin(), encoded.out.end(), '\n'), 26);
    // The leading '#' line must not reach the output: frame has to give back exactly the two level
    // lines.
    const CliRun framed = run({"frame"}, "# two frames\n" + encoded.out);
    ASSERT_EQ(framed.status, 0) << framed.err;
    // The round trip keeps the text exactly, including the blank after each item and the newline
    // ending each line.
    EXPECT_EQ(framed.out, lines);
}

TEST(Cli, FramePrintsOneLinePerCompletedFrameOnly) {
    const CliRun encoded = run({"encode"}, "1H_9000 2L_4500 \n");
    ASSERT_EQ(encoded.status, 0);
    // Twelve reports of a second frame: no line for it.
    std::string dump = encoded.out;
    for (int i = 0; i < 12; ++i)
        dump += "00\n";
    const CliRun framed = run({"frame"}, dump);
    EXPECT_EQ(framed.status, 0);
    EXPECT_EQ(framed.out, "1H_9000 2L_4500 \n");
}

TEST(Cli, BadInputNamesTheLineAndFails) {
    const CliRun bad_hex = run({"frame"}, "00 01\n00 zz\n");
    EXPECT_EQ(bad_hex.status, 1);
    EXPECT_EQ(bad_hex.err, "lumivex-cli: line 2: \"zz\" is not a byte of two hexadecimal digits\n");

    std::string long_line;
    for (int i = 0; i < 1001; ++i)
        long_line += "FF ";
    const CliRun too_long = run({"frame"}, long_line + "\n");
    EXPECT_EQ(too_long.status, 1);
    EXPECT_NE(too_long.err.find("line 1"), std::string::npos);

    const CliRun missing = run({"frame", "/nonexistent/dump.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "lumivex-cli: cannot read /nonexistent/dump.txt\n");

    const CliRun bad_level = run({"encode"}, "\n1H_9000 2L_x \n");
    EXPECT_EQ(bad_level.status, 1);
    EXPECT_NE(bad_level.err.find("line 2: item 2"), std::string::npos);

    EXPECT_EQ(run({"encode"}, "1H_9000 \n").status, 1);
    // Exit status 2 for an unknown or missing command, 0 for --help.
    EXPECT_EQ(run({"bogus"}).status, 2);
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"--help"}).status, 0);
}

}  // namespace
}  // namespace lumivex
