/*
 * Holds what every format shares: the error wordings in two languages and describe, which renders
 * an error with its place; the range checks for carriers and durations; splitting text into lines
 * and words; name comments; and read_bursts, the loop inside which line formats run their own line
 * readers. Readers fail with a FormatError whose code picks its wording from the table here.
 */
#include "core/formats/signal.h"

#include <array>
#include <cmath>
#include <utility>

#include "core/capture/level_line.h"
#include "core/text/words.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

// The words of each error; "%1" stands for the detail.
using ErrorWording = CodeWording<Code>;

// There is one row for each of the 22 error codes, holding a text key and its two wordings;
// describe looks a row up by code, and add_format_error_wordings lists them all.
constexpr std::array kErrorWords = {
    ErrorWording{Code::Empty, {"format_error.empty", "没有找到信号", "no signal found"}},
    ErrorWording{Code::BadNumber,
                 {"format_error.bad_number", "\"%1\" 不是数字", "\"%1\" is not a number"}},
    ErrorWording{
        Code::BadDuration,
        {"format_error.bad_duration", "\"%1\" 不是时长: 时长是大于 0、至多 2147483647 的微秒数",
         "\"%1\" is not a duration: durations are more than 0 and at most 2147483647 "
         "microseconds"}},
    ErrorWording{Code::BadFrequency,
                 {"format_error.bad_frequency", "\"%1\" 不是载波频率: 载波频率是 0 至 1000000 Hz",
                  "\"%1\" is not a carrier frequency: carriers are 0 to 1000000 Hz"}},
    ErrorWording{Code::OutOfRange,
                 {"format_error.out_of_range", "超出范围: %1", "out of range: %1"}},
    ErrorWording{
        Code::LineTooLong,
        {"format_error.line_too_long", "该行长于 %1 字节", "the line is longer than %1 bytes"}},
    ErrorWording{
        Code::BadHex,
        {"format_error.bad_hex", "\"%1\" 不是十六进制字", "\"%1\" is not a hexadecimal word"}},
    ErrorWording{Code::OddCount,
                 {"format_error.odd_count", "时长不成高/低电平对 (%1)",
                  "the durations do not come in high/low pairs (%1)"}},
    ErrorWording{Code::CountMismatch,
                 {"format_error.count_mismatch", "文件头中的计数与数据不符 (%1)",
                  "the counts in the header do not match the data (%1)"}},
    ErrorWording{Code::MissingField,
                 {"format_error.missing_field", "缺少字段 \"%1\"", "the field \"%1\" is missing"}},
    ErrorWording{Code::UnknownField,
                 {"format_error.unknown_field", "未知字段 \"%1\"", "unknown field \"%1\""}},
    ErrorWording{Code::UnknownFlag,
                 {"format_error.unknown_flag", "未知标志 \"%1\"", "unknown flag \"%1\""}},
    ErrorWording{Code::BadHeader,
                 {"format_error.bad_header", "意外的文件头 \"%1\"", "unexpected header \"%1\""}},
    ErrorWording{Code::BadStructure,
                 {"format_error.bad_structure", "此处不应出现 \"%1\"", "unexpected \"%1\" here"}},
    ErrorWording{Code::UnknownFormat,
                 {"format_error.unknown_format", "\"%1\" 不是本程序能读的格式",
                  "\"%1\" is not a form this program reads"}},
    ErrorWording{
        Code::NeedsEncoder,
        {"format_error.needs_encoder", "信号只有协议字段 (%1), 没有可把它变成时长的协议编码器",
         "the signal is only protocol fields (%1) and no protocol encoder is available to turn it "
         "into durations"}},
    ErrorWording{Code::NoDurations,
                 {"format_error.no_durations", "信号没有时长", "the signal has no durations"}},
    ErrorWording{Code::NotEncodable,
                 {"format_error.not_encodable", "该遥控器定义无法变成时长: %1",
                  "the remote cannot be turned into durations: %1"}},
    ErrorWording{Code::TooManySignals,
                 {"format_error.too_many_signals", "信号数超出此格式的上限 (最多 %1)",
                  "too many signals for this format (at most %1)"}},
    ErrorWording{Code::TooLong,
                 {"format_error.too_long", "电平数超出此格式的上限 (最多 %1)",
                  "too many levels for this format (at most %1)"}},
    ErrorWording{
        Code::LevelOrder,
        {"format_error.level_order", "电平次序不对: \"%1\"", "a level out of turn: \"%1\""}},
    ErrorWording{
        Code::BadJson,
        {"format_error.bad_json", "不是含 name、carrier_hz 和 durations_us 的 JSON 对象: %1",
         "not a JSON object of name, carrier_hz and durations_us: %1"}},
};

