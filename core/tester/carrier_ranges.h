// The carrier a key's remote must send, where the line checks it: a remote
// built with the wrong crystal sends the right levels on the wrong carrier,
// and a receiver tuned to the right one hears it badly. Only a source that
// measures the carrier (a wideband receiver, a logic analyzer, a photodiode)
// can check it; the capture box reports the envelope only.
//
// The ranges are kept beside the test file, in a file of their own:
//   {"carrier_ranges": 1, "keys": {"3": {"low_hz": 37500, "high_hz": 38500}}}
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/result.h"

namespace lumivex {

struct CarrierRange {
    double low_hz = 0;
    double high_hz = 0;

    bool operator==(const CarrierRange&) const = default;
};

// Key number (1..80) → the carrier it requires.
using CarrierRanges = std::map<int, CarrierRange>;

enum class CarrierCheck {
    NotRequired,  // the key has no range
    NotMeasured,  // the capture carries no measured carrier: not judged on it
    Inside,
    Outside,
};

CarrierCheck check_carrier(const CarrierRanges& ranges, int key, std::optional<double> measured_hz);

// The side file's text, and reading it back: a file that is not such a file,
// a key outside 1..80, a range that is not positive or whose low end is above
// its high end is refused whole, with the reason.
std::string carrier_ranges_text(const CarrierRanges& ranges);
Result<CarrierRanges> parse_carrier_ranges(std::string_view text);

// Where the ranges of a test file are kept: beside it, ".carriers.json" added.
std::string carrier_ranges_path(std::string_view test_file_path);

}  // namespace lumivex
