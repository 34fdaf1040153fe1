// The level line readers: the waveform file's lenient one (save_find), and
// the strict one with the frame encoder over what it reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/capture/channel_store.h"
#include "core/capture/frame_decoder.h"
#include "core/capture/frame_encoder.h"
#include "core/capture/level_line.h"
#include "core/formats/waveform_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The waveform file's lenient reader of the same lines.
    const lumivex::LevelLineResult read = lumivex::save_find(text);
    if (read && (read->levels.size() > static_cast<std::size_t>(lumivex::kMaxLevels) ||
                 read->pair_count < 1 ||
                 2 * (read->pair_count - 1) > static_cast<int>(read->levels.size())))
        __builtin_trap();
    auto levels = lumivex::parse_level_items(text);
    if (!levels)
        return 0;
    auto frame = lumivex::encode_frame(*levels);
    if (!frame)
        return 0;
    // An encoded frame decodes to exactly what was encoded.
    lumivex::ChannelStore store;
    lumivex::FrameCollector collector(store);
    for (const auto& report : *frame) {
        if (const lumivex::DecodedFrame* decoded = collector.add_report(report)) {
            if (decoded->level_count != static_cast<int>(levels->size()))
                __builtin_trap();
            for (std::size_t i = 0; i < levels->size(); ++i) {
                if (decoded->levels[i] != (*levels)[i])
                    __builtin_trap();
            }
        }
    }
    return 0;
}
