#include "core/tester/judging.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace lumivex {
namespace {

// A learned key with these levels and limit.
void teach(KeyTable& table, int k, std::vector<double> levels, int limit, std::string name = "") {
    Key& key = table.key(k);
    learn_key(key, levels, static_cast<int>(levels.size()));
    key.key_level_limit = limit;
    if (!name.empty())
        key.name = std::move(name);
}

struct Capture {
    std::array<double, kMaxLevels> levels{};
    int count = 0;
    explicit Capture(std::vector<double> v) {
        std::copy(v.begin(), v.end(), levels.begin());
        count = static_cast<int>(v.size());
    }
};

TEST(PassRange, ToleranceIsTheNumberBeforeThePercentSign) {
    struct Case {
        const char* text;
        std::optional<double> tolerance;
    };
    const Case cases[] = {
        {"20%", 0.2},           {"1%", 0.01},           {"50%", 0.5},       {"12.5%", 0.125},
        {" 7 %", 0.07},         {"20%%", 0.2},          {"20% more", 0.2},  {"20", std::nullopt},
        {"%", std::nullopt},    {"abc%", std::nullopt}, {"", std::nullopt}, {"2,5%", std::nullopt},
        {"1e1%", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_tolerance(c.text), c.tolerance) << '"' << c.text << '"';
    }
}

TEST(CompareWave, BoundsOfTwentyPercentAroundALearnedThousandAreInclusive) {
    Key key;
    learn_key(key, std::vector<double>{1000}, 1);
    const std::pair<double, bool> cases[] = {
        {800, true},    {1200, true},    {1000, true}, {999.9, true},
        {799.9, false}, {1200.1, false}, {0, false},   {-1000, false},
    };
    for (auto [captured, passes] : cases) {
        const Capture capture({captured});
        EXPECT_EQ(compare_wave(key, 1, capture.levels, capture.count, 0.2), passes) << captured;
    }
}

TEST(CompareWave, ACountOfZeroNeverPasses) {
    Key key;
    learn_key(key, std::vector<double>{1000, 500}, 2);
    const Capture capture({1000, 500});
    EXPECT_FALSE(compare_wave(key, 0, capture.levels, capture.count, 0.2));
    EXPECT_FALSE(compare_wave(key, -3, capture.levels, capture.count, 0.2));
    EXPECT_TRUE(compare_wave(key, 2, capture.levels, capture.count, 0.2));
}

TEST(CompareWave, ALongerCapturePassesOnItsFirstComparedLevels) {
    Key key;
    learn_key(key, std::vector<double>{9000, 4500, 560, 1690}, 4);
    const Capture capture({9000, 4500, 560, 1690, 560, 40000, 123});
    EXPECT_TRUE(compare_wave(key, 4, capture.levels, capture.count, 0.2));
    // A difference within the compared levels still fails.
    const Capture wrong({9000, 4500, 560, 560, 560, 40000});
    EXPECT_FALSE(compare_wave(key, 4, wrong.levels, wrong.count, 0.2));
    EXPECT_TRUE(compare_wave(key, 3, wrong.levels, wrong.count, 0.2));
}

TEST(CompareWave, AShorterCaptureFailsWhateverEarlierCapturesLeftBehind) {
    Key key;
    learn_key(key, std::vector<double>{9000, 4500, 560, 1690}, 4);
    // The hand-off area still holds a whole earlier capture of this key; the
    // new capture rewrote only its first two levels.
    Capture capture({9000, 4500, 560, 1690});
    capture.count = 2;
    EXPECT_FALSE(compare_wave(key, 4, capture.levels, capture.count, 0.2));
    EXPECT_TRUE(compare_wave(key, 2, capture.levels, capture.count, 0.2));
}

TEST(JudgeCapture, TwoKeysLearnedFromOneButtonGiveTwoNumberedLinesAndColours) {
    TesterState state;
    const std::vector<double> levels{9000, 4500, 560, 1690};
    teach(state.table, 3, levels, 72, "VOL+");
    teach(state.table, 9, levels, 72, "VOL+ copy");
    teach(state.table, 20, {9000, 2250, 560, 96000}, 72, "other");
    state.report_number = 7;
    const Capture capture(levels);

    auto lines = judge_capture(state, capture.levels, capture.count, 0.2, Language::English);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].key, 3);
    EXPECT_EQ(lines[0].text, "7:  key VOL+ passed ");
    EXPECT_EQ(lines[1].key, 9);
    EXPECT_EQ(lines[1].text, "8:  key VOL+ copy passed ");
    EXPECT_EQ(state.report_number, 9);
    EXPECT_EQ(state.key_matched, 1);
    EXPECT_EQ(state.table.key(3).colour, PanelColour::Red);
    EXPECT_EQ(state.table.key(3).key_toggle, 1);
    EXPECT_EQ(state.table.key(20).colour, PanelColour::SkyBlue);
    EXPECT_EQ(state.table.key(20).key_toggle, 0);

    // The next pass turns them back to sky blue; in Chinese.
    lines = judge_capture(state, capture.levels, capture.count, 0.2, Language::Chinese);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "9:  VOL+键PASS ");
    EXPECT_EQ(lines[1].text, "10:  VOL+ copy键PASS ");
    EXPECT_EQ(state.table.key(3).colour, PanelColour::SkyBlue);
    EXPECT_EQ(state.table.key(3).key_toggle, 0);
}

