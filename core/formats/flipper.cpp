/*
 * Reads and writes the Flipper IR text. read_flipper first checks the two header lines. It then
 * gathers each block's fields into a Block, from its "name" line up to the next "name" or the end,
 * where finish checks the block by its type and turns it into a Signal. Fields are parsed as they
 * arrive (hex bytes with le_bytes, numbers with range checks), so a bad value fails on its own
 * line, while a missing field is found only by finish. write_flipper goes the other way: a signal
 * with fields of a known protocol is written as parsed through le_text, and every other signal as
 * raw.
 */
#include "core/formats/flipper.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "core/capture/level_line.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

// Protocol names the Flipper firmware reads in a parsed signal.
constexpr std::array<std::string_view, 13> kFlipperProtocols = {
    "NEC",  "NECext", "NEC42",  "NEC42ext", "Samsung32", "RC6", "RC5",
    "RC5X", "SIRC",   "SIRC15", "SIRC20",   "Kaseikyo",  "RCA"};

// Linear search of the list above; the match is exact and case-sensitive, so "nec" is not known.
bool flipper_knows(std::string_view protocol) {
    for (const std::string_view known : kFlipperProtocols) {
        if (known == protocol)
            return true;
    }
    return false;
}

// One signal block as read, before it is checked.
struct Block {
    int line = 0;  // of its name
    Signal signal;
    std::string type;
    int type_line = 0;
    std::optional<std::string> protocol;
    std::optional<std::uint64_t> address, command;
    std::optional<double> frequency, duty_cycle;
    bool has_data = false;
};

// Up to eight space-separated two-digit hex bytes, lowest first: "08 01" gives 0x0108. Empty text,
// a ninth byte, an item of one or three characters, or a non-hex digit gives nullopt.
std::optional<std::uint64_t> le_bytes(std::string_view text) {
    const auto items = words(text);
    if (items.empty() || items.size() > 8)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view item = items[i];
        if (item.size() != 2 || !std::isxdigit(static_cast<unsigned char>(item[0])) ||
            !std::isxdigit(static_cast<unsigned char>(item[1])))
            return std::nullopt;
        // Each byte moves up 8 bits per position; i stays below 8, so the shift stays below 64.
        value |= std::stoull(std::string(item), nullptr, 16) << (8 * i);
    }
    return value;
}

// The inverse of le_bytes: at least four bytes, more while higher bytes are non-zero, at most
// eight. 4 gives "04 00 00 00"; 0x100000000 gives "00 00 00 00 01".
std::string le_text(std::uint64_t value) {
    std::string text;
    for (int i = 0; i < 4 || (value >> (8 * i)) != 0; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>((value >> (8 * i)) & 0xFF));
        if (i > 0)
            text += ' ';
        text += byte;
        // Stopping after the eighth byte keeps the loop condition from shifting by 64 bits on a
        // ninth pass.
        if (i == 7)
            break;
    }
    return text;
}

// Checks a finished block and appends its signal. On error nothing is appended, and the error
// names the first missing field in the order checked below.
std::optional<FormatError> finish(Block& block, const ProtocolEncoder& encoder,
                                  SignalList& signals) {
    Signal& signal = block.signal;
    auto missing = [&](const char* field) {
        return FormatError{Code::MissingField, block.line, signal.name, field};
    };
    if (block.type.empty())
        return missing("type");
    if (block.type == "raw") {
        if (!block.frequency)
            return missing("frequency");
        if (!block.duty_cycle)
            return missing("duty_cycle");
        // A "data:" line with no numbers sets has_data but leaves the durations empty, and such a
        // block is still refused.
        if (!block.has_data || signal.durations_us.empty())
            return missing("data");
        signal.carrier_hz = block.frequency;
        signal.duty_cycle = block.duty_cycle;
    } else if (block.type == "parsed") {
        if (!block.protocol)
            return missing("protocol");
        if (!block.address)
            return missing("address");
        if (!block.command)
            return missing("command");
        signal.protocol = ProtocolFields{*block.protocol, *block.address, *block.command, {}};
        // Without an encoder, or when the encoder returns nothing, the signal keeps its protocol
        // fields and has no durations.
        if (encoder) {
            if (auto encoded = encoder(*signal.protocol)) {
                signal.durations_us = std::move(encoded->durations_us);
                signal.carrier_hz = encoded->carrier_hz;
            }
        }
    } else {
        // Any type other than raw or parsed is refused at the line of its type field.
        return FormatError{Code::UnknownFormat, block.type_line, signal.name, block.type};
    }
    signals.push_back(std::move(signal));
    return std::nullopt;
}

}  // namespace

