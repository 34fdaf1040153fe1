// Waveform file opening: any bytes as the file (UTF-8 or GBK), stored into a
// channel store, saved and opened again; and two files opened one after the
// other into one store, where the second must leave exactly what it leaves
// in a fresh store (nothing of the first may survive in a ready channel).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/capture/channel_store.h"
#include "core/formats/waveform_file.h"
#include "core/text/text_file.h"
#include "core/text/words.h"

namespace {

lumivex::WaveFileRead open_and_store(const std::string& text, lumivex::ChannelStore& store) {
    lumivex::WaveFileRead read = lumivex::read_waveform_text(text);
    if (read.ok()) {
        lumivex::apply_waveform_file(store, read.value());
        (void)lumivex::open_notice(read.value(), lumivex::Language::English);
        (void)lumivex::open_notice(read.value(), lumivex::Language::Chinese);
    } else {
        (void)lumivex::describe(read.failure(), lumivex::Language::English);
        (void)lumivex::describe(read.failure(), lumivex::Language::Chinese);
    }
    return read;
}

// The channels a file leaves ready, as what the view and the decoder read.
bool same_ready_channels(const lumivex::ChannelStore& a, const lumivex::ChannelStore& b) {
    for (int ch = 1; ch <= lumivex::kChannelCount; ++ch) {
        const lumivex::Channel& x = a.channel(ch);
        const lumivex::Channel& y = b.channel(ch);
        if (x.channel_ready != y.channel_ready)
            return false;
        if (x.channel_ready != 1)
            continue;
        if (x.pair_count != y.pair_count || x.channel_text != y.channel_text)
            return false;
        for (int i = 0; i < x.level_count(); ++i) {
            if (x.wave_levels[static_cast<std::size_t>(i)] !=
                y.wave_levels[static_cast<std::size_t>(i)])
                return false;
        }
    }
    return true;
}

void open_two_into_one_store(const std::string& bytes) {
    const std::size_t split = bytes.find('\x1e');  // record separator between the two
    if (split == std::string::npos)
        return;
    const std::string first = lumivex::text_from_bytes(bytes.substr(0, split));
    const std::string second = lumivex::text_from_bytes(bytes.substr(split + 1));
    lumivex::ChannelStore both;
    (void)open_and_store(first, both);
    if (!open_and_store(second, both).ok())
        return;  // a refused file leaves the store as it was
    lumivex::ChannelStore fresh;
    (void)open_and_store(second, fresh);
    if (!same_ready_channels(both, fresh))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    open_two_into_one_store(bytes);
    const std::string text = lumivex::text_from_bytes(bytes);
    lumivex::ChannelStore first;
    if (!open_and_store(text, first).ok())
        return 0;
    for (const lumivex::Channel& channel : first.channels) {
        if (channel.channel_ready == 1 &&
            (channel.pair_count < 1 || 2 * (channel.pair_count - 1) > lumivex::kMaxLevels))
            __builtin_trap();
    }
    // What the program saves from an opened file opens again, and saving that
    // gives the same file.
    const std::string saved = lumivex::join_lines_crlf(lumivex::waveform_file_lines(first));
    lumivex::ChannelStore second;
    if (!open_and_store(saved, second).ok())
        __builtin_trap();
    if (lumivex::join_lines_crlf(lumivex::waveform_file_lines(second)) != saved)
        __builtin_trap();
    return 0;
}
