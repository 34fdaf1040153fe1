/*
 * Tests the wave text file. Saving writes each ready channel as a save_N tag line and a line of
 * level items, with CRLF line ends, closed by end_save. Reading that text yields blocks, a memo
 * line and a count of rejected tags. Reading takes no store; a ChannelStore changes only through
 * the separate apply_waveform_file call. The level-line parser save_find, used for each block's
 * line, is tested on its own: which values it takes, which items it refuses, and its cap of 301
 * levels. Failures report a kind, a block and an item, described in English and in Chinese.
 */
#include "core/formats/waveform_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/capture/level_line.h"
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

// Builds file text with the CRLF line ends that saving writes.
std::string crlf(const std::vector<std::string>& lines) {
    return join_lines_crlf(lines);
}

class ScratchDir : public testing::Test {
  protected:
    // Each test gets its own folder under the temp directory, named after the run's random seed
    // and the test's name. Anything left there from an earlier run is removed first.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lumivex_wave_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reads the file as bytes, so CRLF line ends are compared exactly as written.
    static std::string slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

using WaveFile = ScratchDir;

TEST_F(WaveFile, SaveThenOpenRestoresTextDurationsAndPairCount) {
    ChannelStore saved;
    test::load_channel(saved, 1, {9000.2, 4499.8, 560.4, 1690.1});
    test::load_channel(saved, 3, {2400, 600, 1200, 600});
    test::load_channel(saved, 2, {1, 2});
    saved.channel(2).channel_ready = 0;  // not ready: not written
    const fs::path path = dir / "wave.txt";
    // Blocks come out in channel order, 1 before 3, whatever order they were loaded in. Each item
    // ends with a blank and decimals are written as given.
    ASSERT_TRUE(save_waveform_file(path, saved));
    EXPECT_EQ(slurp(path),
              "save_1\r\n1H_9000.2 2L_4499.8 3H_560.4 4L_1690.1 \r\nsave_3\r\n"
              "1H_2400 2L_600 3H_1200 4L_600 \r\nend_save\r\n");

    const WaveFileRead read = read_waveform_file(path);
    ASSERT_TRUE(read.ok());
    // The memo is the line following the last tag read, here the save_3 line.
    EXPECT_EQ(read.value().memo_line, "1H_2400 2L_600 3H_1200 4L_600 ");
    ChannelStore opened;
    // Channels 2 and 4 start ready, so the test can see that applying clears channels the file
    // does not hold.
    opened.channel(2).channel_ready = 1;
    opened.channel(4).channel_ready = 1;
    apply_waveform_file(opened, read.value());
    for (int ch : {1, 3}) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(opened.channel(ch).channel_ready, 1);
        EXPECT_EQ(opened.channel(ch).channel_text, saved.channel(ch).channel_text);
        // Four levels give a pair count of 3.
        EXPECT_EQ(opened.channel(ch).pair_count, 3);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(opened.channel(ch).wave_levels[i], saved.channel(ch).wave_levels[i]);
    }
    EXPECT_EQ(opened.channel(2).channel_ready, 0);
    EXPECT_EQ(opened.channel(4).channel_ready, 0);
}

TEST_F(WaveFile, NoReadyChannelWritesEndSaveAloneWhichOpeningRefuses) {
    const fs::path path = dir / "empty.txt";
    // An empty store has no ready channel, so the file holds only the end tag, and reading it
    // fails at its first tag.
    ASSERT_TRUE(save_waveform_file(path, ChannelStore{}));
    EXPECT_EQ(slurp(path), "end_save\r\n");
    const WaveFileRead read = read_waveform_file(path);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure().kind, WaveFileError::Kind::FirstTagRejected);
    EXPECT_EQ(describe(read.failure(), Language::English), "Wave data is error!");
    EXPECT_EQ(describe(read.failure(), Language::Chinese), "波形数据格式不正常");
}

