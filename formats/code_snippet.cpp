/*
 * Turns signals into source text to paste into firmware: a C array per signal, or for Arduino a
 * uint16_t array plus a function that passes it to IrSender.sendRaw. Both writers go through
 * write_snippets. It rejects the whole list if any signal lacks durations or holds a non-positive
 * or non-finite one, so no partial text is returned. It then gives each signal a unique identifier
 * from c_identifier and a comment-safe name, and hands both to a per-format lambda. array_body
 * rounds every duration to whole µs, and carrier_comment says when the carrier is only the
 * default.
 */
#include "formats/code_snippet.h"

#include <cctype>
#include <cmath>
#include <set>

#include "capture/level_line.h"

namespace lumivex {

namespace {

// Puts a separator before every value except the first. From index 8 onward, every eighth
// separator also starts a new indented line, so indices 0–7 share the first line and index 8 opens
// the second.
std::string array_body(const std::vector<double>& durations) {
    std::string body;
    for (std::size_t i = 0; i < durations.size(); ++i) {
        if (i > 0)
            body += i % 8 == 0 ? ",\n    " : ", ";
        body += std::to_string(whole_us(durations[i]));
    }
    return body;
}

// An unknown carrier still prints the default value, with a note attached, so the written number
// is never mistaken for a measurement.
std::string carrier_comment(const Signal& signal) {
    std::string text = number_text(carrier_or_default(signal)) + " Hz";
    if (!signal.carrier_hz)
        text += " (not known: the default)";
    return text;
}

// The name as comment text: one line, and no "*/" that would end a block
// comment early.
std::string comment_text(const Signal& signal, const std::string& id) {
    // An empty name falls back to the identifier, so the comment is never blank.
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
    // This runs first so that an empty list, or one signal with no durations, fails before any
    // text is built.
    if (auto missing = require_durations(signals))
        return *missing;
    std::string out;
    std::set<std::string> used;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        // The first signal with a bad duration ends the whole write.
        if (auto bad = check_durations(signals[i]))
            return *bad;
        if (i > 0)
            out += "\n";
        // Names that make the same identifier ("Vol+" and "vol") get a number.
        std::string id = c_identifier(signals[i].name, i + 1);
        // The suffix counts from 2 against every identifier used so far. Names "vol", "Vol+",
        // "VOL" give "vol", "vol_2", "vol_3".
        for (int n = 2; used.count(id) > 0; ++n)
            id = c_identifier(signals[i].name, i + 1) + "_" + std::to_string(n);
        used.insert(id);
        // The lambda gets the identifier already made unique, plus the name made safe for a
        // comment.
        out += body(signals[i], id, comment_text(signals[i], id));
    }
    return out;
}

}  // namespace

// Goes byte by byte. ASCII letters are lower-cased and digits kept. Any run of other bytes,
// including every byte of a UTF-8 character, becomes one '_', and none is added at the start. For
// example, " Vol +" gives "vol_", which the trim below turns into "vol".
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
    // Drops the '_' that a trailing run of other bytes left behind.
    while (!id.empty() && id.back() == '_')
        id.pop_back();
    // `index` is passed 1-based, so the first unnamed signal becomes "signal_1".
    if (id.empty())
        return "signal_" + std::to_string(index);
    // A name that is a word of C or C++ ("int", "return") gets a '_' after it.
    static constexpr std::string_view kKeywords[] = {
        "alignas",  "alignof",  "and",      "asm",      "auto",    "bool",      "break",
        "case",     "catch",    "char",     "class",    "const",   "constexpr", "continue",
        "default",  "delete",   "do",       "double",   "else",    "enum",      "explicit",
        "export",   "extern",   "false",    "float",    "for",     "friend",    "goto",
        "if",       "inline",   "int",      "long",     "mutable", "namespace", "new",
        "noexcept", "not",      "nullptr",  "operator", "or",      "private",   "protected",
        "public",   "register", "restrict", "return",   "short",   "signed",    "sizeof",
        "static",   "struct",   "switch",   "template", "this",    "throw",     "true",
        "try",      "typedef",  "typeid",   "typename", "union",   "unsigned",  "using",
        "virtual",  "void",     "volatile", "while",    "xor",     "uint8_t",   "uint16_t",
        "uint32_t", "int8_t",   "int16_t",  "int32_t",  "size_t",  "setup",     "loop",
        "main"};
    // The check runs after lower-casing, so "INT" also becomes "int_". The list also holds the
    // Arduino sketch names setup and loop, fixed-width integer names, and main.
    for (const std::string_view keyword : kKeywords) {
        if (id == keyword)
            return id + "_";
    }
    // No keyword starts with a digit, so the keyword check and this prefix never both apply. For
    // example, "2nd" becomes "_2nd".
    if (std::isdigit(static_cast<unsigned char>(id[0])))
        id = std::string(1, '_') + id;
    return id;
}

FormatResult<std::string> write_c_array(const SignalList& signals) {
    return write_snippets(
        signals, [](const Signal& signal, const std::string& id, const std::string& comment) {
            const std::string count = std::to_string(signal.durations_us.size());
            // The array size written is the number of durations, so it always matches the
            // initializer.
            return "/* " + comment + ", carrier " + carrier_comment(signal) +
                   ", µs high/low from high */\nconst unsigned int " + id + "[" + count +
                   "] = {\n    " + array_body(signal.durations_us) + "};\n";
        });
}

FormatResult<std::string> write_arduino(const SignalList& signals) {
    return write_snippets(
        signals, [](const Signal& signal, const std::string& id, const std::string& comment) {
            const std::string count = std::to_string(signal.durations_us.size());
            // Rounds to whole kHz for the sendRaw argument: 38000 gives 38 and 36700 gives 37.
            // With no carrier known, the default is used.
            const long long khz = std::llround(carrier_or_default(signal) / 1000.0);
            // A // comment, which holds only because comment_text keeps the name to one line.
            return "// " + comment + ", carrier " + carrier_comment(signal) + "\nconst uint16_t " +
                   id + "[" + count + "] = {\n    " + array_body(signal.durations_us) +
                   "};\nvoid send_" + id + "() { IrSender.sendRaw(" + id + ", " + count + ", " +
                   std::to_string(khz) + "); }\n";
        });
}

}  // namespace lumivex