FormatResult<SignalList> read_flipper(std::string_view text, const ProtocolEncoder& encoder) {
    SignalList signals;
    std::optional<Block> block;
    bool filetype = false, version = false;
    int line_number = 0;
    for (const std::string_view line : text_lines(text)) {
        ++line_number;
        const std::string_view body = trim(line);
        // Blank lines and '#' lines, which separate blocks, are skipped anywhere, the header
        // included.
        if (body.empty() || body[0] == '#')
            continue;
        // Only the first colon splits, so a name such as "A: B" keeps its second colon in the
        // value.
        const std::size_t colon = body.find(':');
        if (colon == std::string_view::npos)
            return FormatError{Code::BadStructure, line_number,
                               block ? block->signal.name : std::string(), std::string(body)};
        const std::string_view field = trim(body.substr(0, colon));
        const std::string_view value = trim(body.substr(colon + 1));
        // Errors on field lines carry the current block's name, which is empty before the first
        // name line.
        const std::string key = block ? block->signal.name : std::string();
        // The header must come first: a Filetype line with one of the two values, then Version 1.
        // Any other line before both are seen, including a Version before Filetype, is BadHeader.
        if (!filetype || !version) {
            if (!filetype && field == "Filetype" &&
                (value == "IR signals file" || value == "IR library file")) {
                filetype = true;
            } else if (filetype && field == "Version") {
                if (value != "1")
                    return FormatError{Code::UnknownFormat,
                                       line_number,
                                       {},
                                       std::string("Version ").append(value)};
                version = true;
            } else {
                return FormatError{Code::BadHeader, line_number, {}, std::string(body)};
            }
            continue;
        }
        // A name line closes the previous block, so that block's errors surface here and carry the
        // line of its own name.
        if (field == "name") {
            if (block) {
                if (auto error = finish(*block, encoder, signals))
                    return *error;
            }
            block = Block{};
            block->line = line_number;
            block->signal.name = std::string(value);
            continue;
        }
        // A field line before the first name belongs to no block.
        if (!block)
            return FormatError{Code::BadStructure, line_number, {}, std::string(body)};
        // A repeated field replaces its earlier value, except data, which appends.
        if (field == "type") {
            block->type = std::string(value);
            block->type_line = line_number;
        } else if (field == "protocol") {
            block->protocol = std::string(value);
        } else if (field == "address" || field == "command") {
            const auto bytes = le_bytes(value);
            if (!bytes)
                return FormatError{Code::BadHex, line_number, key, std::string(value)};
            (field == "address" ? block->address : block->command) = bytes;
        } else if (field == "frequency" || field == "duty_cycle") {
            const auto number = decimal_number(value);
            if (!number)
                return FormatError{Code::BadNumber, line_number, key, std::string(value)};
            if (field == "frequency" && !valid_carrier(*number))
                return FormatError{Code::BadFrequency, line_number, key, std::string(value)};
            // A duty_cycle of 1.5 fails here; 1 itself passes.
            if (field == "duty_cycle" && *number > 1)
                return FormatError{Code::OutOfRange, line_number, key,
                                   "duty_cycle " + std::string(value) + " (0 to 1)"};
            (field == "frequency" ? block->frequency : block->duty_cycle) = number;
        } else if (field == "data") {
            // Several data lines add up into one list of durations.
            block->has_data = true;
            for (const std::string_view item : words(value)) {
                const auto number = decimal_number(item);
                if (!number)
                    return FormatError{Code::BadNumber, line_number, key, std::string(item)};
                if (!valid_duration(*number))
                    return FormatError{Code::BadDuration, line_number, key, std::string(item)};
                block->signal.durations_us.push_back(*number);
            }
        } else {
            return FormatError{Code::UnknownField, line_number, key, std::string(field)};
        }
    }
    if (!filetype || !version)
        return FormatError{Code::MissingField, 0, {}, filetype ? "Version" : "Filetype"};
    // The last block has no following name line, so it is finished here.
    if (block) {
        if (auto error = finish(*block, encoder, signals))
            return *error;
    }
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

FormatResult<std::string> write_flipper(const SignalList& signals) {
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    std::string out = "Filetype: IR signals file\nVersion: 1\n";
    for (const Signal& signal : signals) {
        const std::string name = one_line_name(signal.name);
        // A name that one_line_name leaves empty is written as "signal", so the block still has a
        // name.
        out += "#\nname: " + (name.empty() ? std::string("signal") : name) + "\n";
        // A known-protocol signal is written by its fields alone, so its durations go unchecked.
        // Fields of a protocol outside the list are dropped, and that signal is written raw.
        if (signal.protocol && flipper_knows(signal.protocol->protocol)) {
            out += "type: parsed\nprotocol: " + signal.protocol->protocol +
                   "\naddress: " + le_text(signal.protocol->address) +
                   "\ncommand: " + le_text(signal.protocol->command) + "\n";
            continue;
        }
        // A raw signal needs valid durations; the first signal that fails stops the whole write.
        if (auto missing = require_durations({signal}))
            return *missing;
        if (auto bad = check_durations(signal))
            return *bad;
        char duty[32];
        // A missing duty cycle is written as the 0.33 default with six decimals: 0.330000.
        std::snprintf(duty, sizeof duty, "%.6f",
                      signal.duty_cycle.value_or(kFlipperDefaultDutyCycle));
        // The frequency is rounded to whole Hz: 37917.6 gives 37918.
        out += "type: raw\nfrequency: " + std::to_string(std::llround(carrier_or_default(signal))) +
               "\nduty_cycle: " + duty + "\ndata:";
        for (const double d : signal.durations_us)
            out.append(" ").append(std::to_string(whole_us(d)));
        out += "\n";
    }
    return out;
}

}  // namespace lumivex
