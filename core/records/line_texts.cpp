/*
 * Builds the messages shown to the line station's operator in either language: why a capture
 * matched no learned key, which keys cannot be told apart, carrier mismatches, the progress of a
 * key sequence and of a unit, and problems storing records. Each message is put together from
 * Wording constants, read with in(language) or filled through fill_in's %1..%3 slots, joined with
 * numbers from small snprintf helpers and key names from key_label. Captures and learned keys are
 * named by the protocol that protocols::identify finds in their levels. add_line_wordings lists
 * the wordings for the text index, so each new constant must also be added to one of its two
 * lists.
 */
#include "core/records/line_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/protocols/identify.h"

namespace lumivex {

namespace {

// These pieces are joined directly to numbers, so their leading and trailing spaces matter. For
// example, none_explanation gives "Closest key: 3 Power (2 levels outside the pass range of 12,
// ±10%)".
constexpr Wording kClosestKey{"line.closest_key", "最接近的按键: ", "Closest key: "};
constexpr Wording kLevelsOut{"line.levels_out", " 个电平超出范围, 共比较 ",
                             " levels outside the pass range of "};
constexpr Wording kFirstOut{"line.first_out", "第一个超出的电平: 第 ",
                            "First level outside: level "};
constexpr Wording kLearned{"line.learned", "学习值 ", "learned "};
constexpr Wording kMeasured{"line.measured", "实测 ", "measured "};
constexpr Wording kEnded{"line.ended", "实测波形已结束", "the capture had ended"};
constexpr Wording kCapture{"line.capture", "实测: ", "Capture: "};
constexpr Wording kKeyWord{"line.key_word", "按键 ", "Key "};
constexpr Wording kUnknownProtocol{"line.unknown_protocol", "未识别的协议", "no known protocol"};
constexpr Wording kAddress{"line.address", " 地址 ", " address "};
constexpr Wording kCommand{"line.command", " 命令 ", " command "};
constexpr Wording kNoLearnedKey{"line.no_learned_key", "没有可比较的已学习按键",
                                "No learned key to compare with"};
// kTooClose, kTooCloseMiddle and kTooCloseEnd are the three pieces of too_close_warning, with the
// key label, the percentage and the list of keys placed between them.
constexpr Wording kTooClose{"line.too_close", "警告: 按键 ", "Warning: key "};
constexpr Wording kTooCloseMiddle{"line.too_close_middle", " 与以下按键在通过范围 ",
                                  " cannot be told apart at the pass range "};
constexpr Wording kTooCloseEnd{"line.too_close_end", " 内无法区分: ", " from: "};
// These four state words are listed in the same order as kStates in unit_key_text, which picks one
// of them by the numeric value of UnitKeyState.
constexpr Wording kStateWaiting{"line.state_waiting", "等待", "waiting"};
constexpr Wording kStatePassed{"line.state_passed", "通过", "passed"};
constexpr Wording kStateOutOfOrder{"line.state_out_of_order", "通过 (顺序错误)",
                                   "passed out of order"};
constexpr Wording kStateMissing{"line.state_missing", "缺失", "missing"};
constexpr Wording kRepeated{"line.repeated", "重复", "repeated"};
constexpr Wording kNoMatch{"line.no_match", "没有匹配本机按键, 应按 ",
                           "no key of the unit passed; due: "};
constexpr Wording kUnitOver{"line.unit_over", "本机已结束", "the unit is finished"};
constexpr Wording kDue{"line.due", ", 应按 ", ", due: "};
constexpr Wording kMissing{"line.missing", "缺失: ", "Missing: "};
constexpr Wording kRepeatedList{"line.repeated_list", "重复: ", "Repeated: "};
constexpr Wording kOutOfOrderList{"line.out_of_order_list", "顺序错误: ", "Out of order: "};
// store_problem appends this after the count of waiting records; kNoRecordsLost is used instead
// when nothing is waiting.
constexpr Wording kWaitingRecords{"line.waiting_records",
                                  " 条记录暂存内存, 数据库恢复后写入; 测试继续",
                                  " records kept in memory until the database works again; "
                                  "testing goes on"};
constexpr Wording kNoRecordsLost{"line.no_records_lost", "测试继续", "testing goes on"};
// Used when the closest key has a level limit of 0: its levels agree with the capture, but with no
// levels compared it can never pass.
constexpr Wording kLimitZeroMatch{
    "line.limit_zero_match",
    " 的电平与实测相符, 但其检测电平数量为 0: 不比较任何电平, 永远不会通过",
    "'s levels match the capture, but its level limit is 0: it compares no levels and never "
    "passes"};
constexpr Wording kLimitZeroWarning{
    "line.limit_zero_warning", "警告: 以下按键的检测电平数量为 0, 不比较任何电平, 永远不会通过: ",
    "Warning: these keys compare no levels (level limit 0) and "
    "can never pass: "};
constexpr Wording kLimitZeroAdvice{"line.limit_zero_advice", "。请设置检测电平数量后重新学习。",
                                   ". Set the level limit and learn them again."};
constexpr Wording kOutOfOrderPress{"line.out_of_order_press", "顺序错误: 按键 ",
                                   "out of order: key "};
constexpr Wording kRepeatedPress{"line.repeated_press", "重复按下: 按键 ", "pressed again: key "};
constexpr Wording kWaitingFor{"line.waiting_for", ", 等待按键 ", ", waiting for key "};
constexpr Wording kNotRecordedText{"line.not_recorded_text", "记录未保存: 此结果不算合格, 请重测",
                                   "The record was not saved: this result does not count; test "
                                   "again"};
// %1 is the record count, %2 the database and %3 the spill file (or, in kSpillFailed, the reason);
// fill_in puts the values in these slots.
constexpr Wording kSpillKept{"line.spill_kept", "%1 条记录无法写入 %2, 已保存到 %3, 下次启动时写入",
                             "%1 records could not be written to %2; they are kept in %3 and "
                             "written at the next start"};
constexpr Wording kSpillFailed{"line.spill_failed",
                               "%1 条记录既无法写入 %2, 也无法保存到旁边的文件 (%3). "
                               "退出将丢失这些记录. 仍要退出吗?",
                               "%1 records can neither be written to %2 nor kept in a file "
                               "beside it (%3). Exiting loses them. Exit anyway?"};
constexpr Wording kTakenIn{"line.taken_in", "%1 条上次退出时未写入的记录已写入 %2",
                           "%1 records left waiting at the last exit were written to %2"};
// Joins the parts of unit_summary and the two halves of store_problem.
constexpr std::string_view kSeparator = "; ";

// Fixed-point text with the given number of decimals, rounded by snprintf; for example,
// number(1234.56, 0) gives "1235" and number(0.1 * 100, 0) gives "10".
std::string number(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Always shows a sign and one decimal: 5 gives "+5.0%" and -3.14 gives "-3.1%".
std::string signed_percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f%%", value);
    return text;
}

// Uppercase hex with at least two digits: 10 gives "0x0A" and 500 gives "0x1F4". The 16-byte
// buffer holds "0x", eight digits and the terminator.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Names the protocol of the frame that identify picks as the key frame, followed by the address
// and command when the frame has them, for example the protocol name followed by " address 0x04
// command 0x08". When there is no key frame, the text is kUnknownProtocol.
std::string protocol_text(std::span<const double> levels, Language language) {
    const protocols::Identification found = protocols::identify(levels);
    const protocols::IdentifiedFrame* frame = found.key_frame();
    if (frame == nullptr)
        return std::string(kUnknownProtocol.in(language));
    std::string text(frame->protocol);
    if (const auto a = frame->address())
        text += std::string(kAddress.in(language)) + hex(*a);
    if (const auto c = frame->command())
        text += std::string(kCommand.in(language)) + hex(*c);
    return text;
}

// Key labels joined with ", ", for example "3 Power, 7"; an empty list gives an empty string.
std::string key_list(const KeyTable& table, const std::vector<int>& keys) {
    std::string text;
    for (const int k : keys) {
        if (!text.empty())
            text += ", ";
        text += key_label(table, k);
    }
    return text;
}

}  // namespace

// The number alone when the name is empty or repeats the number: key 3 named "Power" gives "3
// Power", and key 3 named "3" gives "3".
std::string key_label(const KeyRef& key) {
    const std::string number = std::to_string(key.number);
    return key.name.empty() || key.name == number ? number : number + " " + key.name;
}

// Gives "-" when is_key refuses k, so a number that is not a key is never passed to table.key.
std::string key_label(const KeyTable& table, int k) {
    return KeyTable::is_key(k) ? key_label(KeyRef{k, table.key(k).name}) : "-";
}

// Explains why no key passed. It first gives a header comparing the closest key's out-of-range
// levels with the levels compared, then the first level that missed, then the protocol of the
// capture and of the learned key. tolerance is a fraction, so 0.1 prints as "±10%".
std::string none_explanation(const KeyTable& table, const std::optional<KeyDeviation>& closest,
                             std::span<const double> levels, int level_count, double tolerance,
                             Language language) {
    if (!closest)
        return std::string(kNoLearnedKey.in(language));
    // Clamps level_count to 0..levels.size() so that levels.first stays in range: 40 with 30
    // captured levels gives 30, and -1 gives 0.
    const auto count =
        static_cast<std::size_t>(std::clamp(level_count, 0, static_cast<int>(levels.size())));
    const Key& key = table.key(closest->key);
    const auto in = [language](const Wording& w) { return std::string(w.in(language)); };
    // With a level limit of 0, no level comparison exists to report, so only the key, the
    // limit-zero note and the capture's protocol are given.
    if (closest->limit_zero) {
        return in(kClosestKey) + key_label(table, closest->key) + in(kLimitZeroMatch) + "\n" +
               in(kCapture) + protocol_text(levels.first(count), language);
    }
    std::string text = in(kClosestKey) + key_label(table, closest->key) + " (" +
                       std::to_string(closest->out_count) + in(kLevelsOut) +
                       std::to_string(closest->compared) + ", ±" + number(tolerance * 100, 0) +
                       "%)\n";
    // Example: "First level outside: level 5: learned 560 µs, measured 620 µs, +10.7%". When there
    // is no measured value, the capture ran out before that level, and kEnded replaces the
    // measured part.
    if (const auto& miss = closest->first_out) {
        text += in(kFirstOut) + std::to_string(miss->level) + ": " + in(kLearned) +
                number(miss->learned, 0) + " µs, ";
        text += miss->measured ? in(kMeasured) + number(*miss->measured, 0) + " µs, " +
                                     signed_percent(miss->percent)
                               : in(kEnded);
        text += "\n";
    }
    // The capture is identified from only its first count levels, while the learned key is
    // identified from all of its levels.
    text += in(kCapture) + protocol_text(levels.first(count), language) + "\n";
    text += in(kKeyWord) + key_label(table, closest->key) + ": " +
            protocol_text(key.levels(), language);
    return text;
}

// Gives an empty string when no key is too close; otherwise, for example, "Warning: key 3 Power
// cannot be told apart at the pass range 10% from: 4, 7".
std::string too_close_warning(const KeyTable& table, int k, const std::vector<int>& close,
                              double tolerance, Language language) {
    if (close.empty())
        return {};
    return std::string(kTooClose.in(language)) + key_label(table, k) +
           std::string(kTooCloseMiddle.in(language)) + number(tolerance * 100, 0) + "%" +
           std::string(kTooCloseEnd.in(language)) + key_list(table, close);
}

namespace {

constexpr Wording kWrongCarrier{"line.wrong_carrier",
                                "载波错误 %1 kHz: ", "Wrong carrier %1 kHz: "};
constexpr Wording kRequiresCarrier{"line.requires_carrier", "按键 %1 要求 %2-%3 kHz",
                                   "key %1 requires %2-%3 kHz"};
constexpr Wording kCarrierNotMeasured{"line.carrier_not_measured",
                                      "此信号源不测量载波: 按键的载波范围未检查",
                                      "This source measures no carrier: the keys' carrier ranges "
                                      "are not checked"};
constexpr Wording kCarrierRangesUnreadable{"line.carrier_ranges_unreadable",
                                           "测试文件旁的载波范围文件无法读取, 不检查载波: %1",
                                           "The carrier ranges beside the test file cannot be "
                                           "read; the carrier is not checked: %1"};
constexpr Wording kCarrierRangesNotSaved{"line.carrier_ranges_not_saved",
                                         "载波范围未能保存在测试文件旁: %1",
                                         "The carrier ranges could not be saved beside the test "
                                         "file: %1"};
constexpr Wording kCarrierRangeRefused{"line.carrier_range_refused",
                                       "按键 %1: 不是载波范围 (两格都填 kHz 数, 最低不高于最高)",
                                       "Key %1: not a carrier range (both kHz numbers, from not "
                                       "above to)"};

// Hz to kHz with one decimal: 38000 gives "38.0".
std::string khz(double hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", hz / 1000);
    return text;
}

}  // namespace

// With wrong keys and a measured carrier, lists the range of each wrong key, for example "Wrong
// carrier 36.0 kHz: key 3 requires 37.0-39.0 kHz"; keys with no entry in ranges are left out. With
// no measured carrier and some ranges set, it gives the not-measured notice. Otherwise it returns
// an empty string.
std::string carrier_warning(const KeyTable& table, const CarrierRanges& ranges,
                            const std::vector<int>& wrong, std::optional<double> measured_hz,
                            Language language) {
    if (!wrong.empty() && measured_hz) {
        std::string text = fill_in(kWrongCarrier.in(language), {khz(*measured_hz)});
        for (std::size_t i = 0; i < wrong.size(); ++i) {
            const auto range = ranges.find(wrong[i]);
            if (range == ranges.end())
                continue;
            if (i > 0)
                text += "; ";
            text += fill_in(kRequiresCarrier.in(language),
                            {key_label(table, wrong[i]), khz(range->second.low_hz),
                             khz(range->second.high_hz)});
        }
        return text;
    }
    if (!ranges.empty() && !measured_hz)
        return std::string(kCarrierNotMeasured.in(language));
    return {};
}

// This wrapper and the next three only fill %1 (and %2, %3) of their wording.
std::string carrier_ranges_unreadable(const std::string& why, Language language) {
    return fill_in(kCarrierRangesUnreadable.in(language), {why});
}

std::string carrier_ranges_not_saved(const std::string& why, Language language) {
    return fill_in(kCarrierRangesNotSaved.in(language), {why});
}

std::string carrier_range_refused(const KeyTable& table, int key, Language language) {
    return fill_in(kCarrierRangeRefused.in(language), {key_label(table, key)});
}

// Gives an empty string when there are no keys; otherwise the warning, the key list and the advice
// to set a limit and learn again.
std::string limit_zero_warning(const KeyTable& table, const std::vector<int>& keys,
                               Language language) {
    if (keys.empty())
        return {};
    return std::string(kLimitZeroWarning.in(language)) + key_list(table, keys) +
           std::string(kLimitZeroAdvice.in(language));
}

// Repeated uses the "pressed again" wording, and every other event uses "out of order". An
// expected of 0 leaves out the ", waiting for key" part.
std::string out_of_turn_text(const KeyTable& table, const SequenceMark& mark, Language language) {
    const Wording& what = mark.event == SequenceEvent::Repeated ? kRepeatedPress : kOutOfOrderPress;
    std::string text = std::string(what.in(language)) + key_label(table, mark.key);
    if (mark.expected != 0)
        text += std::string(kWaitingFor.in(language)) + key_label(table, mark.expected);
    return text;
}

std::string not_recorded_text(Language language) {
    return std::string(kNotRecordedText.in(language));
}

// kMarks and kStates are both indexed by the numeric value of the state, so their four entries
// must follow UnitKeyState's order. Example: key 2 "Vol+" passed with repeats 1 gives "✔ 2 Vol+ -
// passed, repeated ×1".
std::string unit_key_text(const KeyTable& table, int k, UnitKeyState state, int repeats,
                          Language language) {
    static constexpr const char* kMarks[] = {"○", "✔", "✔", "✘"};
    static constexpr const Wording* kStates[] = {&kStateWaiting, &kStatePassed, &kStateOutOfOrder,
                                                 &kStateMissing};
    const auto i = static_cast<std::size_t>(state);
    std::string text = std::string(kMarks[i]) + " " + key_label(table, k) + " - " +
                       std::string(kStates[i]->in(language));
    if (repeats > 0)
        text += ", " + std::string(kRepeated.in(language)) + " ×" + std::to_string(repeats);
    return text;
}

// UnitOver leaves the switch, as does any value not listed in it, and both give "the unit is
// finished".
std::string sequence_mark_text(const KeyTable& table, const SequenceMark& mark, Language language) {
    switch (mark.event) {
        case SequenceEvent::Passed:
            return key_label(table, mark.key) + " " + std::string(kStatePassed.in(language));
        case SequenceEvent::PassedOutOfOrder:
            return key_label(table, mark.key) + " " + std::string(kStateOutOfOrder.in(language)) +
                   std::string(kDue.in(language)) + key_label(table, mark.expected);
        case SequenceEvent::Repeated:
            return key_label(table, mark.key) + " " + std::string(kRepeated.in(language)) +
                   std::string(kDue.in(language)) + key_label(table, mark.expected);
        case SequenceEvent::NoMatch:
            return std::string(kNoMatch.in(language)) + key_label(table, mark.expected);
        case SequenceEvent::UnitOver:
            break;
    }
    return std::string(kUnitOver.in(language));
}

// Adds only the lists that are not empty, in the order missing, repeated, out of order, joined by
// "; ": for example "Missing: 4; Out of order: 2". The result is empty when all three lists are
// empty.
std::string unit_summary(const KeyTable& table, const UnitOutcome& outcome, Language language) {
    std::string text;
    const auto add = [&](const Wording& heading, const std::vector<int>& keys) {
        if (keys.empty())
            return;
        if (!text.empty())
            text += kSeparator;
        text += std::string(heading.in(language)) + key_list(table, keys);
    };
    add(kMissing, outcome.missing);
    add(kRepeatedList, outcome.repeated);
    add(kOutOfOrderList, outcome.out_of_order);
    return text;
}

// Example: the error's own description, then "; ", then "3 records kept in memory until the
// database works again; testing goes on".
std::string store_problem(const RecordError& error, std::size_t waiting, Language language) {
    std::string text = describe(error, language);
    text += kSeparator;
    text += waiting > 0 ? std::to_string(waiting) + std::string(kWaitingRecords.in(language))
                        : std::string(kNoRecordsLost.in(language));
    return text;
}

// %1 is the count, %2 the database and %3 the file where the records were kept.
std::string spill_kept_text(std::size_t count, const std::string& database,
                            const std::string& spill, Language language) {
    return fill_in(kSpillKept.in(language), {std::to_string(count), database, spill});
}

// Here %3 is the reason the spill file could not be written, not a path.
std::string spill_failed_question(std::size_t count, const std::string& database,
                                  const std::string& why, Language language) {
    return fill_in(kSpillFailed.in(language), {std::to_string(count), database, why});
}

// %1 is the number of records carried over from the last exit, and %2 the database they went into.
std::string taken_in_text(std::size_t count, const std::string& database, Language language) {
    return fill_in(kTakenIn.in(language), {std::to_string(count), database});
}

// The first list holds the captions in kLineCaptions and the carrier wordings; the second holds
// the remaining wordings used here. Both are copied in list order.
void add_line_wordings(std::vector<Wording>& into) {
    const LineCaptions& l = kLineCaptions;
    for (const Wording* w : {&l.menu,
                             &l.line_item,
                             &l.yield_item,
                             &l.line_title,
                             &l.yield_title,
                             &l.pass,
                             &l.fail,
                             &l.unit_pass,
                             &l.unit_fail,
                             &l.waiting,
                             &l.serial,
                             &l.serial_required,
                             &l.scan_serial,
                             &l.sequence_mode,
                             &l.unit_done,
                             &l.unit_keys,
                             &l.station,
                             &l.operator_name,
                             &l.settings_group,
                             &l.records_station,
                             &l.records_server,
                             &l.host,
                             &l.port,
                             &l.database,
                             &l.user,
                             &l.service,
                             &l.password_note,
                             &l.apply,
                             &l.export_csv,
                             &l.refresh,
                             &l.group_by,
                             &l.by_file,
                             &l.by_key,
                             &l.by_day,
                             &l.by_station,
                             &l.tested,
                             &l.passed,
                             &l.failed,
                             &l.first_pass,
                             &l.first_pass_yield,
                             &l.final_yield,
                             &l.no_test_file,
                             &l.histogram_title,
                             &l.deviation_axis,
                             &l.count_axis,
                             &l.records_file,
                             &l.exported,
                             &l.not_exported,
                             &l.settings_saved,
                             &l.no_key,
                             &l.serial_shown,
                             &l.carrier_ranges,
                             &l.carrier_ranges_title,
                             &l.carrier_key,
                             &l.carrier_from,
                             &l.carrier_to,
                             &l.carrier_ranges_note,
                             &kWrongCarrier,
                             &kRequiresCarrier,
                             &kCarrierNotMeasured,
                             &kCarrierRangesUnreadable,
                             &kCarrierRangesNotSaved,
                             &kCarrierRangeRefused})
        into.push_back(*w);
    for (const Wording* w : {&kSpillKept,
                             &kSpillFailed,
                             &kTakenIn,
                             &kClosestKey,
                             &kLevelsOut,
                             &kFirstOut,
                             &kLearned,
                             &kMeasured,
                             &kEnded,
                             &kCapture,
                             &kKeyWord,
                             &kUnknownProtocol,
                             &kAddress,
                             &kCommand,
                             &kNoLearnedKey,
                             &kTooClose,
                             &kTooCloseMiddle,
                             &kTooCloseEnd,
                             &kStateWaiting,
                             &kStatePassed,
                             &kStateOutOfOrder,
                             &kStateMissing,
                             &kRepeated,
                             &kNoMatch,
                             &kUnitOver,
                             &kDue,
                             &kMissing,
                             &kRepeatedList,
                             &kOutOfOrderList,
                             &kWaitingRecords,
                             &kNoRecordsLost,
                             &kLimitZeroMatch,
                             &kLimitZeroWarning,
                             &kLimitZeroAdvice,
                             &kOutOfOrderPress,
                             &kRepeatedPress,
                             &kWaitingFor,
                             &kNotRecordedText,
                             &kOutOfOrderVerdict,
                             &kRepeatedVerdict,
                             &kNotRecordedVerdict,
                             &kNextKey,
                             &kTesterLearning,
                             &kTesterNotOpen,
                             &kSuspectKeyTip,
                             &kReadingRecords,
                             &kExportingRecords,
                             &kCancelWord})
        into.push_back(*w);
}

}  // namespace lumivex
