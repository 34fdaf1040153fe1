/*
 * Builds the benchmarks' sample data: synthetic NEC key captures, four channels filled through the
 * real frame encoder and collector, a table of learned keys, and the files written from them.
 */
#include "bench/bench_samples.h"

#include "core/capture/frame_decoder.h"
#include "core/capture/frame_encoder.h"
#include "core/formats/waveform_file.h"
#include "core/tester/test_file.h"
#include "core/text/text_file.h"

namespace lumivex::bench {

std::vector<double> key_capture(int key) {
    const unsigned address = 0x00FF;  // address byte and its complement
    const unsigned command = static_cast<unsigned>(key - 1);
    // Bits 0-15 hold the address, bits 16-23 the command and bits 24-31 its complement. Key 1
    // gives command 0, complement 0xFF and code 0xFF0000FF.
    const unsigned code = address | (command << 16) | ((~command & 0xFFu) << 24);
    std::vector<double> levels{9012.3, 4487.5};
    // Each bit adds a mark then a space, least significant bit first, and a long space means one.
    // This gives 2 + 64 + 2 = 68 levels.
    for (int bit = 0; bit < 32; ++bit) {
        levels.push_back(bit % 2 == 0 ? 562.5 : 558.9);
        levels.push_back(((code >> bit) & 1u) != 0 ? 1687.4 : 564.2);
    }
    levels.push_back(561.7);
    levels.push_back(40125.0);
    return levels;
}

Status fill_four_channels(ChannelStore& store) {
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const auto reports = encode_frame(long_capture(ch - 1));
        if (!reports)
            return Error{reports.error()};
        // The collector fills the store's current channel, so the channel is set before its
        // reports are fed and is reset to 1 after all four.
        store.current_channel = ch;
        FrameCollector collector(store);
        for (const Report& r : *reports)
            collector.add_report(r);
    }
    store.current_channel = 1;
    return ok_status();
}

KeyTable learned_keys() {
    KeyTable table;
    for (int k = 1; k <= kKeyCount; ++k) {
        Key& key = table.key(k);
        learn_key(key, key_capture(k), kKeyLevels);
        key.key_level_limit = kKeyLimit;
        key.name = "KEY " + std::to_string(k);
    }
    return table;
}

Result<SampleFiles> write_sample_files(const std::filesystem::path& dir) {
    SampleFiles files{dir / "waveform.txt", dir / "keys.txt"};
    ChannelStore store;
    if (Status filled = fill_four_channels(store); !filled)
        return Error{filled.error()};
    if (Status saved = save_waveform_file(files.waveform, store); !saved)
        return Error{saved.error()};
    if (Status saved = write_file_atomic(files.test_file, test_file_text(learned_keys())); !saved)
        return Error{saved.error()};
    return files;
}

}  // namespace lumivex::bench
