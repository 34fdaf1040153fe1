#include "core/tester/carrier_ranges.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "core/tester/key_table.h"

namespace lumivex {

namespace {

constexpr double kMaxCarrierRangeHz = 10'000'000;

bool valid(const CarrierRange& range) {
    return std::isfinite(range.low_hz) && std::isfinite(range.high_hz) && range.low_hz > 0 &&
           range.low_hz <= range.high_hz && range.high_hz <= kMaxCarrierRangeHz;
}

}  // namespace

CarrierCheck check_carrier(const CarrierRanges& ranges, int key,
                           std::optional<double> measured_hz) {
    const auto found = ranges.find(key);
    if (found == ranges.end())
        return CarrierCheck::NotRequired;
    if (!measured_hz)
        return CarrierCheck::NotMeasured;
    return *measured_hz >= found->second.low_hz && *measured_hz <= found->second.high_hz
               ? CarrierCheck::Inside
               : CarrierCheck::Outside;
}

std::string carrier_ranges_text(const CarrierRanges& ranges) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::object();
    for (const auto& [key, range] : ranges)
        keys[std::to_string(key)] = {{"low_hz", range.low_hz}, {"high_hz", range.high_hz}};
    nlohmann::ordered_json file = {{"carrier_ranges", 1}, {"keys", keys}};
    return file.dump(2) + "\n";
}

Result<CarrierRanges> parse_carrier_ranges(std::string_view text) {
    const auto file = nlohmann::json::parse(text, nullptr, false);
    if (file.is_discarded() || !file.is_object())
        return Error{"not a file of carrier ranges (not JSON)"};
    const auto version = file.find("carrier_ranges");
    if (version == file.end() || !version->is_number_integer() || version->get<long long>() != 1)
        return Error{"not a file of carrier ranges (no \"carrier_ranges\": 1)"};
    const auto keys = file.find("keys");
    if (keys == file.end() || !keys->is_object())
        return Error{"no \"keys\" object"};
    CarrierRanges ranges;
    for (const auto& [name, value] : keys->items()) {
        int key = 0;
        for (char c : name) {
            if (c < '0' || c > '9' || key > kKeyCount) {
                key = -1;
                break;
            }
            key = key * 10 + (c - '0');
        }
        if (name.empty() || key < 1 || key > kKeyCount)
            return Error{"key \"" + name + "\" is not a key number 1 to " +
                         std::to_string(kKeyCount)};
        const auto low = value.is_object() ? value.find("low_hz") : value.end();
        const auto high = value.is_object() ? value.find("high_hz") : value.end();
        if (!value.is_object() || low == value.end() || high == value.end() || !low->is_number() ||
            !high->is_number())
            return Error{"key " + name + ": low_hz and high_hz must be numbers"};
        const CarrierRange range{low->get<double>(), high->get<double>()};
        if (!valid(range))
            return Error{"key " + name + ": not a carrier range (0 < low_hz <= high_hz <= 10 MHz)"};
        ranges[key] = range;
    }
    return ranges;
}

std::string carrier_ranges_path(std::string_view test_file_path) {
    return std::string(test_file_path) + ".carriers.json";
}

}  // namespace lumivex
