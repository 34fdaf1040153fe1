// Texts of the Signal menu, the decoded view and the signal exchange, in both
// languages. "%1", "%2", ... stand for the values the code fills in.
#pragma once

#include <vector>

#include <string>
#include <string_view>

#include "core/words/captions.h"

namespace lumivex {

// --- the Signal menu
inline constexpr Wording kSignalMenu{"signal.menu", "信号", "Signal"};
// Each Wording holds its key, then the Chinese text, then the English text. Every key in this area
// starts with "signal.".
inline constexpr Wording kImportItem{"signal.import_item", "导入...", "Import..."};
inline constexpr Wording kExportMenu{"signal.export_menu", "导出为", "Export as"};
inline constexpr Wording kCopyProntoItem{"signal.copy_pronto_item", "复制为 Pronto",
                                         "Copy as Pronto"};
// The C-array and Arduino items name the same two snippet kinds that write_c_array and
// write_arduino produce.
inline constexpr Wording kCopyCodeItem{"signal.copy_code_item", "复制为代码 (C 数组)",
                                       "Copy as code (C array)"};
inline constexpr Wording kCopyArduinoItem{"signal.copy_arduino_item", "复制为 Arduino 代码",
                                          "Copy as Arduino code"};
inline constexpr Wording kDecodedSignalsItem{"signal.decoded_signals_item", "解码信号",
                                             "Decoded signals"};
// kNoCoefficient, kCoefficientPerChannel and kCoefficientOfChannel below are the texts that report
// the outcome of this item.
inline constexpr Wording kProposeCoefficientItem{"signal.propose_coefficient_item", "建议比例系数",
                                                 "Propose coefficient"};
inline constexpr Wording kImportKeyTableItem{"signal.import_key_table_item", "导入按键表...",
                                             "Import key table..."};
inline constexpr Wording kExportKeyTableItem{"signal.export_key_table_item", "导出按键表为",
                                             "Export key table as"};

// --- captions of the file dialogs' filters
inline constexpr Wording kSignalFilesFilter{"signal.files_filter", "信号文件", "Signal files"};
// Offered next to kSignalFilesFilter, so that a file with any name can still be chosen.
inline constexpr Wording kAllFilesFilter{"signal.all_files_filter", "所有文件", "All files"};

// --- the decoded view
inline constexpr Wording kDecodedWindowTitle{"signal.decoded_window_title", "解码信号",
                                             "Decoded signals"};
// Column headings of the decoded view. The values shown under the Kind column are kRepeatFrame,
// kStartFrame and kKeyFrame.
inline constexpr Wording kColumnChannel{"signal.column_channel", "通道", "Channel"};
inline constexpr Wording kColumnFrame{"signal.column_frame", "帧", "Frame"};
inline constexpr Wording kColumnProtocol{"signal.column_protocol", "协议", "Protocol"};
inline constexpr Wording kColumnAddress{"signal.column_address", "地址", "Address"};
inline constexpr Wording kColumnCommand{"signal.column_command", "命令", "Command"};
inline constexpr Wording kColumnExtra{"signal.column_extra", "其他字段", "Other fields"};
inline constexpr Wording kColumnKind{"signal.column_kind", "类别", "Kind"};
inline constexpr Wording kColumnLevels{"signal.column_levels", "电平", "Levels"};
inline constexpr Wording kColumnDeviation{"signal.column_deviation", "时序偏差", "Deviation"};
// The carrier of a frame as its protocol defines it: the box reports the
// envelope only, so it is marked as the protocol's (%1: kHz).
inline constexpr Wording kColumnCarrier{"signal.column_carrier", "载波", "Carrier"};
// Unlike the send window's "Carrier (Hz)", every carrier text in this view fills %1 with kHz.
inline constexpr Wording kNominalCarrier{"signal.nominal_carrier", "%1 kHz（标称）",
                                         "%1 kHz (nominal)"};
// A carrier a source measured (a logic analyzer, a photodiode, a wideband
// receiver) or a file stated; %1: kHz, %2: the duty cycle in %.
inline constexpr Wording kMeasuredCarrier{"signal.measured_carrier", "%1 kHz（实测）",
                                          "%1 kHz (measured)"};
// Marks a carrier that was read from an imported file rather than measured.
inline constexpr Wording kStatedCarrier{"signal.stated_carrier", "%1 kHz（文件）", "%1 kHz (file)"};
// Here %1 takes a whole carrier text, such as the filled kMeasuredCarrier, and not a bare number;
// for example "38 kHz (measured), duty 33 %".
inline constexpr Wording kCarrierDuty{"signal.carrier_duty", "%1，占空比 %2 %", "%1, duty %2 %"};
// Lower case, because it is a cell value and not a heading.
inline constexpr Wording kUnknownProtocol{"signal.unknown_protocol", "未知", "unknown"};
inline constexpr Wording kRepeatFrame{"signal.repeat_frame", "重复", "repeat"};
inline constexpr Wording kStartFrame{"signal.start_frame", "起始帧", "start frame"};
inline constexpr Wording kKeyFrame{"signal.key_frame", "按键", "key"};
// A unit word that follows a count.
inline constexpr Wording kBytesWord{"signal.bytes", "字节", "bytes"};
// Shown instead of the table when no channel has anything to decode.
inline constexpr Wording kNoReadyChannel{"signal.no_ready_channel", "没有已采集的通道",
                                         "No channel holds a capture"};

// --- the tester's key tooltip: "NEC address 0x04 (4) command 0x08 (8)"
inline constexpr Wording kAddressWord{"signal.address_word", "地址", "address"};
// These words are joined with the protocol name and the numbers, as the tooltip example above
// shows.
inline constexpr Wording kCommandWord{"signal.command_word", "命令", "command"};
// Takes the protocol's place in the tooltip when the key's protocol could not be told.
inline constexpr Wording kUnknownKeyProtocol{"signal.unknown_key_protocol", "未知协议",
                                             "unknown protocol"};

// --- messages on the channel label and the tester's status line
inline constexpr Wording kCannotReadFile{"signal.cannot_read_file", "无法读取 %1: %2",
                                         "Cannot read %1: %2"};
// %1 lists the forms that can be read, so this text needs no change when a form is added.
inline constexpr Wording kXmlNotRead{
    "signal.xml_not_read", "XML 文件 (例如 lirc2xml 写的) 不是本程序读取的格式; 可读取的格式: %1",
    "an XML file (such as lirc2xml writes) is not a form this program reads; it reads %1"};
// %1 is the file, %2 the number of levels it held, and %3 how many levels one channel takes.
inline constexpr Wording kImportCut{"signal.import_cut",
                                    "%1: %2 个电平, 通道只能容纳 %3 个, 其余已截去",
                                    "%1: %2 levels; the channel holds %3, the rest is cut"};
// %1 is the channel number.
inline constexpr Wording kChannelEmpty{"signal.channel_empty", "第 %1 通道没有信号",
                                       "Channel %1 holds no signal"};
// Same shape as kCannotReadFile: %1 is what was being written and %2 is why it failed.
inline constexpr Wording kCannotWriteFile{"signal.cannot_write_file", "无法写入 %1: %2",
                                          "Cannot write %1: %2"};
// The 38 kHz is part of the text itself and is not filled in. It has to be kept in step with the
// carrier that is written when none is known.
inline constexpr Wording kCarrierAssumed{"signal.carrier_assumed",
                                         "已写入载波 38 kHz: 采集盒不测量载波",
                                         "Carrier 38 kHz written: the capture box does not "
                                         "measure it"};
// Reported when no ratio splits the durations of the two kinds of bits.
inline constexpr Wording kNoCoefficient{"signal.no_coefficient", "没有能区分两类位的比例系数",
                                        "No coefficient separates the two kinds of bits"};
// %1 is a list built from kCoefficientOfChannel items. The current coefficient stays unchanged in
// this case.
inline constexpr Wording kCoefficientPerChannel{
    "signal.coefficient_per_channel", "各通道需要不同的比例系数：%1，比例系数未改",
    "The channels need different coefficients: %1; the coefficient is left as it is"};
// %1 is a channel and %2 the coefficient that channel needs.
inline constexpr Wording kCoefficientOfChannel{"signal.coefficient_of_channel", "通道%1 为 %2",
                                               "channel %1 takes %2"};
inline constexpr Wording kPauseDemoItem{"signal.pause_demo_item", "暂停模拟采集盒",
                                        "Pause the simulated box"};
inline constexpr Wording kChooseSignalTitle{"signal.choose_signal_title", "选择信号",
                                            "Choose a signal"};
// %1 is the number of signals in the file. Several signals picked here fill consecutive channels,
// starting at the current one.
inline constexpr Wording kChooseSignalLabel{
    "signal.choose_signal_label",
    "文件中有 %1 个信号 (按住 Ctrl 或 Shift 可选多个, 依次放入当前及其后的通道):",
    "The file holds %1 signals (Ctrl or Shift chooses several: they go into the current channel "
    "and the ones after it):"};
// %1 is a count; %2 and %3 are the first and last channel filled.
inline constexpr Wording kSignalsImported{"signal.signals_imported",
                                          "已导入 %1 个信号到通道 %2 至 %3",
                                          "%1 signals imported into channels %2 to %3"};
// The numbers follow meaning, not position: %4 is how many were chosen and %1 how many fitted. The
// Chinese text uses %4 first, so both languages must keep this numbering.
inline constexpr Wording kSignalsImportedFirst{
    "signal.signals_imported_first", "选了 %4 个信号, 通道 %2 至 %3 只容纳了前 %1 个",
    "%4 signals chosen: the first %1 went into channels %2 to %3, no channel is left for the "
    "others"};
inline constexpr Wording kKeysImported{"signal.keys_imported", "已导入 %1 个按键",
                                       "%1 keys imported"};
// %2 is how many signals the file holds and %1 how many became keys.
inline constexpr Wording kKeysImportedFirst{"signal.keys_imported_first",
                                            "文件有 %2 个信号, 已导入前 %1 个按键",
                                            "The file holds %2 signals; the first %1 keys "
                                            "imported"};
inline constexpr Wording kKeyTableExported{"signal.key_table_exported", "按键表已导出",
                                           "Key table exported"};
inline constexpr Wording kNoLearnedKey{"signal.no_learned_key", "没有已学习的按键",
                                       "No key has been learned"};

// The extra fields of a protocol frame, by the identifier's field name.
std::string_view field_caption(std::string_view field_name, Language language);
// A format of format_entries() by its name, in `language` ("Pronto hex").
std::string_view format_caption(std::string_view format_name, std::string_view fallback,
                                Language language);
// The text of a format's name, or nullptr for a format without one.
const Wording* format_wording(std::string_view format_name);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_signal_wordings(std::vector<Wording>& into);

}  // namespace lumivex
