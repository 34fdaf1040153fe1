/*
 * Keeps the single table of formats and the lookups over it. Each entry pairs a name, suffix and
 * title with read and write functions of one shared signature, so callers find a format with
 * find_format and read or write without knowing which format it is. The adapters below give the
 * plain readers and writers that signature by ignoring the hooks, while the Flipper reader and the
 * lircd writer take what they need from them.
 */
#include "core/formats/format_table.h"

#include "core/formats/code_snippet.h"
#include "core/formats/csv_format.h"
#include "core/formats/flipper.h"
#include "core/formats/irctl.h"
#include "core/formats/jsonl_format.h"
#include "core/formats/levels_format.h"
#include "core/formats/lircd.h"
#include "core/formats/mode2.h"
#include "core/formats/pronto.h"
#include "core/formats/sigrok_session.h"
#include "core/formats/vcd_format.h"
#include "core/formats/wav_format.h"
#include "core/formats/waveform_format.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

// The function is a template argument, so each instantiation is a distinct plain function whose
// address fits the table's pointer type; the hooks are ignored.
template <FormatResult<SignalList> (*Read)(std::string_view)>
FormatResult<SignalList> plain_read(std::string_view text, const FormatHooks&) {
    return Read(text);
}

template <FormatResult<std::string> (*Write)(const SignalList&)>
FormatResult<std::string> plain_write(const SignalList& signals, const FormatHooks&) {
    return Write(signals);
}

// Only the encoder is passed on, so parsed Flipper signals can get durations.
FormatResult<SignalList> flipper_read(std::string_view text, const FormatHooks& hooks) {
    return read_flipper(text, hooks.encoder);
}

// Only identify is passed on, through the lircd options.
FormatResult<std::string> lircd_write(const SignalList& signals, const FormatHooks& hooks) {
    LircdWriteOptions options;
    options.identify = hooks.identify;
    return write_lircd(signals, options);
}

// Fields in order are name, suffix, title, read, write, keeps_carrier, keeps_names, then binary
// where set. Several formats share ".txt", so the suffix alone does not pick a format; the names
// are all distinct, and find_format relies on that.
constexpr FormatEntry kFormats[] = {
    {"pronto", ".txt", "Pronto hex", plain_read<read_pronto>, plain_write<write_pronto>, true,
     true},
    {"mode2", ".txt", "LIRC mode2 text", plain_read<read_mode2>, plain_write<write_mode2>, false,
     true},
    {"lircd", ".conf", "LIRC remote (lircd.conf)", plain_read<read_lircd>, lircd_write, true, true},
    {"irctl", ".txt", "ir-ctl / IrScrutinizer raw", plain_read<read_irctl>,
     plain_write<write_irctl>, false, true},
    {"flipper", ".ir", "Flipper Zero IR file", flipper_read, plain_write<write_flipper>, true,
     true},
    {"csv", ".csv", "CSV of levels", plain_read<read_csv>, plain_write<write_csv>, false, false},
    {"c", ".c", "C array", nullptr, plain_write<write_c_array>, true, true},
    {"arduino", ".ino", "Arduino IRremote sendRaw", nullptr, plain_write<write_arduino>, true,
     true},
    {"waveform", ".txt", "Lumivex waveform file", plain_read<read_waveform>,
     plain_write<write_waveform>, false, false},
    {"levels", ".txt", "Lumivex level lines", plain_read<read_levels>, plain_write<write_levels>,
     false, true},
    {"jsonl", ".jsonl", "JSON lines", plain_read<read_jsonl>, plain_write<write_jsonl>, false,
     true},
    // Recordings of a logic line, read only: demodulated, the carrier measured.
    {"vcd", ".vcd", "Value change dump (logic analyzer)", plain_read<read_vcd>, nullptr, false,
     true},
    {"wav", ".wav", "WAV recording (receiver or photodiode)", plain_read<read_wav>, nullptr, false,
     false, true},
    {"sigrok", ".sr", "sigrok session (logic analyzer)", plain_read<read_sigrok_session>, nullptr,
     false, true, true},
};

}  // namespace

std::span<const FormatEntry> format_entries() {
    return kFormats;
}

// Lines are counted from 1; the error carries the limit, not the text of the line.
std::optional<FormatError> check_line_lengths(std::string_view text) {
    int line = 0;
    for (const std::string_view each : text_lines(text)) {
        ++line;
        if (each.size() > kMaxLineBytes)
            return FormatError{
                FormatError::Code::LineTooLong, line, {}, std::to_string(kMaxLineBytes)};
    }
    return std::nullopt;
}

// The entry's read must be set; the table holds null for c and arduino.
FormatResult<SignalList> read_signals(const FormatEntry& format, std::string_view text,
                                      const FormatHooks& hooks) {
    // Binary input is not lines of text, so the line-length check is skipped for it.
    if (format.binary)
        return format.read(text, hooks);
    if (auto long_line = check_line_lengths(text))
        return *long_line;
    return format.read(text, hooks);
}

// An exact, case-sensitive match on the name; nullptr when no entry matches.
const FormatEntry* find_format(std::string_view name) {
    for (const FormatEntry& entry : kFormats) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

}  // namespace lumivex
