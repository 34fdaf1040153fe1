/*
 * Builds C and Arduino source text from a list of signals. write_snippets is the shared driver. It
 * checks the durations and rejects any whole-µs value above the unsigned long limit. It gives each
 * signal a unique identifier from one Names instance and passes the signal to the format's body
 * lambda, with a blank line between snippets. The Arduino body also cuts durations into
 * sendRaw-sized parts with raw_parts and waits out long lows with delay lines.
 */
#include "core/formats/code_snippet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <set>
#include <string_view>

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

// IRremote's sendRaw takes its durations as uint16_t.
constexpr long long kArduinoLongest = 65535;
// The C array holds unsigned long, 32 bits at least on every compiler.
constexpr long long kCLongest = 4294967295LL;

// Words that cannot name an array: C and C++ keywords and the Arduino
// functions the snippet calls or a sketch usually has.
constexpr std::string_view kReserved[] = {"alignas",
                                          "alignof",
                                          "and",
                                          "and_eq",
                                          "asm",
                                          "auto",
                                          "bitand",
                                          "bitor",
                                          "bool",
                                          "break",
                                          "case",
                                          "catch",
                                          "char",
                                          "char8_t",
                                          "char16_t",
                                          "char32_t",
                                          "class",
                                          "compl",
                                          "concept",
                                          "const",
                                          "consteval",
                                          "constexpr",
                                          "constinit",
                                          "const_cast",
                                          "continue",
                                          "co_await",
                                          "co_return",
                                          "co_yield",
                                          "decltype",
                                          "default",
                                          "delete",
                                          "do",
                                          "double",
                                          "dynamic_cast",
                                          "else",
                                          "enum",
                                          "explicit",
                                          "export",
                                          "extern",
                                          "false",
                                          "float",
                                          "for",
                                          "friend",
                                          "goto",
                                          "if",
                                          "inline",
                                          "int",
                                          "long",
                                          "mutable",
                                          "namespace",
                                          "new",
                                          "noexcept",
                                          "not",
                                          "not_eq",
                                          "nullptr",
                                          "operator",
                                          "or",
                                          "or_eq",
                                          "private",
                                          "protected",
                                          "public",
                                          "register",
                                          "reinterpret_cast",
                                          "requires",
                                          "restrict",
                                          "return",
                                          "short",
                                          "signed",
                                          "sizeof",
                                          "static",
                                          "static_assert",
                                          "static_cast",
                                          "struct",
                                          "switch",
                                          "template",
                                          "this",
                                          "thread_local",
                                          "throw",
                                          "true",
                                          "try",
                                          "typedef",
                                          "typeid",
                                          "typename",
                                          "union",
                                          "unsigned",
                                          "using",
                                          "virtual",
                                          "void",
                                          "volatile",
                                          "wchar_t",
                                          "while",
                                          "xor",
                                          "xor_eq",
                                          "delay",
                                          "delaymicroseconds",
                                          "setup",
                                          "loop",
                                          "main",
                                          "millis",
                                          "micros",
                                          "min",
                                          "max",
                                          "abs",
                                          "round"};

// Linear, exact match. Identifiers reach this check already lowercased by c_identifier, which is
// why the list holds "delaymicroseconds" in lower case.
bool reserved(const std::string& id) {
    return std::find(std::begin(kReserved), std::end(kReserved), id) != std::end(kReserved);
}

// Eight values per line: before items 8, 16, ... comes a line break with a four-space indent, and
// elsewhere ", ". An empty list gives an empty string.
std::string array_body(const std::vector<long long>& durations) {
    std::string body;
    for (std::size_t i = 0; i < durations.size(); ++i) {
        if (i > 0)
            body += i % 8 == 0 ? ",\n    " : ", ";
        body += std::to_string(durations[i]);
    }
    return body;
}

