// Signals of the interchange formats to and from the store's channels and the
// tester's key table: what Import, Export, Copy and the key-table exchange do
// with the data, without the windows.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/formats/format_table.h"
#include "core/tester/key_table.h"
#include "core/tester/test_file.h"
#include "core/text/words.h"

namespace lumivex {

// The most levels a channel draws, decodes and saves: complete pairs only.
inline constexpr int kChannelLevelRoom = 2 * (kMaxLevels / 2);
// The low level closing a burst that ends high (the capture box always ends
// with a low): as the Pronto writer closes one.
inline constexpr double kClosingLowUs = 100000.0;

// A signal's durations as a channel holds them: to tenths of a µs, a burst
// ending high closed by kClosingLowUs, at most kChannelLevelRoom levels.
struct ChannelLevels {
    std::vector<double> levels;     // even count
    std::string level_line;         // "1H_9000 2L_4500 ..."
    int pair_count = 0;             // as the channel counts: pairs + 1
    std::size_t signal_levels = 0;  // the signal's own count
    bool cut = false;               // levels after kChannelLevelRoom dropped
};
ChannelLevels channel_levels(std::span<const double> durations);

// A ready channel as a signal named "CH<n>" with its levels; nothing when
// the channel holds none. The carrier is the caller's.
std::optional<Signal> channel_signal(const ChannelStore& store, int channel);

// --- reading a file whose format is not given
struct ReadFile {
    const FormatEntry* format = nullptr;
    SignalList signals;
};
// Tries the readable formats whose suffix is the file's, then the others, in
// the order of format_entries(); the first that reads the text wins. Refused by
// all: the error of the one that read furthest.
FormatResult<ReadFile> read_signal_file(std::string_view text, std::string_view file_name,
                                        const FormatHooks& hooks);

// A recording whose bytes are no text (a WAV file: "RIFF" ... "WAVE"): read
// as the bytes it is, since decoding it as text would spoil it.
bool is_binary_recording(std::string_view bytes);
FormatResult<ReadFile> read_binary_recording(std::string_view bytes, const FormatHooks& hooks);

// Text that is XML (LIRC's lirc2xml, IrScrutinizer's exports): a '<' first,
// after a byte-order mark and blanks. No readable format starts so.
bool looks_like_xml(std::string_view text);
// The readable formats by their titles in `language`, ", " between them.
std::string readable_formats(Language language);

// --- the tester's key table
// The learned keys, in key order, named by their key names ("KEY_<k>" for an
// unnamed key); each key's levels as learned.
SignalList key_table_signals(const KeyTable& table);

// A test file's content holding the first kKeyCount signals as keys 1, 2, ...:
// names cleaned as typed names are, levels as channel_levels() makes them,
// the limit comparing every level but the closing low. Refused when a signal
// has no durations.
FormatResult<TestFileContent> key_table_content(const SignalList& signals);

}  // namespace lumivex
