// The words of an air conditioner's state as the windows show it: the state
// keys, the names of their values, on / off, and "checksum wrong".
#pragma once

#include <string_view>
#include <vector>

#include "core/text/words.h"

namespace lumivex {

inline constexpr Wording kColumnState{"aircon.column_state", "状态", "State"};
inline constexpr Wording kChecksumWrong{"aircon.checksum_wrong", "%1，校验和错误",
                                        "%1, checksum wrong"};
inline constexpr Wording kStateOn{"aircon.on", "开", "on"};
inline constexpr Wording kStateOff{"aircon.off", "关", "off"};
// "fan auto", "swing on": a key's word, then its value's.
inline constexpr Wording kStateKeyValue{"aircon.key_value", "%1 %2", "%1 %2"};
inline constexpr Wording kStateSeparator{"aircon.separator", "，", ", "};

// A state key's word ("fan" → "风速"); the key itself when it has none.
std::string_view state_key_caption(std::string_view key, Language language);
// A value name's word ("cool" → "制冷"); the name itself when it has none.
std::string_view state_value_caption(std::string_view value, Language language);

void add_aircon_wordings(std::vector<Wording>& into);

}  // namespace lumivex
