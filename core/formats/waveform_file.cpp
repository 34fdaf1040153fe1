/*
 * Turns the channel store into the text of a waveform file and back. Writing takes each ready
 * channel as a tag line and its level line, adds the end tag, and hands the CRLF-joined lines to
 * an atomic write. Reading splits the text into lines and takes up to four tag/level pairs.
 * tag_channel maps each tag to a channel and save_find turns each level line into durations. The
 * result is collected in a WaveFileContent, or the read stops at the first error, and only
 * apply_waveform_file then touches the store. The remaining functions turn errors, notices and
 * save failures into interface text in either language.
 */
#include "core/formats/waveform_file.h"

#include <algorithm>
#include <array>

#include "core/capture/level_line.h"
#include "core/text/level_labels.h"
#include "core/text/text.h"
#include "core/words/captions.h"

namespace lumivex {

namespace {

// Messages of the waveform file; "%1", "%2", ... are filled in (fill_in).
constexpr Wording kSaveFailed{"wave_file.save_failed",
                              "无法保存波形文件: ", "Cannot save the wave file: "};
// %1 is the path and %2 the system's reason; save_failure_text uses it only for text that is not
// English and a failure with a system error code.
constexpr Wording kCannotSavePath{"wave_file.cannot_save_path", "无法保存 %1: %2",
                                  "cannot save %1: %2"};
constexpr Wording kCannotOpen{"wave_file.cannot_open", "无法打开波形文件: %1",
                              "Cannot open the wave file: %1"};
// %1 is the wave data message (kWaveDataError).
constexpr Wording kBadDuration{"wave_file.bad_duration", "%1: 第 %2 块(%3)第 %4 项 \"%5\" 不是数字",
                               "%1 Block %2 (%3), item %4: \"%5\" is not a number"};
// %1 is the channel number; open_notice adds one of these for each block whose line was cut.
constexpr Wording kChannelCut{"wave_file.channel_cut", "通道%1: 只保留前 301 个电平, 其余已截去.",
                              "Channel %1: only the first 301 levels were kept, the rest was cut."};

}  // namespace

namespace {

// channel_tag appends the channel number to this prefix, and tag_channel matches tags by building
// the same strings.
constexpr std::string_view kTagPrefix = "save_";

// Text from `from` up to (not including) `to`; empty when `to` lies before.
std::string_view slice(std::string_view line, std::size_t from, std::size_t to) {
    // Guards both a reversed range and a start past the text; an end past the text is clamped
    // below, so slice(line, 5, npos) takes the rest of the line.
    if (to <= from || from >= line.size())
        return {};
    return line.substr(from, std::min(to, line.size()) - from);
}

// Blanks around a value: spaces, tabs and a CR that an editor left behind.
std::string_view trim_blanks(std::string_view text) {
    return trim(text, " \t\r");
}

// The value of an item is what follows its first "_".
bool item_value(std::string_view item, double& value) {
    // An item with no underscore is parsed whole, so "12.5" and "3H_12.5" both give 12.5.
    const std::size_t underscore = item.find('_');
    const std::string_view text =
        underscore == std::string_view::npos ? item : item.substr(underscore + 1);
    return parse_number(trim_blanks(text), value);
}

}  // namespace

std::string channel_tag(int channel) {
    return std::string(kTagPrefix) + std::to_string(channel);
}

// Compares against each generated tag rather than parsing digits, so "save_01", " save_1" or a
// number past kChannelCount all yield 0.
int tag_channel(std::string_view tag) {
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        if (tag == channel_tag(ch))
            return ch;
    }
    return 0;
}

// Only channels whose channel_ready is exactly 1 are written, and their stored channel_text goes
// out unchanged, not rebuilt from the levels.
std::vector<std::string> waveform_file_lines(const ChannelStore& store) {
    std::vector<std::string> lines;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const Channel& channel = store.channel(ch);
        if (channel.channel_ready != 1)
            continue;
        lines.push_back(channel_tag(ch));
        lines.push_back(channel.channel_text);
    }
    // The end tag is written even when no channel is ready, so an empty store saves as the end tag
    // alone.
    lines.emplace_back(kWaveEndTag);
    return lines;
}

