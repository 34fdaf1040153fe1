/*
 * Checks text file helpers. read_text_file returns UTF-8 text, converting files that are not
 * UTF-8, and gives no value for a missing file. split_lines and join_lines_crlf convert between
 * text and lines. write_file_atomic writes through a temporary file, so a failed write leaves the
 * old target unchanged and no extra file behind. Failures are caused either by
 * WriteHooks::before_chunk or by a ScopedWriteFault, which applies to paths its predicate accepts
 * for as long as it is alive. Each test works in its own scratch folder, where file_count shows
 * whether any temporary file is left over.
 */
#include "storage/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lumivex {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // The folder name joins the run's random seed with the test name, so each test gets its
        // own folder.
        dir = fs::temp_directory_path() /
              ("lumivex-text-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes anything left by an earlier run that used the same seed, before the folder is
        // created empty.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Binary mode reads the bytes exactly, so CR characters are compared too.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t file_count() const {
        // Counts every entry in the folder; a count of 1 means only the target is there and no
        // temporary file remains.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir;
};

TEST_F(TextFileTest, ReadsUtf8AsIsAndGbkConverted) {
    std::ofstream(dir / "u.txt", std::ios::binary) << "P1_test N音量 W0 MAX72\r\n";
    // The same line is stored here in a non-UTF-8 encoding, and it must read back as the UTF-8
    // text of the first file.
    std::ofstream(dir / "g.txt", std::ios::binary) << "P1_test N\xD2\xF4\xC1\xBF W0 MAX72\r\n";
    EXPECT_EQ(*read_text_file(dir / "u.txt"), "P1_test N音量 W0 MAX72\r\n");
    EXPECT_EQ(*read_text_file(dir / "g.txt"), "P1_test N音量 W0 MAX72\r\n");
    EXPECT_FALSE(read_text_file(dir / "missing.txt"));
}

TEST_F(TextFileTest, SplitAndJoinLines) {
    // Both CRLF and LF end a line, so "\n\r\n" gives one empty line. A line ending at the end of
    // the text adds no empty last item.
    EXPECT_EQ(split_lines("a\r\nb\n\r\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(split_lines("a\r\n"), (std::vector<std::string>{"a"}));
    // CRLF follows every line, including the last.
    EXPECT_EQ(join_lines_crlf({"save_1", "end_save"}), "save_1\r\nend_save\r\n");
}

TEST_F(TextFileTest, AtomicWriteReplacesTheTarget) {
    const fs::path target = dir / "wave.txt";
    std::ofstream(target) << "old";
    ASSERT_TRUE(write_file_atomic(target, "new content"));
    EXPECT_EQ(contents(target), "new content");
    // A single file means the temporary file was not left beside the target.
    EXPECT_EQ(file_count(), 1u);
}

TEST_F(TextFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const fs::path target = dir / "wave.txt";
    std::ofstream(target) << "old";
    const std::string big(20000, 'x');
    WriteHooks hooks;
    // The hook receives the bytes written so far and allows the next chunk only while fewer than
    // 8192 are written, so the 20000-byte write stops partway.
    hooks.before_chunk = [](std::size_t written) { return written < 8192; };
    const Status status = write_file_atomic(target, big, hooks);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().find("write failed"), std::string::npos);
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(file_count(), 1u);
}

TEST_F(TextFileTest, MissingFolderOrFileAsParentIsReported) {
    // Both a missing parent folder and a plain file used as the parent folder must make the write
    // fail.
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
    const std::string big(10001, 'x');
    {
        // The predicate accepts only the target, so writes to other.txt are not affected.
        ScopedWriteFault fault([&](const fs::path& p) { return p == target; });
        const Status status = write_file_atomic(target, big);
        ASSERT_FALSE(status);
        // The injected failure reports the system message for ENOSPC (no space left on the
        // device).
        EXPECT_NE(status.error().find(std::strerror(ENOSPC)), std::string::npos) << status.error();
        EXPECT_EQ(fault.failures(), 1);
        // Half of 10001 bytes by integer division is 5000.
        EXPECT_EQ(fault.bytes_before_last_failure(), 5000u);
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(file_count(), 1u);
        // Small and empty contents fail as well; another target does not.
        EXPECT_FALSE(write_file_atomic(target, "ab"));
        EXPECT_FALSE(write_file_atomic(target, ""));
        // Each failed write counts once: the large write plus the small and empty ones make 3.
        EXPECT_EQ(fault.failures(), 3);
        EXPECT_TRUE(write_file_atomic(other, big));
        EXPECT_EQ(fault.failures(), 3);
    }
    // Once the fault is out of scope, the target still holds the old text and the next write
    // succeeds.
    EXPECT_EQ(contents(target), "old");
    ASSERT_TRUE(write_file_atomic(target, big));
    EXPECT_EQ(contents(target), big);
}

TEST_F(TextFileTest, DefaultExtension) {
    // An extension is added only when the name has none; b.doc keeps its own.
    EXPECT_EQ(with_default_extension("a/波形", ".txt"), fs::path("a/波形.txt"));
    EXPECT_EQ(with_default_extension("a/b.doc", ".txt"), fs::path("a/b.doc"));
}

}  // namespace
}  // namespace lumivex