TEST(JudgeCapture, ACaptureMatchingNothingGivesTheNoneLineAndTheNumberKeepsCounting) {
    TesterState state;
    teach(state.table, 1, {9000, 4500}, 72);
    const Capture capture({2400, 600});
    auto lines = judge_capture(state, capture.levels, capture.count, 0.2, Language::English);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].key, 0);
    EXPECT_EQ(lines[0].text, "1:  None ");
    EXPECT_EQ(state.key_matched, 0);
    lines = judge_capture(state, capture.levels, capture.count, 0.2, Language::Chinese);
    EXPECT_EQ(lines.at(0).text, "2:  无 ");
    EXPECT_EQ(state.report_number, 3);
    EXPECT_EQ(state.table.key(1).colour, PanelColour::SkyBlue);
}

TEST(JudgeCapture, TheComparedCountIsTheSmallerOfLimitAndCount) {
    TesterState state;
    // Limit 2: only the lead code decides, so the wrong tail still passes.
    teach(state.table, 1, {9000, 4500, 560, 1690}, 2, "limited");
    // Limit 0 (a key never flashed): never passes.
    teach(state.table, 2, {9000, 4500, 560, 1690}, 0, "no limit");
    // A key learned from a capture without levels never passes.
    teach(state.table, 3, {}, 72, "empty");
    // Unlearned keys are not judged, even with matching levels left behind.
    teach(state.table, 4, {9000, 4500}, 72, "cleared");
    clear_key(state.table.key(4));
    const Capture capture({9000, 4500, 560, 560});
    const auto lines = judge_capture(state, capture.levels, capture.count, 0.2, Language::English);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "1:  key limited passed ");
    EXPECT_EQ(state.compare_key, 80);
}