constexpr Wording kLine{"format_error.line", "第 %1 行", "line %1"};
constexpr Wording kKey{"format_error.key", "按键 %1", "key %1"};
constexpr Wording kUnreadable{"format_error.unreadable", "无法读取的输入", "unreadable input"};

}  // namespace

std::string describe(const FormatError& error) {
    return describe(error, Language::English);
}

std::string describe(const FormatError& error, Language language) {
    std::string where;
    if (error.line > 0)
        where = fill_in(kLine.in(language), {std::to_string(error.line)});
    if (!error.key.empty()) {
        const std::string key = fill_in(kKey.in(language), {shown_excerpt(error.key)});
        where += where.empty() ? key : " (" + key + ")";
    }
    const std::string_view words = words_for(kErrorWords, error.code, language);
    // A code with no words falls back to the unreadable-input wording, which shows no detail.
    const std::string what = words.empty() ? std::string(kUnreadable.in(language))
                                           : fill_in(words, {shown_excerpt(error.detail)});
    return where.empty() ? what : where + ": " + what;
}

void add_format_error_wordings(std::vector<Wording>& into) {
    for (const ErrorWording& row : kErrorWords)
        into.push_back(row.words);
    // The three place and fallback wordings follow the table rows, so the index holds every text
    // describe can use.
    for (const Wording* w : {&kLine, &kKey, &kUnreadable})
        into.push_back(*w);
}

double carrier_or_default(const Signal& signal) {
    return signal.carrier_hz.value_or(kDefaultCarrierHz);
}

bool valid_duration(double duration_us) {
    // Zero, negatives and NaN all fail, since any comparison with NaN is false.
    return duration_us > 0 && duration_us <= kMaxDurationUs;
}

bool valid_carrier(double carrier_hz) {
    return carrier_hz >= 0 && carrier_hz <= kMaxCarrierHz;
}

std::optional<FormatError> check_durations(const Signal& signal, int line) {
    // A missing carrier is not checked; the first out-of-range duration is reported with its
    // value.
    if (signal.carrier_hz && !valid_carrier(*signal.carrier_hz))
        return FormatError{Code::BadFrequency, line, signal.name, number_text(*signal.carrier_hz)};
    for (const double d : signal.durations_us) {
        if (!valid_duration(d))
            return FormatError{Code::BadDuration, line, signal.name, number_text(d)};
    }
    return std::nullopt;
}

std::optional<FormatError> require_durations(const std::vector<Signal>& signals) {
    for (const Signal& signal : signals) {
        // The first signal without durations decides: one with fields asks for an encoder and
        // names the protocol, any other gives NoDurations. An empty list passes the loop and is
        // refused as Empty.
        if (!signal.durations_us.empty())
            continue;
        if (signal.protocol)
            return FormatError{Code::NeedsEncoder, 0, signal.name, signal.protocol->protocol};
        return FormatError{Code::NoDurations, 0, signal.name, {}};
    }
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return std::nullopt;
}

