// lumivex-cli convert --from FORMAT --to FORMAT [--name KEY] [FILE]
// Reads signals in one interchange format and writes them in another; FILE
// (or standard input) in, standard output out. Exit status 0, 1 for input
// that cannot be read or converted (the message names the line and key),
// 2 for a usage error.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "core/formats/format_table.h"

namespace lumivex {

struct ConvertOptions {
    std::string from;
    std::string to;
    std::optional<std::string> name;  // keep only the signal of this name
    std::string file;                 // empty or "-": standard input
    FormatHooks hooks;                // protocol encoder / identifier, when available
};

// The formats convert knows, for the usage text: "pronto, mode2, ...".
std::string convert_format_names();

int run_convert(const ConvertOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace lumivex
