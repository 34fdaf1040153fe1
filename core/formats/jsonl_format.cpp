/*
 * Reads and writes one JSON object per line, each a signal with name, carrier_hz and durations_us.
 * read_jsonl screens each line's nesting with json_too_deep before nlohmann parses it. from_json
 * then checks the object's fields and its durations, and the first failing line stops the read.
 * write_jsonl dumps each signal in the same shape, with whole numbers as integers.
 */
#include "core/formats/jsonl_format.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace lumivex {

namespace {

using Code = FormatError::Code;
using nlohmann::json;

// Whole numbers as integers ("9000", not "9000.0").
json number(double value) {
    // Below 9e15 the value is under 2^53, so the cast to long long is exact: 9000.0 becomes 9000,
    // while 562.5 stays a double.
    if (value == std::floor(value) && std::fabs(value) < 9e15)
        return json(static_cast<long long>(value));
    return json(value);
}

// name is optional; carrier_hz may be missing or null for an unknown carrier; durations_us is
// required. The name is read first, so later errors can carry it.
std::optional<FormatError> from_json(const json& object, int line, Signal& signal) {
    if (!object.is_object())
        return FormatError{Code::BadJson, line, {}, "not an object"};
    if (const auto name = object.find("name"); name != object.end()) {
        if (!name->is_string())
            return FormatError{Code::BadJson, line, {}, "name is not a string"};
        signal.name = name->get<std::string>();
    }
    if (const auto carrier = object.find("carrier_hz");
        carrier != object.end() && !carrier->is_null()) {
        // Negative carriers are refused; 0 passes here.
        if (!carrier->is_number() || carrier->get<double>() < 0)
            return FormatError{Code::BadJson, line, signal.name, "carrier_hz is not a frequency"};
        signal.carrier_hz = carrier->get<double>();
    }
    const auto durations = object.find("durations_us");
    if (durations == object.end())
        return FormatError{Code::MissingField, line, signal.name, "durations_us"};
    if (!durations->is_array())
        return FormatError{Code::BadJson, line, signal.name, "durations_us is not a list"};
    for (const json& value : *durations) {
        if (!value.is_number())
            return FormatError{Code::BadNumber, line, signal.name, value.dump()};
        signal.durations_us.push_back(value.get<double>());
    }
    // The whole list is checked once, after all values are collected, with this line for any
    // error.
    return check_durations(signal, line);
}

}  // namespace

// Counts bracket depth outside strings, skipping the character after a backslash so an escaped
// quote does not end a string: [[{"a":"[["}]] peaks at 3. It runs before parsing, so a line that
// is too deep never reaches the parser.
bool json_too_deep(std::string_view line) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

FormatResult<SignalList> read_jsonl(std::string_view text) {
    SignalList signals;
    int line_number = 0;
    for (const std::string_view line : text_lines(text)) {
        ++line_number;
        // Blank lines are skipped but still counted, so error line numbers match the file.
        if (trim(line).empty())
            continue;
        if (json_too_deep(line))
            return FormatError{Code::BadJson,
                               line_number,
                               {},
                               "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
        // Parsed without exceptions: a bad line becomes a discarded value, which is refused as not
        // JSON.
        const json object = json::parse(line, nullptr, false);
        if (object.is_discarded())
            return FormatError{Code::BadJson, line_number, {}, "not JSON"};
        Signal signal;
        if (auto error = from_json(object, line_number, signal))
            return *error;
        signals.push_back(std::move(signal));
    }
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

FormatResult<std::string> write_jsonl(const SignalList& signals) {
    return write_each(signals, [](const Signal& signal, std::string& out) {
        json object = json::object();
        // Every field is always written: an empty name as "" and an unknown carrier as null.
        object["name"] = signal.name;
        object["carrier_hz"] = signal.carrier_hz ? number(*signal.carrier_hz) : json(nullptr);
        json durations = json::array();
        for (const double d : signal.durations_us)
            durations.push_back(number(d));
        object["durations_us"] = std::move(durations);
        // A name that is not UTF-8 (a file read as bytes) is written with
        // U+FFFD where its bytes are not, instead of failing.
        out += object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    });
}

}  // namespace lumivex