Status save_waveform_file(const std::filesystem::path& path, const ChannelStore& store,
                          const WriteHooks& hooks) {
    return write_file_atomic(path, join_lines_crlf(waveform_file_lines(store)), hooks);
}

LevelLineResult save_find(std::string_view line) {
    LevelLineRead read;
    read.text = std::string(line);
    LevelLineError bad;
    // Parses one item and appends its value; on failure it records the level number and the raw
    // item text in bad, which the caller returns as the LevelLineError.
    auto store_item = [&read, &bad](std::string_view item, int level) {
        double value = 0;
        if (!item_value(item, value)) {
            bad = {level, std::string(item)};
            return false;
        }
        read.levels.push_back(value);
        return true;
    };

    // labels.find(n) gives where the label of level n starts, or npos; items are cut between
    // consecutive label positions.
    const LevelLabelIndex labels(line);
    std::size_t start = 0;  // start of the current odd item
    int pairs = 0;
    // For "1H_9000.2 2L_4499.8 3H_560.4 4L_1690.1" the first pass cuts "1H_9000.2" before label 2
    // and "2L_4499.8" before label 3, and moves start to label 3. The second pass cuts "3H_560.4",
    // finds no label 5 and takes the trimmed rest "4L_1690.1". pairs ends at 2, giving four levels
    // and a pair_count of 3.
    for (;;) {
        const int odd = 2 * pairs + 1;
        const std::size_t p = labels.find(odd + 1);
        if (p == std::string_view::npos)
            break;  // nothing more, or a last high level without its low level
        // The odd item ends before the blank that precedes the next label.
        if (!store_item(slice(line, start, p == 0 ? 0 : p - 1), odd))
            return bad;
        // kMaxLevels is odd, so the cap is met right after a high level is stored, while its low
        // level is still ahead; the levels then hold 301 entries and pairs counts the 150 pairs
        // before it, giving a pair_count of 151.
        if (odd == kMaxLevels) {
            // Level 302 follows: keep the first 301 levels only.
            read.cut = true;
            // The stored text ends where the label of level 302 begins, so it keeps the blank in
            // front of that label.
            read.text = std::string(line.substr(0, p));
            break;
        }
        const std::size_t q = labels.find(odd + 2);
        if (q == std::string_view::npos) {
            // The last item runs to the end of the line, its closing blank
            // (if any) left out.
            if (!store_item(trim_blanks(line.substr(p)), odd + 1))
                return bad;
            ++pairs;
            break;
        }
        if (!store_item(slice(line, p, q == 0 ? 0 : q - 1), odd + 1))
            return bad;
        ++pairs;
        // The next odd item starts at the label of level odd + 2.
        start = q;
    }
    // One more than the complete pairs; a line with no second label, such as "1H_5", gives 1 and
    // no levels.
    read.pair_count = pairs + 1;
    return read;
}

BlockRead save_data(std::string_view tag, std::string_view line) {
    BlockRead block;
    // A rejected tag leaves line as the default empty LevelLineRead, so its level line is never
    // parsed.
    block.channel = tag_channel(tag);
    if (block.channel != 0)
        block.line = save_find(line);
    return block;
}

WaveFileRead read_waveform_text(std::string_view text) {
    WaveFileContent content;
    const std::vector<std::string> lines = split_lines(text);
    std::size_t next = 0;
    // Past the end of the file every line reads as empty.
    auto next_line = [&]() -> std::string {
        return next < lines.size() ? lines[next++] : std::string();
    };
    // At most kWaveFileBlocks tag/level pairs are read; lines after the fourth block, including a
    // later end tag, are not looked at.
    for (int block = 1; block <= kWaveFileBlocks; ++block) {
        const std::string tag = next_line();
        // The end tag stops reading only after the first block; as the first tag it fails
        // tag_channel and is reported as FirstTagRejected.
        if (block > 1 && tag == kWaveEndTag)
            break;
        const std::string line = next_line();
        // Set for every block read, rejected ones too, so it ends as the level line of the last
        // block taken.
        content.memo_line = line;
        BlockRead read = save_data(tag, line);
        // Past the end of the text, tags read as empty and are rejected, so a file with fewer than
        // four blocks and no end tag adds to rejected_tags.
        if (read.channel == 0) {
            // Only a bad first tag fails the whole read; a later rejected block is counted and
            // skipped together with its level line.
            if (block == 1) {
                return WaveFileError{WaveFileError::Kind::FirstTagRejected, block, tag, 0, {}, {}};
            }
            ++content.rejected_tags;
            continue;
        }
        // The first value that is not a number fails the whole read, so nothing from an earlier
        // good block reaches the store.
        if (!read.line) {
            return WaveFileError{
                WaveFileError::Kind::BadDuration, block, tag, read.line.failure().item,
                read.line.failure().text,         {}};
        }
        // Two blocks naming the same channel are both kept here; apply_waveform_file stores them
        // in order, so the later one stands.
        content.blocks.push_back({read.channel, std::move(read.line).value()});
    }
    return content;
}

