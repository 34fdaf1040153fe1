#include "core/tester/channel_signals.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/capture/level_line.h"
#include "core/formats/format_table.h"
#include "core/words/signal_texts.h"

namespace lumivex {

namespace {

std::string lower_suffix(std::string_view file_name) {
    const std::size_t slash = file_name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        file_name.remove_prefix(slash + 1);
    const std::size_t dot = file_name.rfind('.');
    std::string suffix(dot == std::string_view::npos ? std::string_view() : file_name.substr(dot));
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix;
}

}  // namespace

ChannelLevels channel_levels(std::span<const double> durations) {
    ChannelLevels out;
    out.signal_levels = durations.size();
    out.levels.reserve(std::min<std::size_t>(durations.size() + 1, kChannelLevelRoom));
    for (const double d : durations)
        out.levels.push_back(std::round(d * 10.0) / 10.0);
    if (out.levels.size() % 2 == 1)
        out.levels.push_back(kClosingLowUs);
    if (out.levels.size() > static_cast<std::size_t>(kChannelLevelRoom)) {
        out.levels.resize(kChannelLevelRoom);
        out.cut = true;
    }
    out.level_line = level_line(out.levels);
    out.pair_count = static_cast<int>(out.levels.size() / 2) + 1;
    return out;
}

std::optional<Signal> channel_signal(const ChannelStore& store, int channel) {
    if (!ChannelStore::is_channel(channel))
        return std::nullopt;
    const Channel& ch = store.channel(channel);
    if (ch.channel_ready != 1 || ch.level_count() == 0)
        return std::nullopt;
    Signal signal;
    signal.name = "CH" + std::to_string(channel);
    signal.durations_us.assign(ch.wave_levels.begin(), ch.wave_levels.begin() + ch.level_count());
    return signal;
}

FormatResult<ReadFile> read_signal_file(std::string_view text, std::string_view file_name,
                                        const FormatHooks& hooks) {
    const std::string suffix = lower_suffix(file_name);
    if (auto long_line = check_line_lengths(text))
        return *long_line;
    std::optional<FormatError> furthest;
    // The formats of the file's suffix first, then the others.
    for (const bool own_suffix : {true, false}) {
        for (const FormatEntry& entry : format_entries()) {
            if (entry.read == nullptr || (entry.file_suffix == suffix) != own_suffix)
                continue;
            FormatResult<SignalList> read = entry.read(text, hooks);
            if (read)
                return ReadFile{&entry, std::move(*read)};
            if (!furthest || read.failure().line > furthest->line)
                furthest = read.failure();
        }
    }
    return furthest.value_or(FormatError{FormatError::Code::Empty, 0, {}, {}});
}

bool is_zip_archive(std::string_view bytes) {
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

bool is_binary_recording(std::string_view bytes) {
    return (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") ||
           is_zip_archive(bytes);
}

FormatResult<ReadFile> read_binary_recording(std::string_view bytes, const FormatHooks& hooks) {
    // A zip archive is a sigrok session, a RIFF file a WAV recording.
    const FormatEntry* format = find_format(is_zip_archive(bytes) ? "sigrok" : "wav");
    FormatResult<SignalList> read = format->read(bytes, hooks);
    if (!read)
        return read.failure();
    return ReadFile{format, std::move(*read)};
}

bool looks_like_xml(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<';
}

std::string readable_formats(Language language) {
    std::string list;
    for (const FormatEntry& entry : format_entries()) {
        if (entry.read == nullptr)
            continue;
        if (!list.empty())
            list += ", ";
        list += format_caption(entry.name, entry.title, language);
    }
    return list;
}

SignalList key_table_signals(const KeyTable& table) {
    SignalList signals;
    for (int k = 1; k <= kKeyCount; ++k) {
        const Key& key = table.key(k);
        if (key.key_learned != 1 || key.key_level_count == 0)
            continue;
        Signal signal;
        signal.name = key.name.empty() ? "KEY_" + std::to_string(k) : key.name;
        const std::span<const double> levels = key.levels();
        signal.durations_us.assign(levels.begin(), levels.end());
        signals.push_back(std::move(signal));
    }
    return signals;
}

FormatResult<TestFileContent> key_table_content(const SignalList& signals) {
    if (auto missing = require_durations(signals))
        return *missing;
    TestFileContent content;
    const std::size_t count = std::min<std::size_t>(signals.size(), kKeyCount);
    for (std::size_t i = 0; i < count; ++i) {
        const ChannelLevels levels = channel_levels(signals[i].durations_us);
        TestFileRecord record;
        record.key = static_cast<int>(i) + 1;
        record.name = clean_key_name(signals[i].name);
        record.level_count = static_cast<std::int32_t>(levels.levels.size());
        // The closing low is wherever the remote's key was let go: never compared.
        record.level_limit = record.level_count - 1;
        record.levels = levels.levels;
        content.records.push_back(std::move(record));
    }
    return content;
}

}  // namespace lumivex
