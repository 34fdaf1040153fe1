#include "formats/code_snippet.h"

#include <cctype>
#include <cmath>

#include "capture/level_line.h"

namespace lumivex {

namespace {

std::string array_body(const std::vector<double>& durations) {
    std::string body;
    for (std::size_t i = 0; i < durations.size(); ++i) {
        if (i > 0)
            body += i % 8 == 0 ? ",\n    " : ", ";
        body += std::to_string(whole_us(durations[i]));
    }
    return body;
}

std::string carrier_comment(const Signal& signal) {
    std::string text = number_text(carrier_or_default(signal)) + " Hz";
    if (!signal.carrier_hz)
        text += " (not known: the default)";
    return text;
}

template <class Body>
FormatResult<std::string> write_snippets(const SignalList& signals, Body body) {
    if (auto missing = require_durations(signals))
        return *missing;
    std::string out;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        if (auto bad = check_durations(signals[i]))
            return *bad;
        if (i > 0)
            out += "\n";
        out += body(signals[i], c_identifier(signals[i].name, i + 1));
    }
    return out;
}

}  // namespace

std::string c_identifier(const std::string& name, std::size_t index) {
    std::string id;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            id += static_cast<char>(std::tolower(u));
        else if (!id.empty() && id.back() != '_')
            id += '_';
    }
    while (!id.empty() && id.back() == '_')
        id.pop_back();
    if (id.empty())
        return "signal_" + std::to_string(index);
    if (std::isdigit(static_cast<unsigned char>(id[0])))
        id = std::string(1, '_') + id;
    return id;
}

FormatResult<std::string> write_c_array(const SignalList& signals) {
    return write_snippets(signals, [](const Signal& signal, const std::string& id) {
        const std::string count = std::to_string(signal.durations_us.size());
        return "/* " + (signal.name.empty() ? id : signal.name) + ", carrier " +
               carrier_comment(signal) + ", µs high/low from high */\nconst unsigned int " + id +
               "[" + count + "] = {\n    " + array_body(signal.durations_us) + "};\n";
    });
}

FormatResult<std::string> write_arduino(const SignalList& signals) {
    return write_snippets(signals, [](const Signal& signal, const std::string& id) {
        const std::string count = std::to_string(signal.durations_us.size());
        const long long khz = std::llround(carrier_or_default(signal) / 1000.0);
        return "// " + (signal.name.empty() ? id : signal.name) + ", carrier " +
               carrier_comment(signal) + "\nconst uint16_t " + id + "[" + count + "] = {\n    " +
               array_body(signal.durations_us) + "};\nvoid send_" + id + "() { IrSender.sendRaw(" +
               id + ", " + count + ", " + std::to_string(khz) + "); }\n";
    });
}

}  // namespace lumivex