TEST_F(WaveFile, AFailedSaveKeepsTheOldFileAndReportsIt) {
    const fs::path path = dir / "wave.txt";
    ChannelStore store;
    test::load_channel(store, 1, {9000, 4500});
    ASSERT_TRUE(save_waveform_file(path, store));
    const std::string before = slurp(path);
    test::load_channel(store, 1, {1, 2, 3, 4});
    WriteHooks failing;
    // Refusing the first chunk makes the write fail before the file is replaced.
    failing.before_chunk = [](std::size_t) { return false; };
    const Status status = save_waveform_file(path, store, failing);
    EXPECT_FALSE(status);
    EXPECT_NE(status.error().find("wave.txt"), std::string::npos);
    // The old contents survive and the folder still holds a single entry, so no partial file is
    // left beside it.
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_EQ(save_failure_text(path.string(), status.failure(), Language::English)
                  .rfind("Cannot save the wave file: ", 0),
              0u);
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(save_waveform_file(dir / "no_such_folder" / "w.txt", store));
}

TEST_F(WaveFile, AFileThatCannotBeReadIsRefused) {
    const WaveFileRead read = read_waveform_file(dir / "missing.txt");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure().kind, WaveFileError::Kind::CannotRead);
    // The English message starts with a fixed prefix, followed by the system's reason.
    EXPECT_EQ(describe(read.failure(), Language::English).rfind("Cannot open the wave file: ", 0),
              0u);
    // In the Chinese interface the reason is Chinese too.
    EXPECT_EQ(
        describe(read.failure(), Language::Chinese),
        "无法打开波形文件: 无法打开 " + (dir / "missing.txt").string() + ": 没有那个文件或目录");
}

TEST(WaveFileBlocks, OrderRepeatsAndTheFourBlockLimit) {
    // Any order; a repeated tag: the later block wins; a fifth block is never read.
    const WaveFileRead read = read_waveform_text(crlf({
        "save_3",
        "1H_3 2L_3 ",  //
        "save_1",
        "1H_1 2L_1 ",  //
        "save_3",
        "1H_33 2L_33 3H_33 4L_33 ",  //
        "save_2",
        "1H_2 2L_2 ",  //
        "save_4",
        "1H_4 2L_4 ",  //
        "end_save",
    }));
    // Five blocks are written, but at most four are read. The last one read, save_2, gives the
    // memo.
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().rejected_tags, 0);
    EXPECT_EQ(read.value().memo_line, "1H_2 2L_2 ");
    ChannelStore store;
    apply_waveform_file(store, read.value());
    // The second save_3 block replaced the first; its four levels give a pair count of 3.
    EXPECT_EQ(store.channel(3).channel_text, "1H_33 2L_33 3H_33 4L_33 ");
    EXPECT_EQ(store.channel(3).pair_count, 3);
    EXPECT_EQ(store.channel(1).wave_levels[0], 1);
    EXPECT_EQ(store.channel(2).channel_ready, 1);
    // save_4 was the fifth block, so channel 4 stays not ready.
    EXPECT_EQ(store.channel(4).channel_ready, 0);
}

TEST(WaveFileBlocks, AFileEndingAfterItsFirstBlockLoadsItAndFlagsTheEmptyTags) {
    // The file has no end tag. After the one block, the remaining three of the four tag reads find
    // nothing; each is counted as rejected, and the memo is left empty.
    const WaveFileRead read = read_waveform_text("save_2\r\n1H_9000 2L_4500 \r\n");
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.value().blocks.size(), 1u);
    EXPECT_EQ(read.value().blocks[0].channel, 2);
    EXPECT_EQ(read.value().rejected_tags, 3);
    EXPECT_EQ(read.value().memo_line, "");
    // With rejected tags the notice is the general data error, even though the block loaded.
    EXPECT_EQ(open_notice(read.value(), Language::English), "Wave data is error!");
}

