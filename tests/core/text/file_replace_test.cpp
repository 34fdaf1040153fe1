// Saving on every system: names outside ASCII, Windows paths written with
// drive letters and backslashes, and replacing a file that is there (which a
// plain rename does not do on Windows).
#include "core/text/file_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/text/text_file.h"
#include "tests/core/text/scratch_folder.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

using FileReplaceTest = ScratchFolderTest;

TEST_F(FileReplaceTest, CreatesOnlyNewFiles) {
    const fs::path path = dir / "new.tmp1";
    // create_new_file returns a FILE pointer that the caller must fclose.
    std::FILE* file = create_new_file(path);
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("a\r\nb", file), 0);
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_EQ(contents(path), "a\r\nb");  // bytes as given: no CR added on any system

    // errno is cleared first, so the EEXIST checked next comes from this call.
    errno = 0;
    EXPECT_EQ(create_new_file(path), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(contents(path), "a\r\nb");
    // A folder that does not exist also gives nullptr.
    EXPECT_EQ(create_new_file(dir / "no-folder" / "x.txt"), nullptr);
}

TEST_F(FileReplaceTest, ReplacesAnExistingTargetInOneStep) {
    std::ofstream(dir / "target.txt", std::ios::binary) << "old";
    std::ofstream(dir / "target.txt.tmp7", std::ios::binary) << "new";
    std::error_code ec;
    // replace_file moves the temporary file over the existing target. The count of one file
    // afterwards shows the temporary name is gone.
    replace_file(dir / "target.txt.tmp7", dir / "target.txt", ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(contents(dir / "target.txt"), "new");
    EXPECT_EQ(file_count(), 1u);

    // A missing source sets ec and leaves the target's contents as they were.
    replace_file(dir / "gone.tmp", dir / "target.txt", ec);
    EXPECT_TRUE(ec);
    EXPECT_EQ(contents(dir / "target.txt"), "new");
}

TEST_F(FileReplaceTest, SavesAndReopensNamesOutsideAscii) {
    // u8path reads the name as UTF-8 on every system.
    const fs::path target = dir / fs::u8path("波形 Ω.txt");
    ASSERT_TRUE(write_file_atomic(target, "save_1\r\n"));
    // The second save replaces the first and leaves no temporary file behind.
    ASSERT_TRUE(write_file_atomic(target, "save_2\r\n"));
    EXPECT_EQ(*read_text_file(target), "save_2\r\n");
    EXPECT_EQ(file_count(), 1u);
    const auto error = read_text_file(dir / fs::u8path("无.txt"));
    ASSERT_FALSE(error);
    // The read error names the file it could not open.
    EXPECT_NE(error.error().find("无.txt"), std::string::npos) << error.error();
}

#if defined(_WIN32)
// A path as a Windows user types it: drive letter and backslashes.
fs::path with_backslashes(const fs::path& path) {
    // absolute adds the drive letter, and each forward slash is turned into a backslash.
    std::wstring text = fs::absolute(path).wstring();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return fs::path(text);
}

TEST_F(FileReplaceTest, WindowsPathsWithDriveLettersAndBackslashes) {
    const fs::path target = with_backslashes(dir / "wave.txt");
    // has_root_name confirms that the path carries a drive letter.
    ASSERT_TRUE(target.has_root_name()) << target.string();
    ASSERT_TRUE(write_file_atomic(target, "old"));
    ASSERT_TRUE(write_file_atomic(target, "new"));
    EXPECT_EQ(contents(dir / "wave.txt"), "new");
    EXPECT_EQ(file_count(), 1u);

    // The dot in the folder name "data.v2" is not an extension, so .txt is added. An existing
    // extension such as .doc is kept.
    EXPECT_EQ(with_default_extension(fs::path(L"C:\\data.v2\\wave"), ".txt"),
              fs::path(L"C:\\data.v2\\wave.txt"));
    EXPECT_EQ(with_default_extension(fs::path(L"C:\\data\\wave.doc"), ".txt"),
              fs::path(L"C:\\data\\wave.doc"));
    // Saving into a missing folder fails.
    EXPECT_FALSE(write_file_atomic(with_backslashes(dir / "missing" / "w.txt"), "x"));
}
#endif

}  // namespace
}  // namespace lumivex