// carrier_or_default is also what write_arduino turns into kHz, so the comment and the sendRaw
// call show the same carrier. The note marks a signal with no carrier_hz.
std::string carrier_comment(const Signal& signal) {
    std::string text = number_text(carrier_or_default(signal)) + " Hz";
    if (!signal.carrier_hz)
        text += " (not known: the default)";
    return text;
}

// Each duration is rounded by whole_us and raised to at least 1, so a zero or sub-microsecond
// level still appears as 1.
std::vector<long long> whole_durations(const Signal& signal) {
    std::vector<long long> out;
    out.reserve(signal.durations_us.size());
    for (const double d : signal.durations_us)
        out.push_back(std::max(1LL, whole_us(d)));
    return out;
}

// Names are unique within one snippet: a second "Power" becomes power_2, and
// no array takes the name of another's send_ function.
class Names {
  public:
    // Tries wanted, then wanted_2, wanted_3, ... until neither the name nor its send_ form is
    // taken. "power" asked twice gives power and then power_2. Both forms are recorded, so no
    // later name can take either.
    std::string take(const std::string& wanted) {
        std::string name = wanted;
        for (int n = 2; used_.count(name) != 0 || used_.count("send_" + name) != 0; ++n)
            name = wanted + "_" + std::to_string(n);
        used_.insert(name);
        used_.insert("send_" + name);
        return name;
    }

  private:
    // One set per write_snippets call, shared by all signals and, in the Arduino body, by the part
    // array names too.
    std::set<std::string> used_;
};

// The name as comment text: one line, and no "*/" that would end a block
// comment early.
std::string comment_text(const Signal& signal, const std::string& id) {
    const std::string name = one_line_name(signal.name);
    if (name.empty())
        return id;
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        text += name[i];
        if (name[i] == '*' && i + 1 < name.size() && name[i + 1] == '/')
            text += ' ';
    }
    return text;
}

template <class Body>
FormatResult<std::string> write_snippets(const SignalList& signals, Body body) {
    if (auto missing = require_durations(signals))
        return *missing;
    std::string out;
    Names names;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        if (auto bad = check_durations(signals[i]))
            return *bad;
        for (const double d : signals[i].durations_us) {
            if (whole_us(d) > kCLongest)
                return FormatError{FormatError::Code::BadDuration, 0, signals[i].name,
                                   number_text(d)};
        }
        if (i > 0)
            out += "\n";
        out += body(signals[i], names.take(c_identifier(signals[i].name, i + 1)), names);
    }
    return out;
}

// One sendRaw call and the silence after it.
struct RawPart {
    std::vector<long long> durations;  // high first
    long long gap_after = 0;           // µs waited out after the call, 0 for none
};

// Cuts a signal where sendRaw cannot carry a duration: a low over the limit
// ends a part and is waited out before the next; a high over the limit goes
// out as several highs with lows of zero between them.
std::vector<RawPart> raw_parts(const std::vector<long long>& durations) {
    // Starts with one empty part. For 9000, 70000, 500, the low of 70000 becomes the gap after
    // part 1, and 500 opens part 2. A high of 140000 goes out as 65535, 0, 65535, 0, 8930. Values
    // are pushed in pairs, so every part still starts with a high. A long low at the very end sets
    // gap_after without opening an empty part.
    std::vector<RawPart> parts(1);
    for (std::size_t i = 0; i < durations.size(); ++i) {
        long long d = durations[i];
        const bool high = i % 2 == 0;
        if (!high && d > kArduinoLongest) {
            parts.back().gap_after = d;
            if (i + 1 < durations.size())
                parts.emplace_back();
            continue;
        }
        if (high) {
            // Since the test is >, a remainder of exactly 65535 stays whole, and the last high is
            // never 0.
            while (d > kArduinoLongest) {
                parts.back().durations.push_back(kArduinoLongest);
                parts.back().durations.push_back(0);
                d -= kArduinoLongest;
            }
        }
        parts.back().durations.push_back(d);
    }
    return parts;
}

