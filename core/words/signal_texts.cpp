/*
 * Gives captions for decoded signal fields and for signal file formats in the chosen language, and
 * lists this area's Wordings for the text index. Two private tables pair a name with a Wording,
 * and find_wording does the shared linear search over them. field_caption falls back to the
 * field's own name, and format_caption to a caller-given fallback. format_wording hands out the
 * table's Wording itself, or null, so callers can pick the language later.
 */
#include "core/words/signal_texts.h"

namespace lumivex {

namespace {

struct NamedWording {
    std::string_view name;
    Wording words;
};

// Names are matched exactly, so a field name with no row here shows as the raw name.
constexpr NamedWording kFieldCaptions[] = {
    {"toggle", {"signal.field.toggle", "翻转位", "toggle"}},
    {"subdevice", {"signal.field.subdevice", "子设备", "subdevice"}},
    {"extension", {"signal.field.extension", "扩展", "extension"}},
    {"vendor", {"signal.field.vendor", "厂商", "vendor"}},
    {"genre1", {"signal.field.genre1", "类别1", "genre1"}},
    {"genre2", {"signal.field.genre2", "类别2", "genre2"}},
    {"kaseikyo_id", {"signal.field.kaseikyo_id", "标识", "id"}},
    {"mode", {"signal.field.mode", "模式", "mode"}},
};

// A format name with no row gets the caller's fallback from format_caption, or null from
// format_wording. Some rows, such as arduino, show the same text in both languages, yet each has
// its own key, so a language file can still replace the English.
constexpr NamedWording kFormatCaptions[] = {
    {"pronto", {"signal.format.pronto", "Pronto 十六进制", "Pronto hex"}},
    {"mode2", {"signal.format.mode2", "LIRC mode2 文本", "LIRC mode2 text"}},
    {"lircd", {"signal.format.lircd", "LIRC 遥控器定义 (lircd.conf)", "LIRC remote (lircd.conf)"}},
    {"irctl",
     {"signal.format.irctl", "ir-ctl / IrScrutinizer 原始文本", "ir-ctl / IrScrutinizer raw"}},
    {"flipper", {"signal.format.flipper", "Flipper Zero 红外文件", "Flipper Zero IR file"}},
    {"csv", {"signal.format.csv", "电平 CSV", "CSV of levels"}},
    {"c", {"signal.format.c", "C 数组", "C array"}},
    {"arduino", {"signal.format.arduino", "Arduino IRremote sendRaw", "Arduino IRremote sendRaw"}},
    {"waveform", {"signal.format.waveform", "Lumivex 波形文件", "Lumivex waveform file"}},
    {"levels", {"signal.format.levels", "Lumivex 电平行", "Lumivex level lines"}},
    {"jsonl", {"signal.format.jsonl", "JSON 行", "JSON lines"}},
    {"vcd", {"signal.format.vcd", "值变化转储 (逻辑分析仪)", "Value change dump (logic analyzer)"}},
    {"wav",
     {"signal.format.wav", "WAV 录音 (接收头或光电二极管)",
      "WAV recording (receiver or photodiode)"}},
    {"sigrok",
     {"signal.format.sigrok", "sigrok 会话 (逻辑分析仪)", "sigrok session (logic analyzer)"}},
};

// Returns a pointer into the static table, so it stays valid for the whole run. The first row with
// a matching name wins, and no match gives nullptr.
template <std::size_t N>
const Wording* find_wording(const NamedWording (&table)[N], std::string_view name) {
    for (const NamedWording& entry : table) {
        if (entry.name == name)
            return &entry.words;
    }
    return nullptr;
}

}  // namespace

// With no row, the returned view is the caller's field_name, which lives only as long as the
// caller's text.
std::string_view field_caption(std::string_view field_name, Language language) {
    const Wording* words = find_wording(kFieldCaptions, field_name);
    return words != nullptr ? words->in(language) : field_name;
}

// The fallback comes from the caller rather than from the name, so an unknown format such as "xyz"
// shows whatever text the caller passed.
std::string_view format_caption(std::string_view format_name, std::string_view fallback,
                                Language language) {
    const Wording* words = find_wording(kFormatCaptions, format_name);
    return words != nullptr ? words->in(language) : fallback;
}

// Returns the Wording rather than a text, so the caller chooses the language at each use; a null
// result means the name has no row.
const Wording* format_wording(std::string_view format_name) {
    return find_wording(kFormatCaptions, format_name);
}

void add_signal_wordings(std::vector<Wording>& into) {
    // Only the Wordings listed here reach the index, so one newly declared in signal_texts.h must
    // be added here too. The two tables follow, fields first and then formats, each in table
    // order.
    for (const Wording* w : {&kSignalMenu,
                             &kImportItem,
                             &kExportMenu,
                             &kCopyProntoItem,
                             &kCopyCodeItem,
                             &kCopyArduinoItem,
                             &kDecodedSignalsItem,
                             &kProposeCoefficientItem,
                             &kImportKeyTableItem,
                             &kExportKeyTableItem,
                             &kSignalFilesFilter,
                             &kAllFilesFilter,
                             &kDecodedWindowTitle,
                             &kColumnChannel,
                             &kColumnFrame,
                             &kColumnProtocol,
                             &kColumnAddress,
                             &kColumnCommand,
                             &kColumnExtra,
                             &kColumnKind,
                             &kColumnLevels,
                             &kColumnDeviation,
                             &kColumnCarrier,
                             &kNominalCarrier,
                             &kMeasuredCarrier,
                             &kStatedCarrier,
                             &kCarrierDuty,
                             &kUnknownProtocol,
                             &kRepeatFrame,
                             &kStartFrame,
                             &kKeyFrame,
                             &kBytesWord,
                             &kNoReadyChannel,
                             &kAddressWord,
                             &kCommandWord,
                             &kUnknownKeyProtocol,
                             &kCannotReadFile,
                             &kXmlNotRead,
                             &kImportCut,
                             &kChannelEmpty,
                             &kCannotWriteFile,
                             &kCarrierAssumed,
                             &kNoCoefficient,
                             &kCoefficientPerChannel,
                             &kCoefficientOfChannel,
                             &kPauseDemoItem,
                             &kChooseSignalTitle,
                             &kChooseSignalLabel,
                             &kSignalsImported,
                             &kSignalsImportedFirst,
                             &kKeysImported,
                             &kKeysImportedFirst,
                             &kKeyTableExported,
                             &kNoLearnedKey})
        into.push_back(*w);
    for (const NamedWording& entry : kFieldCaptions)
        into.push_back(entry.words);
    for (const NamedWording& entry : kFormatCaptions)
        into.push_back(entry.words);
}

}  // namespace lumivex
