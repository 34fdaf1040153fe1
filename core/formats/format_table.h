// The formats by name, for the command line and the windows: how to read and
// write each one. The formats themselves do not know each other; only this
// table lists them all.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

// What reading and writing may be given from outside the formats.
struct FormatHooks {
    ProtocolEncoder encoder;      // parsed signals -> durations (Flipper)
    ProtocolIdentifier identify;  // durations -> protocol fields (parametric lircd)
};

struct FormatEntry {
    std::string_view name;         // "pronto", "mode2", ...
    std::string_view file_suffix;  // ".txt", ".ir", ...
    std::string_view title;        // for lists and filters
    // Null when the format is written only.
    FormatResult<SignalList> (*read)(std::string_view text, const FormatHooks& hooks);
    FormatResult<std::string> (*write)(const SignalList& signals, const FormatHooks& hooks);
    // Writes a carrier for every signal: the default when a signal has none,
    // which the caller then says. (jsonl writes an unknown carrier as null.)
    bool keeps_carrier;
    bool keeps_names;
    // Read from the file's bytes as they are (a WAV recording), not as text.
    bool binary = false;
};

std::span<const FormatEntry> format_entries();
const FormatEntry* find_format(std::string_view name);

// The first line (from 1) longer than kMaxLineBytes, refused as LineTooLong.
std::optional<FormatError> check_line_lengths(std::string_view text);

// What every reader of a format is given: text already decoded (storage's
// text_from_bytes), of at most kMaxTextFileBytes; this refuses a line over
// kMaxLineBytes and then reads the text in `format` (a binary format gets
// the file's bytes as they are, without the line check).
FormatResult<SignalList> read_signals(const FormatEntry& format, std::string_view text,
                                      const FormatHooks& hooks);

}  // namespace lumivex
