/*
 * Turns the names of an air conditioner's state keys and values into captions in the chosen
 * language, through two private tables of name and Wording pairs, and hands all of this area's
 * Wordings to the text index. The lookups scan a table in order and return the name unchanged when
 * no row matches, so an unknown key or value still shows as its raw name.
 */
#include "core/words/aircon_texts.h"

namespace lumivex {

namespace {

struct NamedWording {
    std::string_view name;
    Wording words;
};

// "fan" and "quiet" appear both here and among the values, but the two tables are searched
// separately, so each keeps its own caption.
constexpr NamedWording kKeyCaptions[] = {
    {"power", {"aircon.key.power", "电源", "power"}},
    {"mode", {"aircon.key.mode", "模式", "mode"}},
    {"temperature_c", {"aircon.key.temperature_c", "温度", "temperature"}},
    {"temperature_f", {"aircon.key.temperature_f", "温度（华氏）", "temperature (°F)"}},
    {"fan", {"aircon.key.fan", "风速", "fan"}},
    {"swing", {"aircon.key.swing", "上下摆风", "swing"}},
    {"swing_horizontal", {"aircon.key.swing_horizontal", "左右摆风", "horizontal swing"}},
    {"sleep", {"aircon.key.sleep", "睡眠", "sleep"}},
    {"turbo", {"aircon.key.turbo", "强力", "turbo"}},
    {"econo", {"aircon.key.econo", "节能", "econo"}},
    {"light", {"aircon.key.light", "灯光", "light"}},
    {"health", {"aircon.key.health", "健康", "health"}},
    {"xfan", {"aircon.key.xfan", "干燥", "X-fan"}},
    {"clean", {"aircon.key.clean", "清洁", "clean"}},
    {"quiet", {"aircon.key.quiet", "静音", "quiet"}},
};

constexpr NamedWording kValueCaptions[] = {
    {"auto", {"aircon.value.auto", "自动", "auto"}},
    {"cool", {"aircon.value.cool", "制冷", "cool"}},
    {"heat", {"aircon.value.heat", "制热", "heat"}},
    {"dry", {"aircon.value.dry", "除湿", "dry"}},
    {"fan", {"aircon.value.fan", "送风", "fan"}},
    {"quiet", {"aircon.value.quiet", "静音", "quiet"}},
    {"min", {"aircon.value.min", "最低", "min"}},
    {"low", {"aircon.value.low", "低", "low"}},
    {"medium", {"aircon.value.medium", "中", "medium"}},
    {"high", {"aircon.value.high", "高", "high"}},
    {"max", {"aircon.value.max", "最高", "max"}},
};

// Linear search by exact name. With no match, the returned view is the caller's own `name`, so it
// lives only as long as the caller's text.
template <std::size_t N>
std::string_view caption(const NamedWording (&table)[N], std::string_view name, Language language) {
    for (const NamedWording& entry : table)
        if (entry.name == name)
            return entry.words.in(language);
    return name;
}

}  // namespace

std::string_view state_key_caption(std::string_view key, Language language) {
    return caption(kKeyCaptions, key, language);
}

std::string_view state_value_caption(std::string_view value, Language language) {
    return caption(kValueCaptions, value, language);
}

// Appends the six texts declared in the header first, then every key caption and every value
// caption, in table order.
void add_aircon_wordings(std::vector<Wording>& into) {
    for (const Wording* w :
         {&kColumnState, &kChecksumWrong, &kStateOn, &kStateOff, &kStateKeyValue, &kStateSeparator})
        into.push_back(*w);
    for (const NamedWording& entry : kKeyCaptions)
        into.push_back(entry.words);
    for (const NamedWording& entry : kValueCaptions)
        into.push_back(entry.words);
}

}  // namespace lumivex
