// The language file reader over any bytes: it refuses or reads, never
// crashes, and its message shows no raw control byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/languages/text_catalogue.h"
#include "core/text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumivex;
    const std::string text =
        text_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
    const auto catalogue = parse_catalogue(text);
    if (catalogue) {
        (void)check_catalogue(*catalogue);
        return 0;
    }
    for (const Language language : {Language::English, Language::Chinese}) {
        for (const char c : describe(catalogue.failure(), language)) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F)
                __builtin_trap();
        }
    }
    return 0;
}