// A remote with the wrong crystal: the right levels on the wrong carrier.
TEST(JudgeCapture, AKeyRequiringACarrierPassesOnlyOnAMeasuredCarrierInItsRange) {
    const std::vector<double> levels{9000, 4500, 560, 1690};
    const CarrierRanges ranges{{3, {37'500, 38'500}}};
    struct Case {
        std::optional<double> measured;
        std::vector<int> passing;
        std::vector<int> wrong_carrier;
    };
    for (const Case& c :
         {Case{38'000, {3, 9}, {}}, Case{37'500, {3, 9}, {}}, Case{38'500, {3, 9}, {}},
          Case{36'000, {9}, {3}}, Case{40'000, {9}, {3}}, Case{std::nullopt, {3, 9}, {}}}) {
        TesterState state;
        teach(state.table, 3, levels, 72, "needs 38k");
        teach(state.table, 9, levels, 72, "any carrier");
        const Capture capture(levels);
        const Judgement judged = judge_capture(state, capture.levels, capture.count, 0.2,
                                               Language::English, ranges, c.measured);
        std::vector<int> passing;
        for (const ReportLine& line : judged.lines)
            passing.push_back(line.key);
        EXPECT_EQ(passing, c.passing) << c.measured.value_or(0);
        EXPECT_EQ(judged.wrong_carrier, c.wrong_carrier) << c.measured.value_or(0);
        EXPECT_EQ(state.table.key(3).key_toggle, c.wrong_carrier.empty() ? 1 : 0);
    }
    // The only key refused for its carrier: the capture matched nothing.
    TesterState state;
    teach(state.table, 3, levels, 72, "needs 38k");
    const Capture capture(levels);
    const Judgement judged = judge_capture(state, capture.levels, capture.count, 0.2,
                                           Language::English, ranges, 36'000.0);
    ASSERT_EQ(judged.lines.size(), 1u);
    EXPECT_EQ(judged.lines[0].text, "1:  None ");
    EXPECT_EQ(judged.wrong_carrier, std::vector<int>{3});
}

TEST(CarrierRanges, TheSideFileKeepsTheRangesAndRefusesWhatIsNoRange) {
    const CarrierRanges ranges{{1, {37'000, 39'000}}, {80, {55'500.5, 56'500}}};
    EXPECT_EQ(*parse_carrier_ranges(carrier_ranges_text(ranges)), ranges);
    EXPECT_EQ(carrier_ranges_path("/line/remote.txt"), "/line/remote.txt.carriers.json");
    for (const char* refused : {
             "",
             "[]",
             R"({"keys": {}})",
             R"({"carrier_ranges": 2, "keys": {}})",
             R"({"carrier_ranges": 1})",
             R"({"carrier_ranges": 1, "keys": {"0": {"low_hz": 1, "high_hz": 2}}})",
             R"({"carrier_ranges": 1, "keys": {"81": {"low_hz": 1, "high_hz": 2}}})",
             R"({"carrier_ranges": 1, "keys": {"x": {"low_hz": 1, "high_hz": 2}}})",
             R"({"carrier_ranges": 1, "keys": {"99999999999": {"low_hz": 1, "high_hz": 2}}})",
             R"({"carrier_ranges": 1, "keys": {"1": {"low_hz": 39000, "high_hz": 37000}}})",
             R"({"carrier_ranges": 1, "keys": {"1": {"low_hz": 0, "high_hz": 37000}}})",
             R"({"carrier_ranges": 1, "keys": {"1": {"low_hz": "37000", "high_hz": 39000}}})",
             R"({"carrier_ranges": 1, "keys": {"1": {"low_hz": 37000, "high_hz": 1e300}}})",
             R"({"carrier_ranges": 1, "keys": {"1": [37000, 39000]}})",
         }) {
        EXPECT_FALSE(parse_carrier_ranges(refused)) << refused;
    }
}

TEST(OpenTestFile, AnImportSwitchesToTestModeAndRecoloursTheSelectedKey) {
    TesterState state;
    state.table.selected_key = 7;
    TesterMode mode = TesterMode::Learn;
    auto imported =
        open_test_file(state, mode, "P7_test NVOL+ W2 MAX60\r\n1H_9000 2L_4500 \r\nend_test\r\n",
                       Language::English);
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_TRUE(*imported);
    EXPECT_EQ(mode, TesterMode::Test);
    EXPECT_EQ(state.table.key(7).colour, PanelColour::LightBlue);

    // Without "end_test" the records load but the mode stays.
    mode = TesterMode::Learn;
    imported = open_test_file(state, mode, "P7_test NVOL+ W2 MAX60\r\n1H_9000 2L_4500 \r\n",
                              Language::English);
    ASSERT_TRUE(imported);
    EXPECT_FALSE(*imported);
    EXPECT_EQ(mode, TesterMode::Learn);
    EXPECT_EQ(state.table.key(7).key_learned, 1);
    EXPECT_EQ(state.table.key(7).colour, PanelColour::SkyBlue);
}

}  // namespace
}  // namespace lumivex
