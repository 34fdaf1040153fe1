/*
 * Holds the helpers that the format readers and writers share. It renders a FormatError as a
 * one-line message in English or Chinese, checks that signals hold usable durations, and splits
 * text into lines and words. It also has a decimal parser that refuses a sign, reads and writes
 * the "# name:" comment, and provides read_bursts, a line loop that leaves each line's meaning to
 * a callback. Readers report the first problem as a FormatError holding line, key and detail.
 * describe looks the error's code up in kErrorWords and puts the detail in place of "%s".
 */
#include "formats/signal.h"

#include <cmath>
#include <utility>

#include "capture/level_line.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

// The words of each error; "%s" stands for the detail.
struct ErrorWords {
    Code code;
    const char* english;
    const char* chinese;
};

// Searched in order by code. A code missing from the table falls back to a general "unreadable
// input".
constexpr ErrorWords kErrorWords[] = {
    {Code::Empty, "no signal found", "没有找到信号"},
    {Code::BadNumber, "\"%s\" is not a number", "\"%s\" 不是数字"},
    {Code::BadDuration, "\"%s\" is not a duration: durations are positive microseconds",
     "\"%s\" 不是时长: 时长是正的微秒数"},
    {Code::BadHex, "\"%s\" is not a hexadecimal word", "\"%s\" 不是十六进制字"},
    {Code::OddCount, "the durations do not come in high/low pairs (%s)",
     "时长不成高/低电平对 (%s)"},
    {Code::CountMismatch, "the counts in the header do not match the data (%s)",
     "文件头中的计数与数据不符 (%s)"},
    {Code::MissingField, "the field \"%s\" is missing", "缺少字段 \"%s\""},
    {Code::UnknownField, "unknown field \"%s\"", "未知字段 \"%s\""},
    {Code::UnknownFlag, "unknown flag \"%s\"", "未知标志 \"%s\""},
    {Code::BadHeader, "unexpected header \"%s\"", "意外的文件头 \"%s\""},
    {Code::BadStructure, "unexpected \"%s\" here", "此处不应出现 \"%s\""},
    {Code::UnknownFormat, "\"%s\" is not a form this program reads", "\"%s\" 不是本程序能读的格式"},
    {Code::NeedsEncoder,
     "the signal is only protocol fields (%s) and no protocol encoder is available to turn it "
     "into durations",
     "信号只有协议字段 (%s), 没有可把它变成时长的协议编码器"},
    {Code::NoDurations, "the signal has no durations", "信号没有时长"},
    {Code::NotEncodable, "the remote cannot be turned into durations: %s",
     "该遥控器定义无法变成时长: %s"},
    {Code::TooManySignals, "too many signals for this format (at most %s)",
     "信号数超出此格式的上限 (最多 %s)"},
    {Code::TooLong, "too many levels for this format (at most %s)",
     "电平数超出此格式的上限 (最多 %s)"},
    {Code::LevelOrder, "a level out of turn: \"%s\"", "电平次序不对: \"%s\""},
    {Code::BadJson, "not a JSON object of name, carrier_hz and durations_us: %s",
     "不是含 name、carrier_hz 和 durations_us 的 JSON 对象: %s"},
};

// Only the first "%s" is replaced. Words without one, such as those for NoDurations, drop the
// detail.
std::string fill(const char* words, const std::string& detail) {
    std::string text = words;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, detail);
    return text;
}

}  // namespace

std::string describe(const FormatError& error) {
    return describe(error, Language::English);
}

std::string describe(const FormatError& error, Language language) {
    const bool en = language == Language::English;
    std::string where;
    if (error.line > 0)
        where =
            en ? "line " + std::to_string(error.line) : "第 " + std::to_string(error.line) + " 行";
    if (!error.key.empty()) {
        const std::string key = (en ? "key " : "按键 ") + error.key;
        where += where.empty() ? key : " (" + key + ")";
    }
    std::string what = en ? "unreadable input" : "无法读取的输入";
    for (const ErrorWords& words : kErrorWords) {
        if (words.code == error.code) {
            what = fill(en ? words.english : words.chinese, error.detail);
            break;
        }
    }
    return where.empty() ? what : where + ": " + what;
}

double carrier_or_default(const Signal& signal) {
    return signal.carrier_hz.value_or(kDefaultCarrierHz);
}

// The test !(d > 0) also catches NaN, and isfinite catches infinity.
std::optional<FormatError> check_durations(const Signal& signal, int line) {
    for (const double d : signal.durations_us) {
        if (!(d > 0) || !std::isfinite(d))
            return FormatError{Code::BadDuration, line, signal.name, number_text(d)};
    }
    return std::nullopt;
}

// The first signal without durations decides the error. If it has protocol fields, the error is
// NeedsEncoder naming the protocol; otherwise NoDurations. An empty list skips the loop and gives
// Empty.
std::optional<FormatError> require_durations(const std::vector<Signal>& signals) {
    for (const Signal& signal : signals) {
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

// llround rounds halves away from zero, so 562.5 gives 563.
long long whole_us(double duration_us) {
    return std::llround(duration_us);
}

// Splits only on '\n' and removes one trailing '\r'. Empty text gives no lines, and a final
// newline does not add an empty line, but "a\n\nb" keeps its empty middle line.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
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

// Runs of spaces, tabs and carriage returns count as one separator, and no empty word is returned.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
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

// A leading sign is refused, so callers such as the irctl reader remove their own sign first.
std::optional<double> decimal_number(std::string_view text) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    double value = 0;
    if (!parse_number(text, value))
        return std::nullopt;
    return value;
}

}  // namespace lumivex

namespace lumivex {

// Both the line and the rest are trimmed: "  # name:  POWER " gives "POWER". "#name:" without the
// space does not match.
std::optional<std::string> name_comment(std::string_view line) {
    line = trim(line);
    constexpr std::string_view kPrefix = "# name:";
    if (line.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    return std::string(trim(line.substr(kPrefix.size())));
}

// Writes the name after "# name: ", which name_comment reads back trimmed.
std::string name_comment_line(const std::string& name) {
    return "# name: " + name;
}

// `blank_ends_burst` chooses whether blank lines close a signal. The callback parses one
// non-comment line into `current`, returns an error to stop the whole read, and sets `end_burst`
// to close the signal after that line.
FormatResult<SignalList> read_bursts(std::string_view text, bool blank_ends_burst,
                                     const BurstLineReader& read_line) {
    SignalList signals;
    Signal current;
    auto close = [&]() {
        if (!current.durations_us.empty())
            signals.push_back(std::move(current));
        current = Signal{};
    };
    int line_number = 0;
    for (const std::string_view line : text_lines(text)) {
        ++line_number;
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
        // `end_burst` is reset before each line, so the callback only has to set it when the line
        // ends a signal.
        if (auto error = read_line(body, line_number, current, end_burst))
            return *error;
        if (end_burst)
            close();
    }
    close();
    if (signals.empty())
        return FormatError{FormatError::Code::Empty, 0, {}, {}};
    return signals;
}

}  // namespace lumivex
