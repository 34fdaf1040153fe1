// sigrok session files (.sr), as PulseView and sigrok-cli save them: a zip
// archive holding "metadata" (an INI text: the sample rate, the unit size and
// the channels' names) and the samples of the logic channels in chunks
// "logic-1-1", "logic-1-2", ... (or one "logic-1"), each sample a unit of
// `unitsize` bytes, channel n at bit n-1. One channel is read, the first or
// the one of a given name, and demodulated (see demodulate.h) into one
// signal named as the channel. Entries stored or deflated (zlib) are read.
// Read only; the bytes are the file's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_sigrok_session(std::string_view bytes);
// The channel `channel_name` ("D3", "IR", ...).
FormatResult<SignalList> read_sigrok_session(std::string_view bytes, std::string_view channel_name);

// --- the parts, for the live capture and the tests
struct ZipEntry {
    std::string name;
    std::string data;
};
// The entries of a zip archive, uncompressed; a message when it is no zip
// archive, an entry is compressed in a way not read, or it holds more than
// kMostSessionBytes.
Result<std::vector<ZipEntry>, std::string> read_zip(std::string_view bytes);
inline constexpr std::size_t kMostSessionBytes = std::size_t{1} << 30;

// "1 MHz", "500 kHz", "24000000": the sample rate in Hz; none when not a rate.
std::optional<double> parse_sample_rate(std::string_view text);

}  // namespace lumivex
