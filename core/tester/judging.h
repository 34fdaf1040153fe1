// Judging a capture against the learned keys: every learned key whose first
// compared levels all lie within the pass range of its own levels passes and
// gets a numbered report line; a capture that passes no key gets the "None"
// line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tester/carrier_ranges.h"
#include "core/tester/key_table.h"
#include "core/tester/test_file.h"
#include "core/text/result.h"
#include "core/text/words.h"

namespace lumivex {

// --- the pass tone
inline constexpr int kPassToneHz = 450;
inline constexpr int kPassToneMs = 100;

// Everything the tester keeps besides the hand-off area.
struct TesterState {
    KeyTable table;
    std::int32_t report_number = 1;  // the next report line's number
    std::uint8_t key_matched = 0;
    std::int32_t compare_key = 0;
    std::int32_t compare_count = 0;
};

// The tolerance of a pass range text: its text before the first "%" as a
// number, divided by 100 ("20%" gives 0.2). Nothing when there is no "%" or
// the text before it is not a number.
std::optional<double> parse_tolerance(std::string_view range_text);

// The verdict on one key: pass when compare_count is at least 1, the capture
// has at least compare_count levels and each of the first compare_count
// captured levels d lies within r - r*t <= d <= r + r*t of the key's level r.
bool compare_wave(const Key& key, int compare_count, std::span<const double> tester_levels,
                  int tester_level_count, double tolerance);

struct ReportLine {
    int key = 0;  // the passing key, 0 for the no-match line
    std::string text;
};

// Judges one capture against keys 1..80 in order. Each pass adds its line,
// raises the report number and flips the key's toggle (red when on, sky blue
// when off); no pass gives the no-match line. The lines come back in order.
std::vector<ReportLine> judge_capture(TesterState& state, std::span<const double> tester_levels,
                                      int tester_level_count, double tolerance, Language language);

// The same, where keys require a carrier: a key whose levels pass but whose
// range the capture's measured carrier lies outside does not pass (and is
// listed in wrong_carrier); a capture without a measured carrier is judged on
// its levels alone.
struct Judgement {
    std::vector<ReportLine> lines;
    std::vector<int> wrong_carrier;  // keys refused for their carrier alone
};
Judgement judge_capture(TesterState& state, std::span<const double> tester_levels,
                        int tester_level_count, double tolerance, Language language,
                        const CarrierRanges& ranges, std::optional<double> measured_carrier_hz);

// Opens a test file's text: read whole, then (only when it can be read) the
// table is cleared and loaded; "end_test" at its end switches tester_mode to
// test mode and recolours the selected key. Answers whether it was imported;
// a refused file changes nothing.
Result<bool, TestFileError> open_test_file(TesterState& state, TesterMode& tester_mode,
                                           std::string_view text);
// The same with the refusal in words of `language`.
Result<bool> open_test_file(TesterState& state, TesterMode& tester_mode, std::string_view text,
                            Language language);

}  // namespace lumivex
