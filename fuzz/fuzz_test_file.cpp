// Test file opening as the tester does it: any bytes as the file (UTF-8 or
// GBK) into a key table, saved and opened again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "i18n/captions.h"
#include "storage/text_file.h"
#include "tester/judging.h"
#include "tester/test_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the language of the messages.
    const lumivex::Language language =
        data[0] % 2 ? lumivex::Language::English : lumivex::Language::Chinese;
    const std::string text =
        lumivex::text_from_bytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    lumivex::TesterState state;
    std::int32_t mode = 0;
    if (!lumivex::open_test_file(state, mode, text, language))
        return 0;
    for (int k = 1; k <= lumivex::kKeyCount; ++k) {
        const lumivex::Key& key = state.table.key(k);
        if (key.key_level_count < 0 || key.key_level_count > lumivex::kMaxLevels)
            __builtin_trap();
    }
    // What the tester saves from an opened file opens again, and saving that
    // gives the same file.
    const std::string saved = lumivex::test_file_text(state.table);
    lumivex::TesterState again;
    std::int32_t again_mode = 0;
    auto reopened = lumivex::open_test_file(again, again_mode, saved, language);
    if (!reopened || !*reopened)
        __builtin_trap();
    if (lumivex::test_file_text(again.table) != saved)
        __builtin_trap();
    return 0;
}
