// lumivex-cli identify: protocol, address and command of captures.
//   identify [--json] FILE...   each waveform file's ready channels, one line
//                               (or JSON object) per frame
//   identify --jsonl [FILE]     JSON lines {"id", "durations_us"} in, one
//                               JSON line per input line out; with
//                               --convention peer the key's fields as
//                               DecodeIR or IRMP report them
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/capture/channel_store.h"

namespace lumivex {

struct IdentifyOptions {
    bool json = false;   // one JSON object per frame instead of a text line
    bool jsonl = false;  // JSON lines in and out
    bool peer = false;   // JSON lines: the key's fields in its peer decoder's convention
    std::vector<std::string> files;
};

// Runs the command; the exit status (0, or 1 when a file or a line failed).
int run_identify(const IdentifyOptions& options, std::istream& in, std::ostream& out,
                 std::ostream& err);

}  // namespace lumivex