WaveFileRead read_waveform_file(const std::filesystem::path& path, FileKinds kinds) {
    auto text = read_text(path, kinds);
    if (!text)
        return WaveFileError{WaveFileError::Kind::CannotRead, 0, {}, 0, {}, text.failure()};
    return read_waveform_text(*text);
}

void apply_waveform_file(ChannelStore& store, const WaveFileContent& content) {
    // Clearing every channel first means a channel absent from the file ends up not ready instead
    // of keeping its older capture.
    for (Channel& channel : store.channels)
        channel.channel_ready = 0;
    for (const WaveBlock& block : content.blocks) {
        Channel& channel = store.channel(block.channel);
        channel.channel_text = block.line.text;
        // Copies as many levels as the block has or wave_levels can hold, whichever is smaller.
        const std::size_t count = std::min(block.line.levels.size(), channel.wave_levels.size());
        std::copy_n(block.line.levels.begin(), count, channel.wave_levels.begin());
        channel.pair_count = block.line.pair_count;
        channel.channel_ready = 1;
        channel.carrier = {};  // the file keeps levels only
    }
}

std::string memo_shown(std::string_view line) {
    // Lines up to kMemoLineShown bytes are returned whole; only longer ones are cut.
    if (line.size() <= kMemoLineShown)
        return std::string(line);
    std::size_t end = kMemoLineShown;
    // Never inside a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return std::string(line.substr(0, end)) + " \xE2\x80\xA6";
}

std::string describe(const WaveFileError& error, Language language) {
    switch (error.kind) {
        case WaveFileError::Kind::CannotRead:
            return fill_in(kCannotOpen.in(language), {describe(error.file, language)});
        case WaveFileError::Kind::FirstTagRejected:
            // A bad first tag gives the general wave data message with no details.
            return std::string(kWaveDataError.in(language));
        case WaveFileError::Kind::BadDuration:
            // Tag and item are file content and go through shown_excerpt; the argument order
            // matches %1 to %5 of kBadDuration.
            return fill_in(
                kBadDuration.in(language),
                {kWaveDataError.in(language), std::to_string(error.block), shown_excerpt(error.tag),
                 std::to_string(error.item), shown_excerpt(error.text)});
    }
    return {};
}

std::string open_notice(const WaveFileContent& content, Language language) {
    std::string notice;
    // Joins the parts with single spaces, with none before the first.
    auto add = [&notice](std::string_view text) {
        if (!notice.empty())
            notice += ' ';
        notice += text;
    };
    // All rejected tags share one message, however many there were.
    if (content.rejected_tags > 0)
        add(kWaveDataError.in(language));
    for (const WaveBlock& block : content.blocks) {
        if (block.line.cut)
            add(fill_in(kChannelCut.in(language), {std::to_string(block.channel)}));
    }
    return notice;
}

std::string save_failure_text(const std::string& path, const Error& failure, Language language) {
    // English text, or a failure with no system error code, uses the failure's own message;
    // otherwise the path and a system reason worded in the chosen language follow the prefix.
    if (language == Language::English || failure.system_error == 0)
        return std::string(kSaveFailed.in(language)) + failure.message;
    return std::string(kSaveFailed.in(language)) +
           fill_in(kCannotSavePath.in(language),
                   {path, system_reason(failure.system_error, language)});
}

// Hands each of the five wordings declared above to the index of every text.
void add_wave_file_wordings(std::vector<Wording>& into) {
    for (const Wording* w :
         {&kSaveFailed, &kCannotOpen, &kBadDuration, &kChannelCut, &kCannotSavePath})
        into.push_back(*w);
}

}  // namespace lumivex
