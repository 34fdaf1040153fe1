/*
 * Runs lumivex-cli's subcommands in-process through run_cli, feeding standard input from a string
 * and reading back the exit status, standard output and standard error as text. The cases pin the
 * status convention: 0 on success, 1 when input, files or data are refused, and 2 for usage errors
 * such as unknown commands or options, missing arguments or extra arguments. Frame and encode are
 * checked as inverses, judge compares waveform captures with key records, decode prints bits and
 * hex per channel, and convert moves signals between text formats. The fixtures create a scratch
 * folder under the system temp directory in SetUp and delete it in TearDown. Many cases also fix
 * how refused input is reported: line and item numbers, bytes escaped as \xNN, and limits on line
 * and file size.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/capture/report_dump.h"
#include "core/formats/format_table.h"
#include "core/text/text_file.h"
#include "tests/endless_stream.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif
#include <sstream>
#include <string>
#include <vector>
#include "tests/cli/cli_run.h"

namespace lumivex {
namespace {

using test::CliRun;
using test::run;

// Each completed frame encodes to 13 report lines (see the 13u check below), so two level lines
// give 2 × 13 = 26 newlines; framing them again must reproduce the input exactly.
TEST(Cli, EncodeThenFrameGivesBackTheLevelLines) {
    const std::string lines = "1H_9000 2L_4500 3H_560 4L_1690 \n1H_2400 2L_600 \n";
    const CliRun encoded = run({"encode"}, lines);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_EQ(std::count(encoded.out.begin(), encoded.out.end(), '\n'), 26);
    // A leading comment line is prepended, so frame must skip it and still see both frames.
    const CliRun framed = run({"frame"}, "# two frames\n" + encoded.out);
    ASSERT_EQ(framed.status, 0) << framed.err;
    EXPECT_EQ(framed.out, lines);
}

TEST(Cli, FramePrintsOneLinePerCompletedFrameOnly) {
    const CliRun encoded = run({"encode"}, "1H_9000 2L_4500 \n");
    ASSERT_EQ(encoded.status, 0);
    // Twelve reports of a second frame: no line for it.
    std::string dump = encoded.out;
    // A frame takes 13 reports, so 12 extra reports stay one short of a second frame and must
    // produce no output.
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
    EXPECT_EQ(missing.err, "lumivex-cli: cannot open /nonexistent/dump.txt: " +
                               std::string(std::strerror(ENOENT)) + "\n");

    const CliRun bad_level = run({"encode"}, "\n1H_9000 2L_x \n");
    EXPECT_EQ(bad_level.status, 1);
    EXPECT_NE(bad_level.err.find("line 2: item 2"), std::string::npos);

    // Usage errors (unknown command, no command) exit 2, input errors exit 1, and --help exits 0.
    EXPECT_EQ(run({"encode"}, "1H_9000 \n").status, 1);
    EXPECT_EQ(run({"bogus"}).status, 2);
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"--help"}).status, 0);
}

// Dumps as editors and other systems write them.
TEST(Cli, FrameAcceptsCrLineEndsAndAByteOrderMark) {
    const CliRun encoded = run({"encode"}, "1H_9000 2L_4500 \n");
    ASSERT_EQ(encoded.status, 0);
    std::string cr_only = encoded.out;
    // Every LF becomes a lone CR, so the dump has no LF at all.
    std::replace(cr_only.begin(), cr_only.end(), '\n', '\r');
    for (const std::string& dump : {cr_only, "\xEF\xBB\xBF" + encoded.out}) {
        const CliRun framed = run({"frame"}, dump);
        EXPECT_EQ(framed.status, 0) << framed.err;
        EXPECT_EQ(framed.out, "1H_9000 2L_4500 \n");
        // The library parser is checked directly as well, so both line-end styles and the mark
        // must yield the same 13 reports it does for the plain dump.
        auto reports = parse_report_dump(dump);
        ASSERT_TRUE(reports) << reports.error();
        EXPECT_EQ(reports->size(), 13u);
    }
    // A mark inside a line is shown, not hidden.
    const CliRun marked = run({"frame"},
                              "00\n\xEF\xBB\xBF"
                              "00\n");
    // A mark that is not at the very start is treated as data and printed with \x escapes inside
    // the quoted token.
    EXPECT_EQ(marked.status, 1);
    EXPECT_EQ(
        marked.err,
        "lumivex-cli: line 2: \"\\xEF\\xBB\\xBF00\" is not a byte of two hexadecimal digits\n");
}

TEST(Cli, FrameAndEncodeTakeOneFileAndKnowHelp) {
    for (const char* command : {"frame", "encode"}) {
        const CliRun help = run({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_NE(help.out.find("Usage: lumivex-cli " + std::string(command)), std::string::npos)
            << help.out;
        const CliRun extra = run({command, "dump.txt", "extra"});
        EXPECT_EQ(extra.status, 2) << command;
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with that text.
        EXPECT_EQ(extra.err.rfind("lumivex-cli: The following argument was not expected: extra", 0),
                  0u)
            << extra.err;
        EXPECT_EQ(run({command, "--bogus"}).status, 2) << command;
    }
}

// A line without end is refused when it passes the limit, not read whole.
using test::EndlessZeros;

// EndlessZeros never reaches end of input, so the test only finishes if both commands stop reading
// once a line passes kMaxLineBytes and return 1.
TEST(Cli, AnEndlessLineIsRefusedAtTheLimit) {
    for (const char* command : {"frame", "encode"}) {
        EndlessZeros zeros;
        std::istream in(&zeros);
        std::ostringstream out, err;
        EXPECT_EQ(run_cli({"lumivex-cli", command}, in, out, err), 1) << command;
        EXPECT_EQ(err.str(),
                  "lumivex-cli: line 1: longer than " + std::to_string(kMaxLineBytes) + " bytes\n");
    }
}

// Folders are named as folders wherever a file is read.
TEST(Cli, AFolderIsReportedAsAFolder) {
    // The temp directory exists and is a folder, so opening it as a file gives EISDIR; frame and
    // encode report the bare reason, decode wraps it in its own phrase, and read_text_file returns
    // the same reason as its error.
    const auto folder = std::filesystem::temp_directory_path();
    const std::string reason = "cannot open " + folder.string() + ": " + std::strerror(EISDIR);
    for (const char* command : {"frame", "encode"}) {
        const CliRun r = run({command, folder.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "lumivex-cli: " + reason + "\n");
    }
    const CliRun decode = run({"decode", folder.string()});
    EXPECT_EQ(decode.status, 1);
    EXPECT_EQ(decode.err, "lumivex-cli: Cannot open the wave file: " + reason + "\n");
    const auto replay = read_text_file(folder);
    ASSERT_FALSE(replay);  // what --replay reads its dump with
    EXPECT_EQ(replay.error(), reason);

#if !defined(_WIN32)
    // Standard input redirected from a folder.
    const int saved = ::dup(STDIN_FILENO);
    // O_DIRECTORY makes open fail unless the path is a folder, so dir_fd refers to the folder
    // itself.
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir_fd, 0);
    // Descriptor 0 now refers to the folder, so std::cin reads fail, and run_cli must report them
    // as a failed read of standard input.
    ASSERT_EQ(::dup2(dir_fd, STDIN_FILENO), STDIN_FILENO);
    std::ostringstream out, err;
    const int status = run_cli({"lumivex-cli", "frame"}, std::cin, out, err);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ::close(dir_fd);
    // The original standard input was restored with dup2 before these checks, so later tests read
    // the real stdin again.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(), "lumivex-cli: cannot read standard input: " +
                             std::string(std::strerror(EISDIR)) + "\n");
#endif
}

// Scratch files of one test, removed at its end.
class CliJudge : public testing::Test {
  protected:
    // The folder is named after the running test, so each test gets its own folder and TearDown
    // removes only that one.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lumivex_cli_judge_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Written in binary mode so the CRLF line ends reach the file exactly as given.
    std::string file(const std::string& name, const std::string& content) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

  private:
    std::filesystem::path dir_;
};

// Three key records, each a header line followed by one level line, ending with end_test; the
// judge output names them VOL+, VOL+ again and MUTE. Lines end in CRLF.
constexpr const char* kKeys =
    "P3_test NVOL+ W4 MAX72\r\n1H_9000 2L_4500 3H_560 4L_1690 \r\n"
    "P9_test NVOL+ again W4 MAX2\r\n1H_9000 2L_4500 3H_560 4L_40000 \r\n"
    "P12_test NMUTE W4 MAX72\r\n1H_9000 2L_2250 3H_560 4L_96000 \r\nend_test\r\n";

TEST_F(CliJudge, EachChannelIsOneCaptureJudgedAgainstEveryKey) {
    const std::string keys = file("keys.txt", kKeys);
    const std::string wave = file("wave.txt",
                                  "save_1\r\n1H_9100 2L_4400 3H_570 4L_1700 \r\n"
                                  "save_2\r\n1H_2400 2L_600 3H_1200 4L_600 \r\n"
                                  "save_4\r\n1H_9000 2L_2250 3H_560 4L_96000 \r\nend_save\r\n");
    CliRun run_en = run({"judge", "--keys", keys, wave});
    ASSERT_EQ(run_en.status, 0) << run_en.err;
    EXPECT_EQ(run_en.out,
              "1:  key VOL+ passed \n"
              "2:  key VOL+ again passed \n"
              "3:  None \n"
              "4:  key MUTE passed \n");
    // At 1 %, 9100 against 9000 is off by 100/9000 ≈ 1.1 %, so channel 1 fails both keys. Each
    // channel then gives one line: none, none, MUTE.
    CliRun run_zh = run({"judge", "--language", "zh", "--range", "1%", "--keys", keys, wave});
    ASSERT_EQ(run_zh.status, 0) << run_zh.err;
    // At 1 % the first capture (9100 against 9000) is off by too much.
    EXPECT_EQ(run_zh.out, "1:  无 \n2:  无 \n3:  MUTE键PASS \n");
}

// VOL+ again passes on the lead code alone, while VOL+ needs its further levels, so channel 2
// produces only one passing line.
TEST_F(CliJudge, AShortCaptureFailsAKeyThatComparesMoreLevels) {
    const std::string keys = file("keys.txt", kKeys);
    // Channel 1 leaves four levels in the hand-off area; channel 2 has only
    // the lead code of VOL+.
    const std::string wave = file("wave.txt",
                                  "save_1\r\n1H_9000 2L_4500 3H_560 4L_1690 \r\n"
                                  "save_2\r\n1H_9000 2L_4500 \r\nend_save\r\n");
    const CliRun r = run({"judge", "--keys", keys, wave});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "1:  key VOL+ passed \n2:  key VOL+ again passed \n3:  key VOL+ again passed \n");
}

// A keys file with a non-numeric duration is refused before any judging. The message comes without
// the lumivex-cli prefix and nothing goes to standard output.
TEST_F(CliJudge, RefusedFilesAndBadArgumentsFail) {
    const std::string wave = file("wave.txt", "save_1\r\n1H_9000 2L_4500 \r\nend_save\r\n");
    const std::string bad =
        file("bad.txt", "P1_test N1 W2 MAX72\r\n1H_90x0 2L_4500 \r\nend_test\r\n");
    CliRun r = run({"judge", "--keys", bad, wave});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Test file line 2 cannot be read: a level duration is not a number. The file "
              "was not opened.\n");
    EXPECT_TRUE(r.out.empty());

    const std::string keys = file("keys.txt", kKeys);
    // A range that is not a number fails with status 1 and quotes the rejected text.
    r = run({"judge", "--keys", keys, "--range", "abc", wave});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("pass range \"abc\""), std::string::npos) << r.err;
    r = run({"judge", "--keys", (std::filesystem::path(keys).parent_path() / "none.txt").string(),
             wave});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The test file cannot be read"), std::string::npos) << r.err;
    // Whatever is no test file fails as the tester refuses it.
    const std::string refused_keys[] = {
        std::filesystem::path(keys).parent_path().string(),  // a folder
        file("empty.txt", ""),
        wave,
        file("random.bin", std::string("\x7F"
                                       "ELF\x02\x01\x00\xFF\xFE\x9C",
                                       10)),
    };
    // A folder, an empty file, a waveform file and binary bytes must each fail with status 1,
    // print nothing and give a reason.
    for (const std::string& not_keys : refused_keys) {
        r = run({"judge", "--keys", not_keys, wave});
        EXPECT_EQ(r.status, 1) << not_keys;
        EXPECT_TRUE(r.out.empty()) << not_keys << ": " << r.out;
        EXPECT_FALSE(r.err.empty()) << not_keys;
    }
    // An empty file gets a specific message naming the two things it lacks.
    EXPECT_EQ(run({"judge", "--keys", file("e.txt", ""), wave}).err,
              "Not a test file (no key record, no end_test line). The file was not opened.\n");
    // Missing --keys, a missing waveform argument and an unknown language are usage errors, exit
    // 2.
    EXPECT_EQ(run({"judge", wave}).status, 2);
    EXPECT_EQ(run({"judge", "--keys", keys}).status, 2);
    EXPECT_EQ(run({"judge", "--keys", keys, "--language", "fr", wave}).status, 2);
}

// A waveform file in a scratch folder, removed at the end of the test.
class CliDecode : public testing::Test {
  protected:
    // One folder per test name; file() below always writes wave.txt, so each call replaces the
    // previous content at the same path.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("lumivex_cli_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const std::string& content) {
        const auto path = dir / "wave.txt";
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    std::filesystem::path dir;
};

TEST_F(CliDecode, PrintsTheMemoOfAnOpenedFile) {
    // Builds an NEC frame: lead 9000/4500, then 32 bits least significant first, each a 560 mark
    // followed by a 1690 space for 1 or 560 for 0. Items are numbered from 3 after the two lead
    // levels.
    std::string nec = "1H_9000 2L_4500 ";
    int level = 3;
    for (int byte : {0x00, 0xFF, 0x45, 0xBA}) {
        for (int bit = 0; bit < 8; ++bit) {
            nec += std::to_string(level++) + "H_560 ";
            nec += std::to_string(level++) + ((byte >> bit) & 1 ? "L_1690 " : "L_560 ");
        }
    }
    // After the loop level is 3 + 64 = 67, so the closing mark is 67H and the 40000 gap 68L.
    nec += std::to_string(level) + "H_560 " + std::to_string(level + 1) + "L_40000 ";
    const std::string path =
        file("save_3\r\n1H_9000 2L_4500 3H_560 4L_1690 \r\nsave_1\r\n" + nec + "\r\nend_save\r\n");

    const CliRun english = run({"decode", path});
    ASSERT_EQ(english.status, 0) << english.err;
    EXPECT_EQ(english.err, "");
    // 0x45 = 01000101 read least significant bit first gives 10100010, and 0xBA gives 01011101, as
    // printed. Channels print in ascending order even though the file lists save_3 first, and
    // channel 3's single 560/1690 pair reads as one bit 1.
    EXPECT_EQ(english.out, nec +
                               "\n"
                               "\n"
                               "channel 1:(Lead code)+ 00000000 11111111 10100010 01011101 \n"
                               "HEX data:                 00       FF       45       BA\n"
                               "\n"
                               "channel 3:(Lead code)+ 1\n"
                               "HEX data:          \n");

    // With coefficient 50 every NEC bit reads as 0, and channel 3's single bit becomes 0 as well;
    // labels switch to Chinese.
    const CliRun chinese = run({"decode", "--language", "zh", "--coefficient", "50", path});
    ASSERT_EQ(chinese.status, 0) << chinese.err;
    EXPECT_NE(chinese.out.find("\n通道1: (头码)+ 00000000 00000000 00000000 00000000 \n"
                               "16进制:           00       00       00       00\n"),
              std::string::npos)
        << chinese.out;
    EXPECT_NE(chinese.out.find("\n通道3: (头码)+ 0\n16进制:    \n"), std::string::npos);
}

TEST_F(CliDecode, AutomaticCoefficientLeavesSonyAndRc5Out) {
    // NEC in channel 1, Sony in 2, RC5 in 3: taken together their ratios gave
    // K = 6, which read every NEC bit as 1.
    const auto line = [](const std::vector<double>& levels) {
        // Numbers items from 1 and alternates H and L, so even indices are marks; durations are
        // truncated to int.
        std::string text;
        for (std::size_t i = 0; i < levels.size(); ++i)
            text += std::to_string(i + 1) + (i % 2 == 0 ? "H_" : "L_") +
                    std::to_string(static_cast<int>(levels[i])) + " ";
        return text;
    };
    std::vector<double> nec{9000, 4500};
    for (int byte : {0x04, 0xFB, 0x08, 0xF7})
        for (int bit = 0; bit < 8; ++bit)
            nec.insert(nec.end(), {560, (byte >> bit) & 1 ? 1690.0 : 560.0});
    nec.insert(nec.end(), {560, 40000});
    const std::string nec_text = line(nec);
    // Sony 12 bits (command 21, address 1) and RC5 (address 5, command 12).
    const std::string sony =
        line({2400, 600, 1200, 600,  600, 600, 1200, 600, 600, 600, 1200, 600, 600,
              600,  600, 600,  1200, 600, 600, 600,  600, 600, 600, 600,  600, 40000});
    const std::string rc5 = line({889, 889, 889, 1778, 1778, 889,  889, 889, 889,  1778, 889,
                                  889, 889, 889, 889,  889,  1778, 889, 889, 1778, 889,  40000});
    const std::string path = file("save_1\r\n" + nec_text + "\r\nsave_2\r\n" + sony +
                                  "\r\nsave_3\r\n" + rc5 + "\r\nend_save\r\n");
    // With auto the coefficient must come from the NEC channel alone, or the NEC bytes would not
    // decode to 04 FB 08 F7.
    const CliRun automatic = run({"decode", "--coefficient", "auto", path});
    ASSERT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_EQ(automatic.err, "");
    EXPECT_NE(automatic.out.find("HEX data:                 04       FB       08       F7\n"),
              std::string::npos)
        << automatic.out;
}

TEST_F(CliDecode, RefusedFilesAndBadOptions) {
    // A file with only the end tag has no block, so decode fails with status 1 and writes nothing
    // to standard output.
    const CliRun bad_tag = run({"decode", file("end_save\r\n")});
    EXPECT_EQ(bad_tag.status, 1);
    EXPECT_EQ(bad_tag.out, "");
    EXPECT_EQ(bad_tag.err, "lumivex-cli: Wave data is error!\n");

    // A non-numeric duration is reported with its block number, block tag, item number and the
    // quoted item.
    const CliRun bad_value = run({"decode", file("save_1\r\n1H_9000 2L_x \r\nend_save\r\n")});
    EXPECT_EQ(bad_value.status, 1);
    EXPECT_EQ(bad_value.err,
              "lumivex-cli: Wave data is error! Block 1 (save_1), item 2: \"2L_x\" is not a "
              "number\n");

    const CliRun missing = run({"decode", (dir / "none.txt").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Cannot open the wave file"), std::string::npos);

    // A later bad tag: the good block is decoded and the message goes to stderr.
    const CliRun later = run({"decode", file("save_2\r\n1H_9000 2L_4500 \r\nsave_9\r\n\r\n")});
    EXPECT_EQ(later.status, 0);
    // The output opens with an empty line where the first decode test showed channel 1's levels;
    // this file has no save_1 block.
    EXPECT_EQ(later.out, "\n\nchannel 2:(Lead code)+ \nHEX data:          \n");
    EXPECT_EQ(later.err, "lumivex-cli: Wave data is error!\n");

    // Written last, so every run below reads this content from wave.txt.
    const std::string good = file("save_1\r\n1H_9000 2L_4500 \r\nend_save\r\n");
    EXPECT_EQ(run({"decode", "--coefficient", "abc", good}).status, 2);
    // A negative coefficient is accepted as a number and exits 0, while a non-numeric one is a
    // usage error.
    EXPECT_EQ(run({"decode", "--coefficient", "-5", good}).status, 0);
    EXPECT_EQ(run({"decode", "--language", "fr", good}).status, 2);
    EXPECT_EQ(run({"decode", "--coefficient"}).status, 2);
    EXPECT_EQ(run({"decode"}).status, 2);
    EXPECT_EQ(run({"decode", good, "other"}).status, 2);
}

}  // namespace
}  // namespace lumivex

namespace lumivex {
namespace {

// Same as test::run, but inserts both the program name and the convert subcommand, in that order,
// before the given arguments.
CliRun convert(std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), {"lumivex-cli", "convert"});
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = run_cli(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(CliConvert, ConvertsBetweenFormatsAndPicksAKeyByName) {
    // irctl text: "# name:" headers, + for marks, - for spaces, keys separated by a blank line;
    // --name B selects the second key.
    const std::string irctl = "# name: A\n+9000 -4500 +560\n\n# name: B\n+2400 -600 +1200\n";
    const CliRun mode2 = convert({"--from", "irctl", "--to", "mode2", "--name", "B"}, irctl);
    ASSERT_EQ(mode2.status, 0) << mode2.err;
    EXPECT_EQ(mode2.out, "# name: B\npulse 2400\nspace 600\npulse 1200\n");

    // irctl carries no carrier, so writing pronto falls back to 38 kHz, warns on standard error
    // and still exits 0.
    const CliRun pronto = convert({"--from", "irctl", "--to", "pronto"}, irctl);
    ASSERT_EQ(pronto.status, 0);
    EXPECT_EQ(pronto.err, "lumivex-cli: carrier not known, 38 kHz written\n");
    // The pronto output must read back in as pronto input.
    EXPECT_EQ(convert({"--from", "pronto", "--to", "irctl"}, pronto.out).status, 0);
}

TEST(CliConvert, BadInputNamesLineAndKeyAndUsageErrorsExitTwo) {
    const CliRun bad = convert({"--from", "mode2", "--to", "csv"}, "# name: K\npulse 9\npulse 4\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "lumivex-cli: line 3 (key K): a level out of turn: \"pulse 4\"\n");
    EXPECT_EQ(bad.out, "");

    const CliRun missing = convert({"--from", "irctl", "--to", "csv", "--name", "Z"}, "+1 -2 +3\n");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no signal named \"Z\""), std::string::npos);

    // Unknown formats and a missing --from exit 2, while an unreadable input file exits 1.
    EXPECT_EQ(convert({"--from", "irctl", "--to", "bogus"}, "").status, 2);
    EXPECT_EQ(convert({"--from", "c", "--to", "csv"}, "").status, 2);
    EXPECT_EQ(convert({"--to", "csv"}, "").status, 2);
    EXPECT_EQ(convert({"--from", "irctl", "--to", "csv", "/nonexistent/x.txt"}, "").status, 1);
}

}  // namespace
}  // namespace lumivex

namespace lumivex {
namespace {

// Files of the convert cases in a scratch folder of their own.
class CliConvertFiles : public testing::Test {
  protected:
    // The folder name carries the process id, and remove_all runs first to clear anything left at
    // that path before the folder is created.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lumivex_convert_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Binary mode keeps every byte, including NUL and CR, exactly as given; the full path is
    // returned.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    std::filesystem::path dir_;
};

// True for any byte below 0x20 other than newline, or 0x7F. Tab counts as raw, so messages may
// contain only printable bytes and line ends.
bool has_raw_control(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n') || u == 0x7F)
            return true;
    }
    return false;
}

// A folder, a link that leads round in a circle, a file or standard input
// over 8 MiB: refused with status 1 and the reason, never an abort.
TEST_F(CliConvertFiles, WhatIsNoFileOrTooLargeIsRefusedWithItsReason) {
    std::string big = "pulse 9000\nspace 4500\n";
    // resize pads with newlines to kMaxTextFileBytes + 1 bytes, one past the 8388608 (8 × 1024 ×
    // 1024) that the messages name.
    big.resize(kMaxTextFileBytes + 1, '\n');
    struct Case {
        std::string file;
        std::string input;
        std::string err;
    };
    std::vector<Case> cases = {
        {dir_.string(), "", "lumivex-cli: cannot open " + dir_.string() + ": Is a directory\n"},
        {write("big.txt", big), "", "larger than 8388608 bytes"},
        {"-", big, "lumivex-cli: cannot read standard input: larger than 8388608 bytes"},
        {write("long.txt", "pulse " + std::string(kMaxLineBytes, '9') + "\n"), "",
         ": line 1: the line is longer than 1048576 bytes\n"},
    };
#if !defined(_WIN32)  // Windows (and Wine) make no symbolic links without a privilege
    // Each link points at the other, so opening either one fails with the loop reason instead of
    // hanging.
    const auto loop1 = dir_ / "loop1", loop2 = dir_ / "loop2";
    std::filesystem::create_symlink(loop2, loop1);
    std::filesystem::create_symlink(loop1, loop2);
    cases.push_back(
        {loop1.string(), "",
         "lumivex-cli: cannot open " + loop1.string() + ": Too many levels of symbolic links\n"});
#endif
    for (const Case& c : cases) {
        const CliRun result = convert({"--from", "mode2", "--to", "levels", c.file}, c.input);
        EXPECT_EQ(result.status, 1) << c.file;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // The message stays under 300 bytes, so it never repeats the large input.
        EXPECT_LT(result.err.size(), 300u);
        EXPECT_EQ(result.out, "");
    }
}

// A waveform file's bad item and a file's name reach the terminal escaped.
TEST_F(CliConvertFiles, WaveformAndFileNameBytesAreShownEscaped) {
    // The first item holds control bytes; identify and decode must quote it with those bytes
    // written as \x1B.
    const std::string bad = write("esc.txt", "save_1\r\n1H_9\x1b[31m 2L_5 \r\nend_save\r\n");
    for (const char* command : {"identify", "decode"}) {
        const CliRun result = lumivex::test::run({command, bad});
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_FALSE(has_raw_control(result.err)) << result.err;
        EXPECT_NE(result.err.find("\"1H_9\\x1B[31m\""), std::string::npos) << result.err;
    }
    // The control bytes are in the missing file's name, which the open error must show escaped.
    const std::string missing = (dir_ / "no\x1b[2Jfile").string();
    const CliRun result = convert({"--from", "mode2", "--to", "levels", missing}, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(has_raw_control(result.err)) << result.err;
    EXPECT_NE(result.err.find("no\\x1B[2Jfile"), std::string::npos) << result.err;
}

// Every reader takes a byte-order mark, UTF-16 with its mark and lines ended
// by CR alone, as every other file of the program is read.
TEST_F(CliConvertFiles, EveryReaderTakesMarksUtf16AndOldMacLineEnds) {
    Signal signal;
    signal.name = "KEY_1";
    signal.carrier_hz = 38000;
    signal.durations_us = {9000, 4500, 560, 1690, 560, 40000};
    // Prefixes the UTF-16 mark of the chosen byte order and widens each byte into two; this only
    // gives valid UTF-16 for ASCII text.
    auto utf16 = [](const std::string& text, bool big_endian) {
        std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : text) {
            out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return out;
    };
    // Every format that can be both written and read writes the signal; its plain conversion to
    // levels is the reference every variant below must match.
    for (const FormatEntry& entry : format_entries()) {
        if (!entry.read || !entry.write)
            continue;  // recordings (vcd, wav) are read only
        const auto text = entry.write({signal}, {});
        ASSERT_TRUE(text.ok());
        const std::string from(entry.name);
        const CliRun plain = convert({"--from", from, "--to", "levels"}, *text);
        ASSERT_EQ(plain.status, 0) << from << ": " << plain.err;
        std::string cr_only;
        // Drops CR and turns each LF into CR, so CRLF and LF output both become CR-only.
        for (const char c : *text) {
            if (c != '\r')
                cr_only += c == '\n' ? '\r' : c;
        }
        for (const std::string& variant :
             {"\xEF\xBB\xBF" + *text, utf16(*text, false), utf16(*text, true), cr_only}) {
            const CliRun read = convert({"--from", from, "--to", "levels"}, variant);
            EXPECT_EQ(read.status, 0) << from << ": " << read.err;
            EXPECT_EQ(read.out, plain.out) << from;
            // Each variant is also read from a file; write("in", …) overwrites the same file each
            // round.
            const CliRun file =
                convert({"--from", from, "--to", "levels", write("in", variant)}, "");
            EXPECT_EQ(file.out, plain.out) << from << ": " << file.err;
        }
    }
}

// Bytes of the input reach the terminal only as \xNN, and a message quotes a
// short excerpt of a long line.
TEST(CliConvert, MessagesShowInputBytesEscapedAndShort) {
    struct Case {
        const char* format;
        std::string input;
        const char* shown;
    };
    // The first four cases hide control bytes in different formats; the last is a 900000-byte line
    // whose message must quote only an excerpt, marked by "...".
    const Case cases[] = {
        {"mode2", "pulse 9\x1b]2;owned\x07\n", "\"9\\x1B]2;owned\\x07\""},
        {"irctl", std::string("+9\0\x1b[2J\n", 8), "\"+9\\x00\\x1B[2J\""},
        {"pronto", "0000 006D 0001 0000 0010 \x1b[1m\n", "\"\\x1B[1m\""},
        {"lircd", "begin remote\n name r\n flags \x1b[5m\nend remote\n", "\"\\x1B[5m\""},
        {"mode2", "pulse " + std::string(900000, '1') + "x\nspace 1\n", "..."},
    };
    for (const Case& c : cases) {
        const CliRun result = convert({"--from", c.format, "--to", "levels"}, c.input);
        EXPECT_EQ(result.status, 1) << c.format;
        EXPECT_FALSE(has_raw_control(result.err)) << result.err;
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
        // Under 300 bytes, so a long line is cut rather than repeated in full.
        EXPECT_LT(result.err.size(), 300u);
    }
    // A --name argument with control bytes is escaped as well, not only file input.
    const CliRun name =
        convert({"--from", "irctl", "--to", "levels", "--name", "Z\x1b[2J"}, "+1 -2\n");
    EXPECT_EQ(name.err, "lumivex-cli: no signal named \"Z\\x1B[2J\"\n");
}

// JSON lines keep an unknown carrier unknown (null), so nothing is said
// about a default written.
TEST(CliConvert, JsonLinesWriteAnUnknownCarrierAsNull) {
    // jsonl records the unknown carrier as null with no warning, while flipper writes 38 kHz and
    // warns.
    const CliRun result = convert({"--from", "irctl", "--to", "jsonl"}, "+9000 -4500 +560\n");
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\"carrier_hz\":null"), std::string::npos) << result.out;
    EXPECT_EQ(convert({"--from", "irctl", "--to", "flipper"}, "+9000 -4500 +560\n").err,
              "lumivex-cli: carrier not known, 38 kHz written\n");
}

}  // namespace
}  // namespace lumivex
