// lumivex-cli generate: a protocol's signal from its fields.
//   generate PROTOCOL [--address A] [--command C] [--toggle T] [--subdevice S]
//            [--extension E] [--repeat N] [--to FORMAT] [--name KEY]
// prints the level line of the signal, or the signal in an exchange format.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace lumivex {

struct GenerateOptions {
    std::string protocol;
    std::optional<std::uint32_t> address, command, toggle, subdevice, extension;
    std::optional<std::string> state;  // key=value,... for an air conditioner's row
    int repeats = 0;
    std::string to;  // empty: the level line
    std::string name = "generated";
};

int run_generate(const GenerateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lumivex
