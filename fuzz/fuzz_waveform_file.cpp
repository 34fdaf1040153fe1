// Waveform file opening: any bytes as the file (UTF-8 or GBK), stored into a
// channel store, saved and opened again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/channel_store.h"
#include "i18n/captions.h"
#include "storage/text_file.h"
#include "storage/waveform_file.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        lumivex::text_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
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