// Milliseconds go to delay and the remainder to delayMicroseconds: 70000 gives delay(70), and
// 70500 adds delayMicroseconds(500).
std::string wait_lines(long long us) {
    std::string text = "    delay(" + std::to_string(us / 1000) + ");\n";
    if (us % 1000 != 0)
        text += "    delayMicroseconds(" + std::to_string(us % 1000) + ");\n";
    return text;
}

}  // namespace

// For example, "Power On!" gives power_on, "2nd" gives _2nd, "for" gives for_key, and "---" gives
// signal_N. Each run of other bytes, non-ASCII ones included, becomes one '_'. None is added at
// the start, and trailing ones are removed.
std::string c_identifier(const std::string& name, std::size_t index) {
    std::string id;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // ASCII letters and digits only, whatever the locale says of other bytes.
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z'))
            id += static_cast<char>(u);
        else if (u >= 'A' && u <= 'Z')
            id += static_cast<char>(u - 'A' + 'a');
        else if (!id.empty() && id.back() != '_')
            id += '_';
    }
    while (!id.empty() && id.back() == '_')
        id.pop_back();
    if (id.empty())
        return "signal_" + std::to_string(index);
    if (std::isdigit(static_cast<unsigned char>(id[0])))
        id = std::string(1, '_') + id;
    if (reserved(id))
        id += "_key";
    return id;
}

// The array length is the count of the signal's durations, which matches whole_durations one for
// one.
FormatResult<std::string> write_c_array(const SignalList& signals) {
    return write_snippets(signals, [](const Signal& signal, const std::string& id, Names&) {
        const std::string count = std::to_string(signal.durations_us.size());
        return "/* " + comment_text(signal, id) + ", carrier " + carrier_comment(signal) +
               ", µs high/low from high */\nconst unsigned long " + id + "[" + count +
               "] = {\n    " + array_body(whole_durations(signal)) + "};\n";
    });
}

FormatResult<std::string> write_arduino(const SignalList& signals) {
    return write_snippets(signals, [](const Signal& signal, const std::string& id, Names& names) {
        // The carrier is rounded to whole kHz: 38000 Hz gives 38, and 36700 gives 37.
        const std::string khz = std::to_string(std::llround(carrier_or_default(signal) / 1000.0));
        const std::vector<RawPart> parts = raw_parts(whole_durations(signal));
        std::string text =
            "// " + comment_text(signal, id) + ", carrier " + carrier_comment(signal);
        // A signal with no duration over the limit keeps the short form: one array and a one-line
        // send_ function.
        if (parts.size() == 1 && parts[0].gap_after == 0) {
            const std::string count = std::to_string(parts[0].durations.size());
            return text + "\nconst uint16_t " + id + "[" + count + "] = {\n    " +
                   array_body(parts[0].durations) + "};\nvoid send_" + id +
                   "() { IrSender.sendRaw(" + id + ", " + count + ", " + khz + "); }\n";
        }
        text += "; sendRaw holds up to 65535 µs, longer lows are waited out between calls\n";
        std::string calls;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            // A single part that only ends in a long gap keeps the plain id. Otherwise the part
            // arrays are named id_part1, id_part2, ... through Names, so they cannot clash with
            // other signals' names. Calls run in order, each followed by its wait.
            const std::string part_id =
                parts.size() == 1 ? id : names.take(id + "_part" + std::to_string(p + 1));
            const std::string count = std::to_string(parts[p].durations.size());
            text += "const uint16_t " + part_id + "[" + count + "] = {\n    " +
                    array_body(parts[p].durations) + "};\n";
            calls += "    IrSender.sendRaw(" + part_id + ", " + count + ", " + khz + ");\n";
            if (parts[p].gap_after > 0)
                calls += wait_lines(parts[p].gap_after);
        }
        return text + "void send_" + id + "() {\n" + calls + "}\n";
    });
}

}  // namespace lumivex
