// Settings file reading: any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/settings_file.h"
#include "core/text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        lumivex::text_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
    const lumivex::SettingsRead read = lumivex::parse_settings(text);
    const std::string written =
        lumivex::settings_text(read.ui_english, read.pass_range, read.sound == lumivex::kSoundOn,
                               read.coefficient.value_or("20"));
    // What is written reads back as the same language.
    const lumivex::SettingsRead again = lumivex::parse_settings(written);
    if (again.write_defaults || again.ui_english != read.ui_english)
        __builtin_trap();
    // No value breaks a line: the file is always its four lines.
    if (lumivex::split_lines(written).size() != 4)
        __builtin_trap();
    return 0;
}
