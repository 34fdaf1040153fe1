// The identifier over any levels (two bytes a level, in 4 us steps): frames
// lie inside the capture, in order and without overlap; a named key encodes
// again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/protocols/encode.h"
#include "core/protocols/identify.h"
#include "core/protocols/peer_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<double> levels;
    for (std::size_t i = 0; i + 1 < size && levels.size() < 1024; i += 2)
        levels.push_back(4.0 * (data[i] | data[i + 1] << 8));
    const lumivex::protocols::Identification found = lumivex::protocols::identify(levels);
    int next = 0;
    for (const auto& frame : found.frames) {
        if (frame.first_level < next || frame.level_count < 1 ||
            frame.first_level + frame.level_count > static_cast<int>(levels.size()))
            __builtin_trap();
        next = frame.first_level + frame.level_count;
        (void)lumivex::protocols::peer_fields(frame);
    }
    if (const auto* key = found.key_frame(); key != nullptr && key->address() && key->command())
        (void)lumivex::protocols::encode_protocol(key->protocol, key->fields);
    return 0;
}
