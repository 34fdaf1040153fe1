// Compares what the fast JSON-line reader read with what the general parser
// reads from the same line, as identify --jsonl takes it.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/formats/jsonl_format.h"
#include "core/formats/jsonl_line.h"

namespace lumivex {

// Same value as kMaxJsonDepth, so the nesting test can build lines at the limit and one level past
// it.
inline constexpr int kMaxJsonDepthForTest = kMaxJsonDepth;

namespace test {

inline void expect_as_general_parser(const std::string& line, const DurationsLine& read) {
    using Json = nlohmann::ordered_json;
    const Json doc = Json::parse(line, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << line;
    ASSERT_TRUE(doc.is_object()) << line;
    ASSERT_FALSE(json_too_deep(line)) << line;
    // A missing id counts as null; the raw id text the fast reader kept is parsed again, so its
    // spacing does not matter.
    const Json id = doc.contains("id") ? doc["id"] : Json(nullptr);
    EXPECT_EQ(read.id_json ? Json::parse(*read.id_json) : Json(nullptr), id) << line;
    std::optional<double> carrier;
    // Only a positive number counts: -38000, -0, null and "38 kHz" all expect no carrier.
    if (auto it = doc.find("carrier_hz");
        it != doc.end() && it->is_number() && it->get<double>() > 0)
        carrier = it->get<double>();
    EXPECT_EQ(read.carrier_hz, carrier) << line;
    std::optional<double> duty;
    // Kept only within (0, 1]: 1 stays, while 0 and 1.5 expect none.
    if (auto it = doc.find("duty_cycle");
        it != doc.end() && it->is_number() && it->get<double>() > 0 && it->get<double>() <= 1)
        duty = it->get<double>();
    EXPECT_EQ(read.duty_cycle, duty) << line;
    std::vector<double> durations;
    // The comparison is exact, so the fast reader must round forms such as 4.5e3 or
    // 0.30000000000000004 as the general parser does.
    for (const Json& d : doc["durations_us"])
        durations.push_back(d.get<double>());
    ASSERT_EQ(read.durations_us.size(), durations.size()) << line;
    for (std::size_t k = 0; k < durations.size(); ++k)
        EXPECT_EQ(read.durations_us[k], durations[k]) << line << " item " << k;  // bit for bit
}

}  // namespace test
}  // namespace lumivex
