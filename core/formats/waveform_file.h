// The waveform file: up to four blocks of a tag line ("save_1" .. "save_4")
// and that channel's level line, then the line "end_save"; lines end CR LF.
//
//   save_1
//   1H_9000.2 2L_4499.8 3H_560.4 4L_1690.1
//   save_3
//   1H_2400 2L_600 3H_1200 4L_600
//   end_save
//
// Reading is done in full before anything is stored, so a file that cannot be
// used leaves the store exactly as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/text/result.h"
#include "core/text/text_file.h"
#include "core/text/words.h"

namespace lumivex {

inline constexpr std::string_view kWaveEndTag = "end_save";
inline constexpr int kWaveFileBlocks = 4;

// "save_1" .. "save_4".
std::string channel_tag(int channel);
// The channel a tag line names exactly (case and blanks count), or 0.
int tag_channel(std::string_view tag);

// --- writing
// The file's lines: the blocks of the ready channels in channel order, then
// "end_save".
std::vector<std::string> waveform_file_lines(const ChannelStore& store);
// Written through a temporary file renamed over the target.
Status save_waveform_file(const std::filesystem::path& path, const ChannelStore& store,
                          const WriteHooks& hooks = {});

// --- reading
// A level line turned into durations (save_find). Values follow the first "_"
// of their item; the last item's closing blank may be missing. Only complete
// pairs count; a line of more than 301 levels keeps its first 301.
struct LevelLineRead {
    std::string text;            // the line as stored: cut after level 301 if longer
    std::vector<double> levels;  // entries from 0 on
    int pair_count = 1;          // complete pairs + 1
    bool cut = false;            // levels after the 301st were dropped
};
// The first item of a level line whose value is no number (its words are
// those of WaveFileError's BadDuration).
struct LevelLineError {
    int item = 0;      // its level number
    std::string text;  // the item's text
};
using LevelLineResult = Result<LevelLineRead, LevelLineError>;
LevelLineResult save_find(std::string_view line);

// One block (save_data): the channel its tag names (0: tag rejected) and, for
// an accepted tag, its level line read.
struct BlockRead {
    int channel = 0;
    LevelLineResult line = LevelLineRead{};
};
BlockRead save_data(std::string_view tag, std::string_view line);

struct WaveBlock {
    int channel;
    LevelLineRead line;
};

struct WaveFileContent {
    std::vector<WaveBlock> blocks;  // accepted blocks in file order
    int rejected_tags = 0;          // rejected tags after the first block
    std::string memo_line;          // the last level line read
};

struct WaveFileError {
    enum class Kind { CannotRead, FirstTagRejected, BadDuration };
    Kind kind;
    int block = 0;       // 1..4
    std::string tag;     // the block's tag line
    int item = 0;        // level number of the bad value
    std::string text;    // the bad item
    FileReadError file;  // CannotRead: why
};

using WaveFileRead = Result<WaveFileContent, WaveFileError>;

WaveFileRead read_waveform_text(std::string_view text);
WaveFileRead read_waveform_file(const std::filesystem::path& path,
                                FileKinds kinds = FileKinds::Any);

// Stores a read file: every channel not ready, then each block into its
// channel (text, durations, pair count, ready), later blocks winning.
void apply_waveform_file(ChannelStore& store, const WaveFileContent& content);

// --- messages for the channel label
std::string describe(const WaveFileError& error, Language language);
// What a successful open has to say (rejected tags, cut lines), or "".
std::string open_notice(const WaveFileContent& content, Language language);

// What the memo shows of a level line read from a file: the line itself, or,
// beyond kMemoLineShown bytes (a line of 301 levels is some 7 KB at most),
// its start and " …". A text box lays a line out whole: a line of megabytes
// took seconds and hundreds of megabytes to show.
inline constexpr std::size_t kMemoLineShown = 64 * 1024;
std::string memo_shown(std::string_view line);
// A save that failed: the system's reason in the interface language.
std::string save_failure_text(const std::string& path, const Error& failure, Language language);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_wave_file_wordings(std::vector<Wording>& into);

}  // namespace lumivex
