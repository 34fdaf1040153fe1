// Test file opening as the tester does it: the input is split in two files
// (at its first 0xFF byte, or in the middle), both opened in turn into one
// tester state (UTF-8 or GBK bytes). The second open must leave exactly what
// opening that file alone leaves, so nothing of the first table survives;
// what is saved then opens again to the same file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/tester/judging.h"
#include "core/tester/test_file.h"
#include "core/tester/tester_texts.h"
#include "core/text/text_file.h"
#include "core/text/words.h"

namespace {

using lumivex::Key;
using lumivex::TesterState;

// The learned keys as a test file carries them, with every level they hold.
bool same_learned_keys(const TesterState& a, const TesterState& b) {
    for (int k = 1; k <= lumivex::kKeyCount; ++k) {
        const Key& x = a.table.key(k);
        const Key& y = b.table.key(k);
        if (x.key_learned != y.key_learned)
            return false;
        if (x.key_learned == 1 &&
            (x.name != y.name || x.key_level_count != y.key_level_count ||
             x.key_level_limit != y.key_level_limit || x.key_levels != y.key_levels)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the language of the messages.
    const lumivex::Language language =
        data[0] % 2 ? lumivex::Language::English : lumivex::Language::Chinese;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t cut = bytes.find('\xFF');
    if (cut == std::string_view::npos)
        cut = bytes.size() / 2;
    const std::string first = lumivex::text_from_bytes(std::string(bytes.substr(0, cut)));
    const std::string second =
        lumivex::text_from_bytes(std::string(bytes.substr(std::min(cut + 1, bytes.size()))));

    TesterState state;
    lumivex::TesterMode mode = lumivex::TesterMode::Learn;
    (void)lumivex::open_test_file(state, mode, first);
    const TesterState before = state;
    const lumivex::TesterMode mode_before = mode;
    const auto opened = lumivex::open_test_file(state, mode, second);
    if (!opened) {
        // A refused file changes nothing, and has words in both languages.
        if (!same_learned_keys(before, state) || mode != mode_before)
            __builtin_trap();
        if (lumivex::describe(opened.failure(), language).empty())
            __builtin_trap();
        return 0;
    }
    TesterState alone;
    lumivex::TesterMode alone_mode = lumivex::TesterMode::Learn;
    if (!lumivex::open_test_file(alone, alone_mode, second) || !same_learned_keys(state, alone))
        __builtin_trap();
    for (int k = 1; k <= lumivex::kKeyCount; ++k) {
        const Key& key = state.table.key(k);
        if (key.key_level_count < 0 || key.key_level_count > lumivex::kMaxLevels)
            __builtin_trap();
    }
    // What the tester saves from an opened file opens again, and saving that
    // gives the same file.
    const std::string saved = lumivex::test_file_text(state.table);
    TesterState again;
    lumivex::TesterMode again_mode = lumivex::TesterMode::NotOpened;
    auto reopened = lumivex::open_test_file(again, again_mode, saved);
    if (!reopened || !*reopened)
        __builtin_trap();
    if (lumivex::test_file_text(again.table) != saved)
        __builtin_trap();
    return 0;
}
