// The one signal every interchange format is read into and written from.
//
// A signal is a burst of infrared levels: durations in microseconds that
// alternate high (carrier on) and low, the first one high. A file may also
// name the protocol the burst follows (a Flipper "parsed" signal, a Pronto
// RC5 code); those fields are kept so that writing such a signal back to the
// same kind of file loses nothing. Without durations a signal is only its
// fields: formats that need durations then refuse it with NeedsEncoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/result.h"
#include "core/text/text.h"
#include "core/text/words.h"

namespace lumivex {

struct ProtocolFields {
    std::string protocol;  // as the file spells it: "NEC", "NECext", "RC5", "Samsung32"
    std::uint64_t address = 0;
    std::uint64_t command = 0;
    std::optional<std::uint64_t> extra;  // a subdevice, a toggle, a mode: protocol-specific

    bool operator==(const ProtocolFields&) const = default;
};

struct Signal {
    std::string name;
    // Carrier frequency in Hz; 0 means unmodulated (Pronto 0100); none: unknown.
    std::optional<double> carrier_hz;
    std::optional<double> duty_cycle;  // 0..1, where a file gives one
    bool carrier_measured = false;     // measured from the signal (a recording), not stated
    std::vector<double> durations_us;  // high, low, high, ... (µs)
    // Index in durations_us where the part a remote repeats while a key is
    // held begins (Pronto's repeat sequence); none: the whole burst is sent once.
    std::optional<std::size_t> repeat_from;
    std::optional<ProtocolFields> protocol;

    bool operator==(const Signal&) const = default;
};

// Turns protocol fields into durations (and the protocol's carrier), or
// nothing when the protocol is not known. Readers of files that carry only
// fields take one; without it such signals keep their fields and no durations.
struct EncodedSignal {
    std::vector<double> durations_us;
    std::optional<double> carrier_hz;
};
using ProtocolEncoder = std::function<std::optional<EncodedSignal>(const ProtocolFields&)>;

// Names the protocol of a burst, or nothing; writers of parametric files take one.
using ProtocolIdentifier = std::function<std::optional<ProtocolFields>(const Signal&)>;

struct FormatError {
    enum class Code {
        Empty,           // no signal in the input
        BadNumber,       // detail: the text that is no number
        BadDuration,     // zero, negative or too long; detail: the text
        BadFrequency,    // a carrier beyond kMaxCarrierHz or negative; detail: the text
        OutOfRange,      // a field beyond what the format holds; detail: the field, value, range
        LineTooLong,     // a line of more than kMaxLineBytes; detail: the limit
        BadHex,          // detail: the word
        OddCount,        // durations do not come in the pairs the format needs
        CountMismatch,   // the counts in a header do not match the data
        MissingField,    // detail: the field's name
        UnknownField,    // detail: the field's name
        UnknownFlag,     // detail: the flag
        BadHeader,       // detail: the header line or word found
        BadStructure,    // a line in the wrong place; detail: the line
        UnknownFormat,   // a Pronto form or file type we do not read; detail: it
        NeedsEncoder,    // a signal of protocol fields only, and durations needed
        NoDurations,     // a signal without durations where they are needed
        NotEncodable,    // LIRC parameters that give no timings; detail: why
        TooManySignals,  // detail: the format's limit
        TooLong,         // more levels than the format holds; detail: the limit
        LevelOrder,      // a level out of turn (two pulses in a row, H for L)
        BadJson,         // detail: the parser's reason
    };
    Code code;
    int line = 0;     // 1-based line of the input, 0 when not tied to a line
    std::string key;  // the signal or key name, where there is one
    std::string detail;
};

template <class T>
using FormatResult = Result<T, FormatError>;
using SignalList = std::vector<Signal>;

// The English words of an error: "line 12 (key POWER): "0x1G" is not hexadecimal".
std::string describe(const FormatError& error);
// The same words in the window's language.
std::string describe(const FormatError& error, Language language);

// --- helpers the formats share

// What every reader accepts and every writer can write: a duration is more
// than 0 and at most 2^31 - 1 µs (LIRC's own limit, about 36 minutes; a
// Pronto code reaches about 17 minutes); a carrier is 0 (unmodulated) to
// 1 MHz. A value beyond is refused with its line.
inline constexpr double kMaxDurationUs = 2147483647.0;
inline constexpr double kMaxCarrierHz = 1000000.0;
bool valid_duration(double duration_us);
bool valid_carrier(double carrier_hz);

// The carrier written when a signal does not know its own.
inline constexpr double kDefaultCarrierHz = 38000.0;
double carrier_or_default(const Signal& signal);

// Checks every duration is within the range above; names the signal.
std::optional<FormatError> check_durations(const Signal& signal, int line = 0);

// The durations of each signal, or NeedsEncoder / NoDurations for the first that has none.
std::optional<FormatError> require_durations(const std::vector<Signal>& signals);

// The text `body` makes of each signal, after checking every signal has valid
// durations: the common frame of the writers.
template <class Body>
FormatResult<std::string> write_each(const std::vector<Signal>& signals, Body body) {
    if (auto missing = require_durations(signals))
        return *missing;
    std::string out;
    for (const Signal& signal : signals) {
        if (auto bad = check_durations(signal))
            return *bad;
        body(signal, out);
    }
    return out;
}

// A name as one line of a file can hold it: each control character (C0, DEL,
// C1, the Unicode line and paragraph separators) a blank, blanks at either
// end dropped. Writers of line formats write names this way, so that no name
// can start a line of its own.
std::string one_line_name(std::string_view name);

// A duration in whole microseconds (what integer formats write), at least 1
// for a level above 0.
long long whole_us(double duration_us);

// Splits text into lines without their CR LF / LF endings; a text without
// any LF is split at its CRs.
std::vector<std::string_view> text_lines(std::string_view text);
// Blank/tab separated words.
std::vector<std::string_view> words(std::string_view text);

// A decimal number, the whole text ("560", "561.4"); no sign, no exponent.
std::optional<double> decimal_number(std::string_view text);

}  // namespace lumivex

namespace lumivex {

// Line formats that carry no name of their own name the next signal with a
// comment line "# name: KEY"; a file without such lines gives unnamed signals.
std::optional<std::string> name_comment(std::string_view line);

// Reads a text of bursts one line at a time: a "# name: KEY" line starts the
// signal of that name, other '#' lines are comments, and a blank line ends
// the burst when `blank_ends_burst`. Every other line goes to `read_line`
// with its number and the signal being filled; it answers an error to refuse
// the whole text, and sets `end_burst` to close the signal after the line. A
// text without any duration is refused as empty.
using BurstLineReader = std::function<std::optional<FormatError>(
    std::string_view body, int line_number, Signal& current, bool& end_burst)>;
FormatResult<SignalList> read_bursts(std::string_view text, bool blank_ends_burst,
                                     const BurstLineReader& read_line);
std::string name_comment_line(const std::string& name);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_format_error_wordings(std::vector<Wording>& into);

}  // namespace lumivex