std::string one_line_name(std::string_view name) {
    std::string line;
    line.reserve(name.size());
    // byte() answers 0 past the end, so the look-ahead for two- and three-byte sequences never
    // reads beyond the name, and a cut-off sequence is copied as it is.
    auto byte = [&](std::size_t i) {
        return i < name.size() ? static_cast<unsigned char>(name[i]) : 0U;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned c = byte(i);
        // C0 controls and DEL each become one blank, so "A\nB" gives "A B".
        if (c < 0x20 || c == 0x7F) {
            line += ' ';
        } else if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) {
            // C1 controls (U+0080 to U+009F) are encoded as C2 80 to C2 9F; both bytes become a
            // single blank.
            line += ' ';
            ++i;
        } else if (c == 0xE2 && byte(i + 1) == 0x80 &&
                   (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
            // U+2028 and U+2029 are encoded as E2 80 A8 and E2 80 A9; all three bytes become one
            // blank.
            line += ' ';
            i += 2;
        } else {
            line += name[i];
        }
    }
    // Only blanks are trimmed, but the controls already became blanks, so a trailing newline
    // vanishes entirely.
    return std::string(trim(line, " "));
}

long long whole_us(double duration_us) {
    // A level shorter than half a microsecond is written as 1: 0 is no
    // duration any reader takes back.
    const long long whole = std::llround(duration_us);
    // llround rounds halves away from zero, so 0.4 gives 1 instead of 0 and 2.5 gives 3, while 0
    // or a negative value passes through unchanged.
    return duration_us > 0 && whole < 1 ? 1 : whole;
}

std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // A text without any LF has its lines ended by CR (old Mac files).
    const char line_end = text.find('\n') == std::string_view::npos ? '\r' : '\n';
    // The loop stops once the text is used up, so "a\n" gives one line and "a\n\n" gives "a" and
    // an empty line. In LF mode only a CR right before the LF is stripped; CRs elsewhere stay.
    while (!text.empty()) {
        const std::size_t end = text.find(line_end);
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of blanks, tabs and CRs are skipped together, so no empty word is ever produced.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r')
            ++j;
        if (j > i)
            out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

std::optional<double> decimal_number(std::string_view text) {
    // A sign is refused before parse_number sees the text, so "+5" and "-5" give none.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    double value = 0;
    if (!parse_number(text, value))
        return std::nullopt;
    return value;
}

}  // namespace lumivex

namespace lumivex {

std::optional<std::string> name_comment(std::string_view line) {
    line = trim(line);
    constexpr std::string_view kPrefix = "# name:";
    // The prefix must match exactly after trimming, so "#name:" and "# Name:" stay ordinary
    // comments; a bare "# name:" gives an empty name.
    if (line.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    return std::string(trim(line.substr(kPrefix.size())));
}

std::string name_comment_line(const std::string& name) {
    return "# name: " + one_line_name(name);
}

FormatResult<SignalList> read_bursts(std::string_view text, bool blank_ends_burst,
                                     const BurstLineReader& read_line) {
    SignalList signals;
    Signal current;
    // close keeps a signal only when it has durations, so a name comment with no levels after it
    // is dropped along with its name; current is reset after the move so the next signal starts
    // empty.
    auto close = [&]() {
        if (!current.durations_us.empty())
            signals.push_back(std::move(current));
        current = Signal{};
    };
    int line_number = 0;
    for (const std::string_view line : text_lines(text)) {
        ++line_number;
        // A name line closes the signal before it, which is how several signals in one text are
        // kept apart.
        if (const auto named = name_comment(line)) {
            close();
            current.name = *named;
            continue;
        }
        const std::string_view body = trim(line);
        if (body.empty()) {
            if (blank_ends_burst)
                close();
            continue;
        }
        if (body[0] == '#')
            continue;
        bool end_burst = false;
        // The first error from the line reader ends the whole read, and no signal read so far is
        // returned.
        if (auto error = read_line(body, line_number, current, end_burst))
            return *error;
        if (end_burst)
            close();
    }
    // The last signal has no line after it to close it.
    close();
    if (signals.empty())
        return FormatError{FormatError::Code::Empty, 0, {}, {}};
    return signals;
}

}  // namespace lumivex
