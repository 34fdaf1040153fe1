#include "core/tester/judging.h"

#include <algorithm>

#include "core/capture/level_line.h"
#include "core/tester/test_file.h"
#include "core/tester/tester_texts.h"

namespace lumivex {

std::optional<double> parse_tolerance(std::string_view range_text) {
    const auto percent = range_text.find('%');
    if (percent == std::string_view::npos)
        return std::nullopt;
    std::string_view number = range_text.substr(0, percent);
    while (!number.empty() && (number.front() == ' ' || number.front() == '\t'))
        number.remove_prefix(1);
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t'))
        number.remove_suffix(1);
    double percent_value = 0;
    if (!parse_number(number, percent_value))
        return std::nullopt;
    return percent_value / 100;
}

bool compare_wave(const Key& key, int compare_count, std::span<const double> tester_levels,
                  int tester_level_count, double tolerance) {
    // A capture shorter than the compared count fails: its missing levels are
    // never taken from what an earlier capture left behind.
    if (compare_count < 1 || tester_level_count < compare_count ||
        static_cast<std::size_t>(compare_count) > tester_levels.size() ||
        compare_count > kMaxLevels) {
        return false;
    }
    for (int j = 0; j < compare_count; ++j) {
        const double r = key.key_levels[static_cast<std::size_t>(j)];
        const double d = tester_levels[static_cast<std::size_t>(j)];
        const double upper = r + r * tolerance;
        const double lower = r - r * tolerance;
        if (d > upper || d < lower)
            return false;
    }
    return true;
}

std::vector<ReportLine> judge_capture(TesterState& state, std::span<const double> tester_levels,
                                      int tester_level_count, double tolerance, Language language) {
    return judge_capture(state, tester_levels, tester_level_count, tolerance, language, {},
                         std::nullopt)
        .lines;
}

Judgement judge_capture(TesterState& state, std::span<const double> tester_levels,
                        int tester_level_count, double tolerance, Language language,
                        const CarrierRanges& ranges, std::optional<double> measured_carrier_hz) {
    Judgement judged;
    state.key_matched = 0;
    for (int k = 1; k <= kKeyCount; ++k) {
        Key& key = state.table.key(k);
        state.compare_count = std::min(key.key_level_limit, key.key_level_count);
        state.compare_key = k;
        if (key.key_learned != 1)
            continue;
        if (!compare_wave(key, state.compare_count, tester_levels, tester_level_count, tolerance))
            continue;
        if (check_carrier(ranges, k, measured_carrier_hz) == CarrierCheck::Outside) {
            judged.wrong_carrier.push_back(k);
            continue;
        }
        judged.lines.push_back({k, pass_report_line(state.report_number, key.name, language)});
        state.key_matched = 1;
        ++state.report_number;
        key.key_toggle = key.key_toggle == 1 ? 0 : 1;
        key.colour = key.key_toggle == 1 ? PanelColour::Red : PanelColour::SkyBlue;
    }
    if (state.key_matched == 0) {
        judged.lines.push_back({0, none_report_line(state.report_number, language)});
        ++state.report_number;
    }
    return judged;
}

Result<bool, TestFileError> open_test_file(TesterState& state, TesterMode& tester_mode,
                                           std::string_view text) {
    auto content = parse_test_file(text);
    if (!content)
        return content.failure();
    load_test_file(state.table, *content);
    if (content->imported) {
        tester_mode = TesterMode::Test;
        compare_color(state.table);
    }
    return content->imported;
}

Result<bool> open_test_file(TesterState& state, TesterMode& tester_mode, std::string_view text,
                            Language language) {
    auto imported = open_test_file(state, tester_mode, text);
    if (!imported)
        return Error{describe(imported.failure(), language)};
    return *imported;
}

}  // namespace lumivex
