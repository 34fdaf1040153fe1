// The fast JSON-line reader identify --jsonl uses against the general JSON
// parser: a line the fast reader takes is a JSON object the general parser
// reads to the same id, carrier, duty cycle and durations.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/formats/jsonl_format.h"
#include "core/formats/jsonl_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Json = nlohmann::ordered_json;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    lumivex::DurationsLine read;
    // Only lines the fast reader accepts are checked; refused lines end the run quietly.
    if (!lumivex::read_durations_line(line, read))
        return 0;
    // An accepted line must not be one that json_too_deep flags.
    if (lumivex::json_too_deep(line))
        __builtin_trap();
    // With no callback and exceptions off, bad input gives a discarded value rather than a throw.
    const Json doc = Json::parse(line, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        __builtin_trap();
    const auto id = doc.find("id");
    // The id must be present in both or in neither, and when present the fast reader's id text
    // must parse to the same JSON value.
    if ((id == doc.end()) != !read.id_json.has_value() ||
        (id != doc.end() && *id != Json::parse(*read.id_json)))
        __builtin_trap();
    const auto carrier = doc.find("carrier_hz");
    // A carrier counts only as a positive number: 0, -1 or "38000" must all leave carrier_hz
    // empty.
    const bool has_carrier =
        carrier != doc.end() && carrier->is_number() && carrier->get<double>() > 0;
    if (has_carrier != read.carrier_hz.has_value() ||
        (has_carrier && carrier->get<double>() != *read.carrier_hz))
        __builtin_trap();
    const auto duty = doc.find("duty_cycle");
    // The duty cycle counts only in (0, 1], so 1.5 must leave duty_cycle empty.
    const bool has_duty = duty != doc.end() && duty->is_number() && duty->get<double>() > 0 &&
                          duty->get<double>() <= 1;
    if (has_duty != read.duty_cycle.has_value() ||
        (has_duty && duty->get<double>() != *read.duty_cycle))
        __builtin_trap();
    const auto durations = doc.find("durations_us");
    if (durations == doc.end() || !durations->is_array() ||
        durations->size() != read.durations_us.size())
        __builtin_trap();
    for (std::size_t k = 0; k < read.durations_us.size(); ++k) {
        const Json& d = (*durations)[k];
        // The signbit check tells -0.0 from 0.0, which compare equal.
        if (!d.is_number() || !(d.get<double>() >= 0) || d.get<double>() != read.durations_us[k] ||
            std::signbit(d.get<double>()) != std::signbit(read.durations_us[k]))
            __builtin_trap();
    }
    return 0;
}
