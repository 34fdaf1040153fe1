/*
 * Tests the operator-facing texts built from a learned key table: why a capture matched no key,
 * warnings about keys that cannot be told apart or compare nothing, per-unit summaries, storage
 * problems and out-of-turn presses. Each test fixture teaches keys 1 to 4 from `remote_key`
 * captures and renames key 3 to `VOL+`, so the texts show both the default `K<n>` names and a
 * custom name. English output is checked word for word, and Chinese output by a phrase that must
 * appear.
 */
#include "core/records/line_texts.h"

#include <gtest/gtest.h>

#include "tests/core/records/records_support.h"

namespace lumivex {
namespace {

using test::remote_key;
using test::teach_key;

class LineTextsTest : public testing::Test {
  protected:
    // Keys 1, 2 and 4 keep their default names, which show up in the texts as `K1`, `K2` and `K4`.
    void SetUp() override {
        for (int k = 1; k <= 4; ++k)
            teach_key(table, k, remote_key(k));
        table.key(3).name = "VOL+";
    }
    // Finds the closest key over the whole capture at a 20% tolerance and builds the no-match
    // explanation from it. Level positions in the text are 1-based, so index 3 shows as level 4.
    std::string explain(const std::vector<double>& capture, Language language) {
        const int count = static_cast<int>(capture.size());
        return none_explanation(table, closest_key(table, capture, count, 0.2), capture, count, 0.2,
                                language);
    }
    KeyTable table;
};

bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST_F(LineTextsTest, NoneNamesTheClosestKeyItsFirstLevelOutsideAndBothProtocols) {
    // Key 3 with the first bit's space tripled: 560 us becomes 1680, a 1-bit.
    // The capture still decodes, to another address.
    std::vector<double> capture = remote_key(3);
    capture[3] *= 3.0;
    const std::string text = explain(capture, Language::English);
    // The pass range covers all 68 levels of a learned key at ±20%, and exactly one level, the
    // tripled space, falls outside it.
    EXPECT_TRUE(has(text, "Closest key: 3 VOL+ (1 levels outside the pass range of 68, ±20%)"))
        << text;
    EXPECT_TRUE(has(text,
                    "First level outside: level 4: learned 560 µs, measured 1680 µs, "
                    "+200.0%"))
        << text;
    EXPECT_TRUE(has(text, "Key 3 VOL+: NEC address 0x10 command 0x03")) << text;
    EXPECT_TRUE(has(text, "Capture: NEC")) << text;
    // Only the protocol name is printed for the capture, because it decodes to a different address
    // and command than key 3.
    EXPECT_FALSE(has(text, "Capture: NEC address 0x10 command 0x03")) << text;

    const std::string zh = explain(capture, Language::Chinese);
    EXPECT_TRUE(has(zh, "最接近的按键: 3 VOL+")) << zh;
    EXPECT_TRUE(has(zh, "学习值 560 µs")) << zh;
}

TEST_F(LineTextsTest, NoneOfAShortCaptureSaysItEnded) {
    std::vector<double> capture = remote_key(2);
    // With 30 levels kept, the first level missing from the capture is level 31. The text must say
    // the capture had ended rather than give a measured value.
    capture.resize(30);
    const std::string text = explain(capture, Language::English);
    EXPECT_TRUE(has(text, "level 31: learned")) << text;
    EXPECT_TRUE(has(text, "the capture had ended")) << text;
    EXPECT_TRUE(has(text, "Capture: no known protocol")) << text;
}

TEST_F(LineTextsTest, NoneWithoutLearnedKeysSaysSo) {
    const KeyTable empty;
    // With no learned keys there is no closest key, so `std::nullopt` is passed and the
    // explanation is one fixed sentence.
    const std::vector<double> capture = remote_key(1);
    EXPECT_EQ(none_explanation(empty, std::nullopt, capture, 68, 0.2, Language::English),
              "No learned key to compare with");
}

TEST_F(LineTextsTest, TooCloseWarningNamesBothKeysAndThePassRange) {
    // An empty list of clashing keys gives an empty string, so callers can print it
    // unconditionally. A tolerance of 0.25 is shown as 25%.
    EXPECT_EQ(too_close_warning(table, 3, {}, 0.2, Language::English), "");
    const std::string text = too_close_warning(table, 3, {1, 4}, 0.25, Language::English);
    EXPECT_EQ(text,
              "Warning: key 3 VOL+ cannot be told apart at the pass range 25% from: 1 K1, 4 K4");
    EXPECT_TRUE(has(too_close_warning(table, 3, {1}, 0.25, Language::Chinese), "无法区分"));
}

TEST_F(LineTextsTest, UnitSummaryListsMissingRepeatedAndOutOfOrderKeys) {
    UnitOutcome outcome;
    outcome.missing = {3};
    // A key repeated twice is listed twice, once for each repeat, not folded into one entry.
    outcome.repeated = {2, 2};
    outcome.out_of_order = {4};
    EXPECT_EQ(unit_summary(table, outcome, Language::English),
              "Missing: 3 VOL+; Repeated: 2 K2, 2 K2; Out of order: 4 K4");
    EXPECT_EQ(unit_summary(table, UnitOutcome{}, Language::English), "");
    // The last argument is the repeat count, appended as `×2` only when it is non-zero.
    EXPECT_EQ(unit_key_text(table, 3, UnitKeyState::Missing, 0, Language::English),
              "✘ 3 VOL+ - missing");
    EXPECT_EQ(unit_key_text(table, 2, UnitKeyState::Passed, 2, Language::English),
              "✔ 2 K2 - passed, repeated ×2");
}

TEST_F(LineTextsTest, StoreProblemSaysTestingGoesOnAndHowManyRecordsWait) {
    // `DiskFull` on the records file, with three records waiting: the text must say testing
    // continues and how many records are held in memory.
    const RecordError full{RecordError::Code::DiskFull, "records.sqlite", 0, {}, {}};
    const std::string text = store_problem(full, 3, Language::English);
    EXPECT_TRUE(has(text, "The disk is full")) << text;
    EXPECT_TRUE(has(text, "3 records kept in memory")) << text;
    EXPECT_TRUE(has(text, "testing goes on")) << text;
    EXPECT_TRUE(has(store_problem(full, 3, Language::Chinese), "测试继续"));
}

TEST_F(LineTextsTest, KeysThatCompareNoLevelsAreNamedInTheWarningAndTheExplanation) {
    EXPECT_EQ(limit_zero_warning(table, {}, Language::English), "");
    // A level limit of 0 means the key compares no levels. `keys_comparing_nothing` then finds key
    // 3, and the explanation for a perfect capture of key 3 says why it still never passes.
    table.key(3).key_level_limit = 0;
    EXPECT_EQ(limit_zero_warning(table, keys_comparing_nothing(table), Language::English),
              "Warning: these keys compare no levels (level limit 0) and can never pass: 3 VOL+. "
              "Set the level limit and learn them again.");
    const std::string text = explain(remote_key(3), Language::English);
    EXPECT_TRUE(has(text,
                    "Closest key: 3 VOL+'s levels match the capture, but its level limit is "
                    "0: it compares no levels and never passes\nCapture: NEC"))
        << text;
    EXPECT_TRUE(has(explain(remote_key(3), Language::Chinese), "检测电平数量为 0"));
}

TEST_F(LineTextsTest, AnOutOfTurnPressNamesTheKeyAndTheKeyWaitedFor) {
    // The fields are the event, the key pressed and the key the sequence is waiting for.
    const SequenceMark early{SequenceEvent::PassedOutOfOrder, 2, 4};
    EXPECT_EQ(out_of_turn_text(table, early, Language::English),
              "out of order: key 2 K2, waiting for key 4 K4");
    const SequenceMark again{SequenceEvent::Repeated, 3, 4};
    EXPECT_EQ(out_of_turn_text(table, again, Language::English),
              "pressed again: key 3 VOL+, waiting for key 4 K4");
    EXPECT_EQ(out_of_turn_text(table, again, Language::Chinese),
              "重复按下: 按键 3 VOL+, 等待按键 4 K4");
}

}  // namespace
}  // namespace lumivex
