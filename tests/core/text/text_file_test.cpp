/*
 * Tests reading and writing whole text files. read_text_file turns UTF-8, GBK and UTF-16 with
 * byte-order marks into UTF-8, and read_file_bytes refuses anything over a size limit. split_lines
 * and LineReader cut text into lines. write_file_atomic replaces a target through a temporary
 * file, leaving the old content when it fails; WriteHooks and ScopedWriteFault inject those
 * failures. Each test gets a fresh folder named from the random seed and the test name, and
 * file_count checks that no temporary file is left behind.
 */
#include "core/text/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/endless_stream.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumivex {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lumivex-text-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t file_count() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir;
};

// The second file holds the same words in GBK; both must read back as the same UTF-8, and a
// missing file gives an error rather than empty text.
TEST_F(TextFileTest, ReadsUtf8AsIsAndGbkConverted) {
    std::ofstream(dir / "u.txt", std::ios::binary) << "P1_test N音量 W0 MAX72\r\n";
    std::ofstream(dir / "g.txt", std::ios::binary) << "P1_test N\xD2\xF4\xC1\xBF W0 MAX72\r\n";
    EXPECT_EQ(*read_text_file(dir / "u.txt"), "P1_test N音量 W0 MAX72\r\n");
    EXPECT_EQ(*read_text_file(dir / "g.txt"), "P1_test N音量 W0 MAX72\r\n");
    EXPECT_FALSE(read_text_file(dir / "missing.txt"));
}

// Notepad's byte-order marks: UTF-8 dropped, UTF-16 (its "Unicode" and
// "Unicode big endian") converted; GBK and plain UTF-8 as before.
TEST_F(TextFileTest, ByteOrderMarksAreDroppedAndUtf16IsConverted) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Each row pairs raw bytes with the UTF-8 text expected; the explicit lengths keep the
    // embedded zero bytes, which would otherwise end the literal.
    const Case cases[] = {
        {"\xEF\xBB\xBFLANGUAGE=0\r\n", "LANGUAGE=0\r\n"},
        {"\xEF\xBB\xBF\xD2\xF4", "音"},  // a mark before GBK bytes
        {std::string("\xFF\xFEL\0=\0"
                     "0\0\r\0\n\0",
                     12),
         "L=0\r\n"},
        {std::string("\xFE\xFF\0L\0=\0"
                     "1",
                     8),
         "L=1"},
        {std::string("\xFF\xFE\xF3\x97\xCF\x91", 6), "音量"},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},  // surrogate pair
        {std::string("\xFF\xFE\x00\xD8"
                     "A",
                     5),
         "\xEF\xBF\xBD\xEF\xBF\xBD"},  // lone half, odd byte
        {"\xEF\xBB", "锘"},            // a cut mark is no mark: GBK
    };
    for (const Case& c : cases) {
        // The same file is rewritten for every row; ofstream truncates it first.
        std::ofstream(dir / "f.txt", std::ios::binary) << c.bytes;
        auto text = read_text_file(dir / "f.txt");
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(*text, c.text) << testing::PrintToString(c.bytes);
    }
}

