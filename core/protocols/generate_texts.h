// The words of the Generate window and of a signal that cannot be generated,
// in both languages.
#pragma once

#include <string>
#include <vector>

#include "core/protocols/encode.h"
#include "core/text/words.h"

namespace lumivex {

// Each wording holds an identifier, then the Chinese text, then the English text.
inline constexpr Wording kGenerateItem{"generate.menu_item", "生成信号...", "Generate..."};
inline constexpr Wording kGenerateTitle{"generate.title", "生成信号", "Generate a signal"};
inline constexpr Wording kGenerateProtocol{"generate.protocol", "协议", "Protocol"};
inline constexpr Wording kGenerateAddress{"generate.address", "地址", "Address"};
inline constexpr Wording kGenerateCommand{"generate.command", "命令", "Command"};
// The label of the state text that parse_state reads.
inline constexpr Wording kGenerateState{"generate.state", "状态 (键=值,...)",
                                        "State (key=value,...)"};
inline constexpr Wording kGenerateRepeats{"generate.repeats", "重复次数", "Repeats"};
inline constexpr Wording kGenerateChannel{"generate.channel", "放入通道", "Into channel"};
inline constexpr Wording kGenerateButton{"generate.button", "生成", "Generate"};
// %1 is filled in by the caller.
inline constexpr Wording kGenerateKeys{"generate.keys", "可用的键：%1", "Keys: %1"};
// %1, %2 and %3 are filled in by the caller, in the order the text shows.
inline constexpr Wording kGenerateDone{"generate.done", "%1 已放入通道 %2 (%3 个电平)",
                                       "%1 put into channel %2 (%3 levels)"};
inline constexpr Wording kGenerateTesterNote{
    "generate.tester_note", "测试窗口在学习或测试时，生成的信号也交给它，如同遥控器发出的信号。",
    "While the tester learns or tests, it takes the generated signal as it takes a remote's."};
inline constexpr Wording kGenerateBadNumber{"generate.bad_number", "“%1”不是数字",
                                            "\"%1\" is not a number"};

// Why a signal could not be generated, in `language`.
std::string describe(const protocols::ProtocolError& error, Language language);

// Only the constants listed in its definition are added, so a new wording here must also be listed
// there.
void add_generate_wordings(std::vector<Wording>& into);

}  // namespace lumivex
