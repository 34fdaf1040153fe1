// Every exchange format's reader over the same bytes (the first byte picks
// the format), with the protocol hooks; what a reader accepts is written
// again in the same format and must read back with as many signals.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/format_table.h"
#include "protocols/format_hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const lumivex::FormatHooks hooks = lumivex::protocols::format_hooks();
    const auto formats = lumivex::format_entries();
    const lumivex::FormatEntry& format = formats[data[0] % formats.size()];
    if (format.read == nullptr)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto signals = format.read(text, hooks);
    if (!signals || format.write == nullptr)
        return 0;
    const auto written = format.write(*signals, hooks);
    if (!written)
        return 0;
    const auto again = format.read(*written, hooks);
    if (!again || again->size() != signals->size())
        __builtin_trap();
    return 0;
}