TEST(WaveFileBlocks, TagsMustMatchExactly) {
    // Tags are case-sensitive, carry no blanks, and cover channels 1 to 4 only; end_save is not a
    // channel tag. A bad first tag fails the whole read.
    for (const char* tag : {"Save_1", " save_1", "save_1 ", "save_5", "save_0", "", "end_save"}) {
        EXPECT_EQ(tag_channel(tag), 0) << '"' << tag << '"';
        const WaveFileRead first = read_waveform_text(crlf({tag, "1H_1 2L_1 ", "end_save"}));
        ASSERT_FALSE(first.ok());
        EXPECT_EQ(first.failure().kind, WaveFileError::Kind::FirstTagRejected);
    }
    // At a later block the good blocks still load.
    const WaveFileRead later =
        read_waveform_text(crlf({"save_1", "1H_1 2L_1 ", "SAVE_2", "1H_2 2L_2 ", "end_save"}));
    // SAVE_2 is counted as rejected and its block dropped. Its line is still the last line read,
    // so it becomes the memo.
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later.value().blocks.size(), 1u);
    EXPECT_EQ(later.value().rejected_tags, 1);
    EXPECT_EQ(later.value().memo_line, "1H_2 2L_2 ");
}

TEST(WaveFileBlocks, ADurationThatIsNoNumberNamesBlockAndItem) {
    const WaveFileRead read = read_waveform_text(crlf(
        {"save_1", "1H_9000 2L_4500 ", "save_3", "1H_9000 2L_4500 3H_56x 4L_560 ", "end_save"}));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure().kind, WaveFileError::Kind::BadDuration);
    // Blocks and items count from 1: the fault is the third item of the second block.
    EXPECT_EQ(read.failure().block, 2);
    EXPECT_EQ(read.failure().item, 3);
    EXPECT_EQ(describe(read.failure(), Language::English),
              "Wave data is error! Block 2 (save_3), item 3: \"3H_56x\" is not a number");
    EXPECT_EQ(describe(read.failure(), Language::Chinese),
              "波形数据格式不正常: 第 2 块(save_3)第 3 项 \"3H_56x\" 不是数字");
}

TEST(WaveFileBlocks, ALoneCrInsideALineIsABlank) {
    // A file with LF line ends where an editor left a CR inside a line: the
    // CR parts two items as a blank does, the line keeps a blank in its place
    // (and so saves again without it), and a message shows it as a blank.
    const WaveFileRead read =
        read_waveform_text("save_1\n1H_9000 2L_4500\r3H_560 4L_1690 \nend_save\n");
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.value().blocks.size(), 1u);
    // The CR parted 4500 from 3H_560 just as a blank would.
    EXPECT_EQ(read.value().blocks[0].line.levels, (std::vector<double>{9000, 4500, 560, 1690}));
    EXPECT_EQ(read.value().blocks[0].line.text, "1H_9000 2L_4500 3H_560 4L_1690 ");
    EXPECT_EQ(read.value().memo_line, "1H_9000 2L_4500 3H_560 4L_1690 ");

    const WaveFileRead joined =
        read_waveform_text("save_1\n1H_9000 2L_4500 3H_560 4L_1690\rend_save\n");
    // Here the CR ends the last item in an LF file, so end_save joins that line. The fourth item,
    // shown with a blank in place of the CR, is not a number.
    ASSERT_FALSE(joined.ok());
    EXPECT_EQ(joined.failure().item, 4);
    EXPECT_EQ(describe(joined.failure(), Language::English),
              "Wave data is error! Block 1 (save_1), item 4: \"4L_1690 end_save\" is not a number");
}

TEST(WaveFileBlocks, TheMemoShowsTheStartOfALineFarLongerThanAnyWritten) {
    const std::string written = "1H_9000 2L_4500 3H_560 4L_1690 ";
    // A line no longer than kMemoLineShown bytes is shown whole.
    EXPECT_EQ(memo_shown(written), written);
    const std::string at_limit(kMemoLineShown, 'x');
    EXPECT_EQ(memo_shown(at_limit), at_limit);
    // Cut before a UTF-8 sequence, never inside one.
    std::string longer(kMemoLineShown - 1, 'x');
    longer += "\xE4\xB8\xAD and more";
    // The multi-byte sequence would start at byte kMemoLineShown - 1 and end past the limit. The
    // cut therefore falls before it, and a blank and a three-byte UTF-8 sequence are added in its
    // place.
    EXPECT_EQ(memo_shown(longer), std::string(kMemoLineShown - 1, 'x') + " \xE2\x80\xA6");
}