TEST_F(TextFileTest, SplitAndJoinLines) {
    // A final line break adds no empty line, but an empty line between two breaks is kept.
    EXPECT_EQ(split_lines("a\r\nb\n\r\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(split_lines("a\r\n"), (std::vector<std::string>{"a"}));
    // Without any LF the CRs end the lines; with LFs a lone CR is a blank in its line.
    EXPECT_EQ(split_lines("a\rb\r\rc\r"), (std::vector<std::string>{"a", "b", "", "c"}));
    // LFs are present, so each lone CR becomes a space: "c", CR, CRLF ends at the CRLF and leaves
    // "c ".
    EXPECT_EQ(split_lines("a\rb\nc\r\r\n\rd"), (std::vector<std::string>{"a b", "c ", " d"}));
    // Joining ends every line, the last one included, with CRLF.
    EXPECT_EQ(join_lines_crlf({"save_1", "end_save"}), "save_1\r\nend_save\r\n");
}

TEST_F(TextFileTest, AtomicWriteReplacesTheTarget) {
    const fs::path target = dir / "wave.txt";
    std::ofstream(target) << "old";
    ASSERT_TRUE(write_file_atomic(target, "new content"));
    EXPECT_EQ(contents(target), "new content");
    // A single file in the folder shows that no temporary file was left.
    EXPECT_EQ(file_count(), 1u);
}

TEST_F(TextFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const fs::path target = dir / "wave.txt";
    std::ofstream(target) << "old";
    const std::string big(20000, 'x');
    WriteHooks hooks;
    // The hook gets the bytes written so far before each chunk and stops the write once 8192 are
    // out, so the 20000-byte text fails part way.
    hooks.before_chunk = [](std::size_t written) { return written < 8192; };
    const Status status = write_file_atomic(target, big, hooks);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().find("write failed"), std::string::npos);
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(file_count(), 1u);
}

TEST_F(TextFileTest, MissingFolderOrFileAsParentIsReported) {
    // A missing parent folder and a parent that is a plain file must both fail.
    EXPECT_FALSE(write_file_atomic(dir / "gone" / "wave.txt", "x"));
    std::ofstream(dir / "plain") << "x";
    EXPECT_FALSE(write_file_atomic(dir / "plain" / "wave.txt", "x"));
}

// The injected fault sits behind the writer: half of the bytes reach the
// temporary file, then the write fails; only the targets it applies to fail,
// and once it is gone writes succeed again.
TEST_F(TextFileTest, AnInjectedFaultFailsHalfWayOnlyWhereItApplies) {
    const fs::path target = dir / "wave.txt";
    const fs::path other = dir / "other.txt";
    std::ofstream(target) << "old";
    // 10001 bytes puts the half point at 5000 by integer division.
    const std::string big(10001, 'x');
    {
        ScopedWriteFault fault([&](const fs::path& p) { return p == target; });
        const Status status = write_file_atomic(target, big);
        ASSERT_FALSE(status);
        // The fault reports the system's no-space message, as a full disk would.
        EXPECT_NE(status.error().find(std::strerror(ENOSPC)), std::string::npos) << status.error();
        EXPECT_EQ(fault.failures(), 1);
        EXPECT_EQ(fault.bytes_before_last_failure(), 5000u);
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(file_count(), 1u);
        // Small and empty contents fail as well; another target does not.
        EXPECT_FALSE(write_file_atomic(target, "ab"));
        EXPECT_FALSE(write_file_atomic(target, ""));
        // Three failures: the big write, "ab", and the empty write; the write to another target
        // adds none.
        EXPECT_EQ(fault.failures(), 3);
        EXPECT_TRUE(write_file_atomic(other, big));
        EXPECT_EQ(fault.failures(), 3);
    }
    // Once the scope ends the fault is gone, and the target still holds its old text.
    EXPECT_EQ(contents(target), "old");
    ASSERT_TRUE(write_file_atomic(target, big));
    EXPECT_EQ(contents(target), big);
}

TEST_F(TextFileTest, WholeFileReadsRefuseFoldersAndWhatIsTooLarge) {
    auto folder = read_text_file(dir);
    ASSERT_FALSE(folder);
    // A folder fails at open with the system's is-a-directory message.
    EXPECT_EQ(folder.error(), "cannot open " + dir.string() + ": " + std::strerror(EISDIR));

    std::ofstream(dir / "nine.txt", std::ios::binary) << "123456789";
    // A limit equal to the file's size still reads; one byte less gives TooLarge.
    EXPECT_EQ(*read_file_bytes(dir / "nine.txt", 9), "123456789");
    auto large = read_file_bytes(dir / "nine.txt", 8);
    ASSERT_FALSE(large);
    EXPECT_EQ(large.failure().code, FileReadError::Code::TooLarge);
    EXPECT_NE(describe(large.failure()).find("larger than 8 bytes"), std::string::npos);

    auto missing = read_file_bytes(dir / "missing.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(describe(missing.failure()),
              "cannot open " + (dir / "missing.txt").string() + ": " + std::strerror(ENOENT));

    // A device without end is read up to the limit, never whole.
    if (!fs::exists("/dev/zero"))
        GTEST_SKIP() << "no /dev/zero";
    // /dev/zero never ends, so only the limit stops the read.
    auto endless = read_file_bytes("/dev/zero", 100000);
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.failure().code, FileReadError::Code::TooLarge);
    auto default_limit = read_text_file("/dev/zero");
    ASSERT_FALSE(default_limit);
    // Without a given limit, read_text_file uses 8388608 bytes, that is 8 MiB.
    EXPECT_NE(default_limit.error().find("larger than 8388608 bytes"), std::string::npos);
}

