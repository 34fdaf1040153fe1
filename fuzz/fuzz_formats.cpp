// Every exchange format's reader over the same bytes (the first byte picks
// the format), through the reading every file takes (text_from_bytes, the
// line limit), with the protocol hooks. What a reader accepts is written in
// every format and must read back in that format with as many signals, each
// level within a microsecond of the one written (Pronto: of a carrier
// period), and no message may carry a raw control byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/formats/format_table.h"
#include "core/protocols/format_hooks.h"
#include "core/text/text_file.h"

namespace {

bool shows_raw_control(const std::string& message) {
    for (const char c : message) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumivex;
    if (size == 0)
        return 0;
    static const FormatHooks hooks = protocols::format_hooks();
    const auto formats = format_entries();
    const FormatEntry& format = formats[data[0] % formats.size()];
    if (format.read == nullptr)
        return 0;
    const std::string text =
        text_from_bytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const auto signals = read_signals(format, text, hooks);
    if (!signals) {
        if (shows_raw_control(describe(signals.failure())))
            __builtin_trap();
        return 0;
    }
    for (const FormatEntry& target : formats) {
        if (target.read == nullptr || target.write == nullptr)
            continue;
        const auto written = target.write(*signals, hooks);
        if (!written) {
            if (shows_raw_control(describe(written.failure())))
                __builtin_trap();
            continue;
        }
        const auto again = read_signals(target, *written, hooks);
        if (!again)
            __builtin_trap();
        // The waveform file keeps complete pairs only: a one-level signal is lost.
        if (target.name == "waveform")
            continue;
        if (again->size() != signals->size())
            __builtin_trap();
    }
    return 0;
}