TEST(WaveLevelLine, ValuesFollowTheFirstUnderscoreOfTheirItem) {
    struct Case {
        const char* what;
        const char* line;
        std::vector<double> levels;
        int pair_count;
    };
    // In each case pair_count is half the number of levels, rounded down, plus one: four levels
    // give 3, none gives 1. In these cases the levels stop at the last complete high and low pair.
    // A value is whatever follows the first underscore of its item, and tabs or a CR part items as
    // blanks do.
    const Case cases[] = {
        {"as written",
         "1H_9000.2 2L_4499.8 3H_560.4 4L_1690.1 ",
         {9000.2, 4499.8, 560.4, 1690.1},
         3},
        {"last item without closing blank keeps its value", "1H_9000 2L_560", {9000, 560}, 2},
        {"text before the first item", "xx1H_9000 2L_4500 ", {9000, 4500}, 2},
        {"a last high level without its low level", "1H_9000 2L_4500 3H_560 ", {9000, 4500}, 2},
        {"an empty line holds no pair", "", {}, 1},
        {"one level only", "1H_9000 ", {}, 1},
        {"a tab after the last value", "1H_9000 2L_560\t", {9000, 560}, 2},
        {"a lone CR after the last value", "1H_9000 2L_560 \r", {9000, 560}, 2},
        {"tabs between items", "1H_9000\t2L_4500\t3H_560\t4L_1690\t", {9000, 4500, 560, 1690}, 3},
        {"a label inside a longer number is its first occurrence",
         "1H_9000 12L_4500 ",
         {9000, 4500},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LevelLineResult read = save_find(c.line);
        ASSERT_TRUE(read) << read.failure().text;
        EXPECT_EQ(read->levels, c.levels);
        EXPECT_EQ(read->pair_count, c.pair_count);
        // The text is kept exactly as given, tabs and CR included.
        EXPECT_EQ(read->text, c.line);
        EXPECT_FALSE(read->cut);
    }
}

TEST(WaveLevelLine, ValuesThatAreNoNumbers) {
    // The item number counts from 1 and names the first item whose value is not a number.
    const std::pair<const char*, int> cases[] = {
        {"1H_ 2L_4500 ", 1},      // empty value
        {"1H9000 2L_4500 ", 1},   // no "_"
        {"1H_9000 2L_45a0 ", 2},  // letters
        {"1H_9000 2L_4500 3H_560 4L_ ", 4},
    };
    for (const auto& [line, item] : cases) {
        const LevelLineResult read = save_find(line);
        ASSERT_FALSE(read) << line;
        EXPECT_EQ(read.failure().item, item) << line;
    }
}

TEST(WaveLevelLine, MoreThan301LevelsKeepsTheFirst301) {
    std::vector<double> levels;
    for (int i = 0; i < 400; ++i)
        levels.push_back(100 + i);
    // The levels run from 100 to 499, so index i holds 100 + i.
    const std::string line = level_line(levels);
    const LevelLineRead read = save_find(line).value();
    // The cut keeps levels 100 to 400, the 301st being at index 300. 301 levels give a pair count
    // of 150 + 1 = 151.
    EXPECT_TRUE(read.cut);
    ASSERT_EQ(read.levels.size(), 301u);
    EXPECT_EQ(read.levels[300], 400);
    EXPECT_EQ(read.pair_count, 151);
    // The kept text equals the line that the first 301 levels alone would give.
    EXPECT_EQ(read.text, level_line(std::span<const double>(levels).first(301)));

    const WaveFileRead file = read_waveform_text(crlf({"save_2", line, "end_save"}));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(open_notice(file.value(), Language::English),
              "Channel 2: only the first 301 levels were kept, the rest was cut.");
    ChannelStore store;
    apply_waveform_file(store, file.value());
    EXPECT_EQ(store.channel(2).pair_count, 151);
    // wave_levels[299] holds the 300th level, 100 + 299.
    EXPECT_EQ(store.channel(2).wave_levels[299], 399);

    // Exactly 300 levels: nothing cut.
    levels.resize(300);
    // 300 levels fit under the cap and, like 301, give a pair count of 151.
    const LevelLineRead whole = save_find(level_line(levels)).value();
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.pair_count, 151);
}

}  // namespace
}  // namespace lumivex
