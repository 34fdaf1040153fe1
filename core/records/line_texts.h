// Texts of the production-line windows in both languages: captions, the
// verdict words, the explanation of a capture that passed no key, the
// learn-time warning, the unit summary and the records' state.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/records/explain.h"
#include "core/records/record.h"
#include "core/records/sequence.h"
#include "core/tester/carrier_ranges.h"
#include "core/text/words.h"

namespace lumivex {

struct LineCaptions {
    Wording menu{"line.menu", "生产", "Production"};
    Wording line_item{"line.line_item", "生产线测试", "Production line"};
    Wording yield_item{"line.yield_item", "直通率", "Yield"};
    Wording line_title{"line.line_title", "生产线测试", "Production line"};
    Wording yield_title{"line.yield_title", "直通率统计", "Yield"};
    Wording pass{"line.pass", "合格", "PASS"};
    Wording fail{"line.fail", "不合格", "FAIL"};
    Wording unit_pass{"line.unit_pass", "整机合格", "UNIT PASS"};
    Wording unit_fail{"line.unit_fail", "整机不合格", "UNIT FAIL"};
    Wording waiting{"line.waiting", "等待测试", "Waiting"};
    Wording serial{"line.serial", "序列号", "Serial"};
    Wording serial_required{"line.serial_required", "必须先扫描序列号", "Serial required"};
    Wording scan_serial{"line.scan_serial", "请先扫描序列号", "Scan the serial number first"};
    Wording sequence_mode{"line.sequence_mode", "顺序测试整机", "Sequence mode"};
    Wording unit_done{"line.unit_done", "整机完成", "Unit done"};
    Wording unit_keys{"line.unit_keys", "整机按键", "Keys of the unit"};
    Wording station{"line.station", "工位", "Station"};
    Wording operator_name{"line.operator_name", "操作员", "Operator"};
    Wording settings_group{"line.settings_group", "工位设置", "Station settings"};
    Wording records_station{"line.records_station", "本机记录文件 (SQLite)",
                            "Station file (SQLite)"};
    Wording records_server{"line.records_server", "共享服务器 (PostgreSQL)",
                           "Shared server (PostgreSQL)"};
    Wording host{"line.host", "主机", "Host"};
    Wording port{"line.port", "端口", "Port"};
    Wording database{"line.database", "数据库", "Database"};
    Wording user{"line.user", "用户", "User"};
    Wording service{"line.service", "服务名", "Service"};
    Wording password_note{"line.password_note", "密码由 ~/.pgpass 或服务文件提供",
                          "Password: ~/.pgpass or service file"};
    Wording apply{"line.apply", "应用", "Apply"};
    Wording export_csv{"line.export_csv", "导出记录 CSV", "Export records (CSV)"};
    Wording refresh{"line.refresh", "刷新", "Refresh"};
    Wording group_by{"line.group_by", "分组", "Group by"};
    Wording by_file{"line.by_file", "测试文件", "Test file"};
    Wording by_key{"line.by_key", "按键", "Key"};
    Wording by_day{"line.by_day", "日期", "Day"};
    Wording by_station{"line.by_station", "工位", "Station"};
    Wording tested{"line.tested", "已测", "Tested"};
    Wording passed{"line.passed", "合格", "Passed"};
    Wording failed{"line.failed", "不合格", "Failed"};
    Wording first_pass{"line.first_pass", "一次合格", "First pass"};
    // Units that passed at their first test, and units that passed in the end
    // (after retests), each of those tested.
    Wording first_pass_yield{"line.first_pass_yield", "直通率", "First-pass yield"};
    Wording final_yield{"line.final_yield", "最终合格率", "Final yield"};
    // The test-file group of records taken before the key table was saved
    // or opened as a file.
    Wording no_test_file{"line.no_test_file", "(未保存的按键表)", "(table not saved)"};
    Wording histogram_title{"line.histogram_title", "按键偏差分布 (合格样本)",
                            "Deviation of passed captures"};
    Wording deviation_axis{"line.deviation_axis", "最大偏差 %", "Worst deviation %"};
    Wording count_axis{"line.count_axis", "次数", "Count"};
    Wording records_file{"line.records_file", "记录文件", "Records file"};
    Wording exported{"line.exported", "已导出记录: ", "Records exported: "};
    Wording not_exported{"line.not_exported", "记录未导出: ", "Records not exported: "};
    Wording settings_saved{"line.settings_saved", "设置已保存", "Settings saved"};
    Wording no_key{"line.no_key", "无匹配按键", "None"};
    Wording serial_shown{"line.serial_shown", "序列号: ", "Serial: "};
    // The carrier each key requires, where the source measures one.
    Wording carrier_ranges{"line.carrier_ranges", "载波范围…", "Carrier ranges…"};
    Wording carrier_ranges_title{"line.carrier_ranges_title", "按键载波范围",
                                 "Carrier range of each key"};
    Wording carrier_key{"line.carrier_key", "按键", "Key"};
    Wording carrier_from{"line.carrier_from", "最低 kHz", "From kHz"};
    Wording carrier_to{"line.carrier_to", "最高 kHz", "To kHz"};
    Wording carrier_ranges_note{"line.carrier_ranges_note",
                                "两格都空: 不检查载波. 保存测试文件时一并保存在其旁边.",
                                "Both empty: the carrier is not checked. Saved beside the test "
                                "file when it is saved."};
};
inline constexpr LineCaptions kLineCaptions{};

// Texts of the verdict area beyond PASS and FAIL.
inline constexpr Wording kOutOfOrderVerdict{"line.out_of_order_verdict", "顺序错误",
                                            "OUT OF ORDER"};
inline constexpr Wording kRepeatedVerdict{"line.repeated_verdict", "重复按键", "REPEATED"};
inline constexpr Wording kNotRecordedVerdict{"line.not_recorded_verdict", "未记录", "NOT RECORDED"};
inline constexpr Wording kNextKey{"line.next_key", "下一个: 按键 ", "next: key "};
inline constexpr Wording kTesterLearning{"line.tester_learning", "测试仪处于学习模式",
                                         "tester is in learn mode"};
inline constexpr Wording kTesterNotOpen{"line.tester_not_open", "测试仪未打开",
                                        "the tester is not open"};
inline constexpr Wording kReadingRecords{"line.reading_records", "正在读取记录…",
                                         "Reading the records…"};
inline constexpr Wording kExportingRecords{"line.exporting_records", "正在导出记录…",
                                           "Exporting the records…"};
inline constexpr Wording kCancelWord{"line.cancel", "取消", "Cancel"};
// The tooltip of a key panel whose key compares no levels.
inline constexpr Wording kSuspectKeyTip{
    "line.suspect_key_tip", "检测电平数量为 0: 该键不比较任何电平, 永远不会通过",
    "Level limit 0: this key compares no levels and never passes"};

// "3 VOL+": the key's number and name ("3" alone when the name is the number).
std::string key_label(const KeyRef& key);
std::string key_label(const KeyTable& table, int k);

// Why a capture passed no key: the closest learned key, its first level
// outside the pass range (learned and measured durations, deviation in %),
// and the protocol, address and command of the capture and of that key when
// they can be identified. `closest` none: no learned key to compare with.
std::string none_explanation(const KeyTable& table, const std::optional<KeyDeviation>& closest,
                             std::span<const double> levels, int level_count, double tolerance,
                             Language language);

// The warning when key k, just learned, cannot be told apart from `close`
// keys at this pass range; empty when there are none.
std::string too_close_warning(const KeyTable& table, int k, const std::vector<int>& close,
                              double tolerance, Language language);

// The warning when learned keys compare no levels (limit 0): they can never
// pass. Empty when `keys` is.
std::string limit_zero_warning(const KeyTable& table, const std::vector<int>& keys,
                               Language language);

// The carrier warnings: keys whose levels passed on a carrier outside their
// range ("Wrong carrier 36.0 kHz: key 3 VOL+ requires 37.5-38.5 kHz"), or
// ranges that cannot be checked because the capture's source measures no
// carrier. Empty when neither.
std::string carrier_warning(const KeyTable& table, const CarrierRanges& ranges,
                            const std::vector<int>& wrong, std::optional<double> measured_hz,
                            Language language);
// The ranges file beside the test file could not be read (`why`).
std::string carrier_ranges_unreadable(const std::string& why, Language language);
// They could not be written there (`why`).
std::string carrier_ranges_not_saved(const std::string& why, Language language);
// A row of the ranges window that is no range ("from" above "to", a word).
std::string carrier_range_refused(const KeyTable& table, int key, Language language);

// A good key of the unit pressed out of its turn: "out of order: key 2 K2,
// waiting for key 4 K4" (or "pressed again: ...").
std::string out_of_turn_text(const KeyTable& table, const SequenceMark& mark, Language language);

// What the verdict of a capture whose record the store refused says.
std::string not_recorded_text(Language language);

// A key of the unit's list: "✔ 3 VOL+" with its state.
enum class UnitKeyState { Waiting, Passed, OutOfOrder, Missing };
std::string unit_key_text(const KeyTable& table, int k, UnitKeyState state, int repeats,
                          Language language);

// What one capture did to the unit: "3 VOL+ passed", "2 VOL- repeated", ...
std::string sequence_mark_text(const KeyTable& table, const SequenceMark& mark, Language language);

// Missing, repeated and out-of-order keys of a finished unit; empty when none.
std::string unit_summary(const KeyTable& table, const UnitOutcome& outcome, Language language);

// The records' state after a commit: the store's error and how many records
// wait for it; testing goes on either way.
std::string store_problem(const RecordError& error, std::size_t waiting, Language language);

// At exit: records that could not be written were kept in the spill file.
std::string spill_kept_text(std::size_t count, const std::string& database,
                            const std::string& spill, Language language);
// At exit: records can be neither written nor kept (`why`); exit anyway?
std::string spill_failed_question(std::size_t count, const std::string& database,
                                  const std::string& why, Language language);
// At start: records left at the last exit are in the database now.
std::string taken_in_text(std::size_t count, const std::string& database, Language language);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_line_wordings(std::vector<Wording>& into);

}  // namespace lumivex