using test::EndlessZeros;

TEST_F(TextFileTest, TheLineReaderEndsLinesAtLfCrLfOrCrAndStopsAtItsLimit) {
    // A UTF-8 mark is skipped, and CR, CRLF and LF each end a line; the last line needs no break.
    std::istringstream in(
        "\xEF\xBB\xBF"
        "a\rb\r\nc\n\nlast");
    LineReader reader(in);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line) == LineReader::Next::Line)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "last"}));
    // line_number counts the lines handed out, five here.
    EXPECT_EQ(reader.line_number(), 5);

    std::istringstream long_second("1234\n12345\n");
    LineReader limited(long_second, 4);
    EXPECT_EQ(limited.next(line), LineReader::Next::Line);
    EXPECT_EQ(limited.next(line), LineReader::Next::TooLong);
    EXPECT_EQ(limited.line_number(), 2);

    EndlessZeros zeros;
    std::istream endless(&zeros);
    LineReader bounded(endless, 1000);
    // An endless stream of zeros without any break still returns, holding at most the limit.
    EXPECT_EQ(bounded.next(line), LineReader::Next::TooLong);
    EXPECT_LE(line.size(), 1000u);
}

#if !defined(_WIN32)
// Saving through links, keeping modes, and never replacing what is not a
// regular file.
TEST_F(TextFileTest, SavingWritesThroughALinkAndKeepsTheTargetsMode) {
    const fs::path real = dir / "real.txt";
    const fs::path link = dir / "link.txt";
    std::ofstream(real) << "old";
    ::chmod(real.c_str(), 0640);
    fs::create_symlink("real.txt", link);
    // The link is relative, so the writer must resolve it from the link's own folder; afterwards
    // the target keeps its 0640 mode, and two entries, file and link, mean no temporary file is
    // left.
    ASSERT_TRUE(write_file_atomic(link, "new")) << "through a relative link";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(real), "new");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(file_count(), 2u);

    // A dangling link: the file it names is created.
    fs::remove(real);
    // With its target removed the link dangles, and saving creates the file it names.
    ASSERT_TRUE(write_file_atomic(link, "again"));
    EXPECT_EQ(contents(real), "again");
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(TextFileTest, AReadOnlyFileIsRefusedForUsersAndKeepsItsModeForRoot) {
    const fs::path target = dir / "locked.txt";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0444);
    const Status status = write_file_atomic(target, "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Mode 0444 must survive whatever the result.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    // Root passes permission checks, so the same call succeeds there; other users get EACCES and
    // keep the old text.
    if (::geteuid() == 0) {
        // Root may write it: saved, still read-only.
        EXPECT_TRUE(status) << status.error();
        EXPECT_EQ(contents(target), "new");
    } else {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error(), "cannot save " + target.string() + ": " + std::strerror(EACCES));
        EXPECT_EQ(contents(target), "old");
    }
    EXPECT_EQ(file_count(), 1u);
}

TEST_F(TextFileTest, WhatIsNotARegularFileIsNeverReplaced) {
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    const fs::path link_to_fifo = dir / "to_pipe";
    fs::create_symlink(fifo, link_to_fifo);
    // A pipe, a folder and a link to a pipe must each be refused, and all three stay as they were,
    // with nothing added.
    for (const fs::path& target : {fifo, folder, link_to_fifo}) {
        const Status status = write_file_atomic(target, "x");
        EXPECT_FALSE(status) << target;
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(link_to_fifo));
    EXPECT_EQ(file_count(), 3u);
}
#endif

TEST_F(TextFileTest, DefaultExtension) {
    // An extension is added only when the name has none, and a non-ASCII name works.
    EXPECT_EQ(with_default_extension("a/波形", ".txt"), fs::path("a/波形.txt"));
    EXPECT_EQ(with_default_extension("a/b.doc", ".txt"), fs::path("a/b.doc"));
}

}  // namespace
}  // namespace lumivex
