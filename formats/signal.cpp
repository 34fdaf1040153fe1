#include "formats/signal.h"

#include <cmath>
#include <utility>

#include "capture/level_line.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

// The words of each error; "%s" stands for the detail. A second language is a
// second column here.
struct ErrorWords {
    Code code;
    const char* english;
};

constexpr ErrorWords kErrorWords[] = {
    {Code::Empty, "no signal found"},
    {Code::BadNumber, "\"%s\" is not a number"},
    {Code::BadDuration, "\"%s\" is not a duration: durations are positive microseconds"},
    {Code::BadHex, "\"%s\" is not a hexadecimal word"},
    {Code::OddCount, "the durations do not come in high/low pairs (%s)"},
    {Code::CountMismatch, "the counts in the header do not match the data (%s)"},
    {Code::MissingField, "the field \"%s\" is missing"},
    {Code::UnknownField, "unknown field \"%s\""},
    {Code::UnknownFlag, "unknown flag \"%s\""},
    {Code::BadHeader, "unexpected header \"%s\""},
    {Code::BadStructure, "unexpected \"%s\" here"},
    {Code::UnknownFormat, "\"%s\" is not a form this program reads"},
    {Code::NeedsEncoder,
     "the signal is only protocol fields (%s) and no protocol encoder is available to turn it "
     "into durations"},
    {Code::NoDurations, "the signal has no durations"},
    {Code::NotEncodable, "the remote cannot be turned into durations: %s"},
    {Code::TooManySignals, "too many signals for this format (at most %s)"},
    {Code::TooLong, "too many levels for this format (at most %s)"},
    {Code::LevelOrder, "a level out of turn: \"%s\""},
    {Code::BadJson, "not a JSON object of name, carrier_hz and durations_us: %s"},
};

std::string fill(const char* words, const std::string& detail) {
    std::string text = words;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, detail);
    return text;
}

}  // namespace

std::string describe(const FormatError& error) {
    std::string where;
    if (error.line > 0)
        where = "line " + std::to_string(error.line);
    if (!error.key.empty())
        where += (where.empty() ? "key " : " (key ") + error.key + (where.empty() ? "" : ")");
    std::string what = "unreadable input";
    for (const ErrorWords& words : kErrorWords) {
        if (words.code == error.code) {
            what = fill(words.english, error.detail);
            break;
        }
    }
    return where.empty() ? what : where + ": " + what;
}

double carrier_or_default(const Signal& signal) {
    return signal.carrier_hz.value_or(kDefaultCarrierHz);
}

std::optional<FormatError> check_durations(const Signal& signal, int line) {
    for (const double d : signal.durations_us) {
        if (!(d > 0) || !std::isfinite(d))
            return FormatError{Code::BadDuration, line, signal.name, number_text(d)};
    }
    return std::nullopt;
}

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

long long whole_us(double duration_us) {
    return std::llround(duration_us);
}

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

std::optional<std::string> name_comment(std::string_view line) {
    line = trim(line);
    constexpr std::string_view kPrefix = "# name:";
    if (line.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    return std::string(trim(line.substr(kPrefix.size())));
}

std::string name_comment_line(const std::string& name) {
    return "# name: " + name;
}

}  // namespace lumivex
