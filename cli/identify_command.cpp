/*
 * Names the protocol, address and command of captured frames in two modes. File mode reads each
 * waveform file into a ChannelStore and identifies every ready channel, printing one text line or
 * JSON object per frame. JSON-lines mode reads one object per line, carrying an id, durations and
 * optionally a carrier and duty cycle, identifies the durations and writes one JSON line for each
 * line read, error objects included, until an over-long line stops reading. set_up checks the flag
 * combinations after parsing, before run_identify picks the mode.
 */
#include "cli/identify_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "core/capture/channel_store.h"
#include "core/formats/jsonl_format.h"
#include "core/formats/jsonl_line.h"
#include "core/formats/waveform_file.h"
#include "core/protocols/encode.h"
#include "core/protocols/format_hooks.h"
#include "core/protocols/identify.h"
#include "core/protocols/peer_fields.h"
#include "core/text/text.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

using Json = nlohmann::ordered_json;
using protocols::Field;
using protocols::IdentifiedFrame;

// A line of input the JSON-lines mode cannot read.
struct LineError {
    // describe indexes kWords by this enum's value, so the order here must match the order of the
    // format strings there.
    enum class Code { NotJson, NotObject, NoDurations, BadDuration, TooDeep, TooLong };
    Code code = Code::NotJson;
    int line = 0;
    // Also carries the number printed by TooDeep (the depth limit) and TooLong (the byte limit),
    // since each format string prints it through one %d.
    int item = 0;  // the offending element of durations_us
};

// Each kWords entry has at most one %d; entries without one ignore item, and snprintf cuts the
// detail at 95 characters.
std::string describe(const LineError& error) {
    constexpr const char* kWords[] = {
        "not JSON",
        "not a JSON object",
        "no durations_us array",
        "durations_us item %d is not a number of 0 or more",
        "nested deeper than %d levels",
        "longer than %d bytes; the lines after it are not read",
    };
    char detail[96];
    std::snprintf(detail, sizeof detail, kWords[static_cast<int>(error.code)], error.item);
    return "line " + std::to_string(error.line) + ": " + detail;
}

// An absent field becomes JSON null, so the address and command keys appear in every frame object.
Json field_json(const IdentifiedFrame& frame, Field field) {
    return frame.fields.has(field) ? Json(frame.fields.value[field]) : Json(nullptr);
}

// The protocol's own fields beside address and command, and the bytes of a
// generic pulse-distance frame ("23 CB 26 ...", least significant bit first).
void add_extras(Json& object, const IdentifiedFrame& frame) {
    // Other protocols the frame is as well, when nothing tells them apart.
    if (!frame.also.empty()) {
        // Names the other protocols the frame matches equally, in the order frame.also holds them.
        Json also = Json::array();
        for (const std::string_view name : frame.also)
            also.push_back(name);
        object["also"] = std::move(also);
    }
    // Each extra field is written under its field_name, and only when the frame has it.
    for (Field f : protocols::kExtraFields)
        if (frame.fields.has(f))
            object[std::string(protocols::field_name(f))] = frame.fields.value[f];
    if (!frame.bytes.empty())
        object["bytes"] = protocols::bytes_text(frame);
    if (frame.checksum_wrong)
        object["checksum_wrong"] = true;
    if (!frame.state.empty()) {
        Json state = Json::object();
        for (const protocols::AcValue& v : frame.state) {
            // Flags become booleans, choices their text, whole numbers integers (24.0 prints as
            // 24) and any other number a double (24.5).
            if (v.kind == protocols::AcKind::Flag)
                state[std::string(v.key)] = v.number != 0;
            else if (v.kind == protocols::AcKind::Choice)
                state[std::string(v.key)] = v.choice;
            else if (v.number == std::floor(v.number))
                state[std::string(v.key)] = static_cast<long long>(v.number);
            else
                state[std::string(v.key)] = v.number;
        }
        object["state"] = std::move(state);
    }
}

// A frequency as JSON: a whole number of hertz without a fraction.
Json hertz_json(double hz) {
    // The 1e15 bound keeps the cast within int64 range: 38000.0 becomes 38000, 36700.5 stays a
    // double, and infinity fails the bound and stays a double.
    if (std::floor(hz) == hz && hz < 1e15)
        return static_cast<std::int64_t>(hz);
    return hz;
}

Json frame_json(const IdentifiedFrame& frame) {
    Json o;
    o["protocol"] = frame.protocol;
    o["address"] = field_json(frame, protocols::kAddress);
    o["command"] = field_json(frame, protocols::kCommand);
    add_extras(o, frame);
    o["repeat"] = frame.repeat;
    if (frame.preamble)
        o["start_frame"] = true;
    o["first_level"] = frame.first_level;
    o["level_count"] = frame.level_count;
    o["bits"] = frame.bits;
    // Rounded to one decimal place: 12.34 becomes 12.3, 12.35 becomes 12.4.
    o["deviation_percent"] = std::round(frame.deviation_percent * 10) / 10;
    // The box and the level lines hold the envelope only: the carrier is the
    // protocol's.
    o["carrier_hz"] = hertz_json(protocols::protocol_carrier_hz(frame.protocol));
    o["carrier"] = "nominal";
    return o;
}

// The key frame's fields in the convention of the decoder its protocol was
// defined by; our own convention where there is none.
void to_peer_convention(Json& o, const IdentifiedFrame* key) {
    // With no key frame, or no peer convention for its protocol, only "convention": "lumivex" is
    // added and the keys set before keep their values.
    const auto peer = key != nullptr ? protocols::peer_fields(*key) : std::nullopt;
    if (!peer) {
        o["convention"] = "lumivex";
        return;
    }
    o["convention"] = protocols::convention_name(peer->convention);
    o["protocol"] = peer->protocol;
    // The DecodeIR convention splits the address into a device and subdevice object; other
    // conventions give a plain address.
    if (peer->convention == protocols::PeerConvention::DecodeIr)
        o["address"] = Json{{"device", peer->address}, {"subdevice", peer->subdevice}};
    else
        o["address"] = peer->address;
    o["command"] = peer->command;
}

// `given_carrier_hz`, `given_duty`: the carrier and its duty cycle the input
// line gives (measured or stated), if any.
Json identification_json(const Json& id, const protocols::Identification& found, bool peer,
                         std::optional<double> given_carrier_hz, std::optional<double> given_duty) {
    Json o;
    o["id"] = id;
    // key_frame can be null, for example when only start frames were found; the protocol then
    // comes from the first frame, or is null when there are none.
    const IdentifiedFrame* key = found.key_frame();
    if (key == nullptr) {
        // Start frames alone still tell the protocol, not the key.
        o["protocol"] = found.frames.empty() ? Json(nullptr) : Json(found.frames.front().protocol);
        o["address"] = nullptr;
        o["command"] = nullptr;
    } else {
        o["protocol"] = key->protocol;
        o["address"] = field_json(*key, protocols::kAddress);
        o["command"] = field_json(*key, protocols::kCommand);
    }
    Json frames = Json::array();
    for (const IdentifiedFrame& f : found.frames)
        frames.push_back(frame_json(f));
    o["frames"] = std::move(frames);
    if (key != nullptr)
        add_extras(o, *key);
    // A carrier given by the line takes precedence over the protocol's nominal one; a duty cycle
    // is written only beside a given carrier, and with neither a given carrier nor a key frame the
    // carrier keys are left out.
    if (given_carrier_hz) {
        o["carrier_hz"] = hertz_json(*given_carrier_hz);
        o["carrier"] = "given";
        if (given_duty)
            o["duty_cycle"] = *given_duty;
    } else if (key != nullptr) {
        o["carrier_hz"] = hertz_json(protocols::protocol_carrier_hz(key->protocol));
        o["carrier"] = "nominal";
    }
    // Runs last, so the peer convention overwrites the protocol, address and command set above.
    if (peer)
        to_peer_convention(o, key);
    return o;
}

// One input line to its durations; the error otherwise. Lines of the usual
// shape are read by the fast reader, every other one by the general parser.
bool read_line(const std::string& text, int line_number, Json& id, DurationsLine& fast,
               std::vector<double>& durations, std::optional<double>& carrier_hz,
               std::optional<double>& duty_cycle, LineError& error) {
    // Set first so that every failure path below reports the line number.
    error.line = line_number;
    // Fast path: swapping the durations out of fast hands them over without copying, and fast
    // keeps the previous buffer to fill on the next line.
    if (read_durations_line(text, fast)) {
        if (fast.id_json)
            id = Json::parse(*fast.id_json);
        carrier_hz = fast.carrier_hz;
        duty_cycle = fast.duty_cycle;
        durations.swap(fast.durations_us);
        return true;
    }
    // Checked before parsing, so nesting beyond kMaxJsonDepth never reaches Json::parse.
    if (json_too_deep(text)) {
        error.code = LineError::Code::TooDeep;
        error.item = kMaxJsonDepth;
        return false;
    }
    // The non-throwing form: malformed text gives a discarded value instead of an exception.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error.code = LineError::Code::NotJson;
        return false;
    }
    if (!doc.is_object()) {
        error.code = LineError::Code::NotObject;
        return false;
    }
    // id may be any JSON value; taken before durations are checked, so a later failure on this
    // line still echoes it in the error object.
    if (auto it = doc.find("id"); it != doc.end())
        id = *it;
    carrier_hz.reset();
    // Reset first because the fast path may have set it on an earlier line; a carrier that is
    // zero, negative or not a number is dropped without error.
    if (auto it = doc.find("carrier_hz");
        it != doc.end() && it->is_number() && it->get<double>() > 0)
        carrier_hz = it->get<double>();
    duty_cycle.reset();
    // Kept only within (0, 1]: 0.33 is kept, 0 or 1.5 is dropped without error.
    if (auto it = doc.find("duty_cycle");
        it != doc.end() && it->is_number() && it->get<double>() > 0 && it->get<double>() <= 1)
        duty_cycle = it->get<double>();
    const auto it = doc.find("durations_us");
    if (it == doc.end() || !it->is_array()) {
        error.code = LineError::Code::NoDurations;
        return false;
    }
    durations.clear();
    durations.reserve(it->size());
    int item = 0;
    for (const Json& d : *it) {
        // Stops at the first non-number or negative value, with a zero-based index: [560, -1]
        // reports item 1.
        if (!d.is_number() || !(d.get<double>() >= 0)) {
            error.code = LineError::Code::BadDuration;
            error.item = item;
            return false;
        }
        durations.push_back(d.get<double>());
        ++item;
    }
    return true;
}

int run_jsonl(const IdentifyOptions& options, std::istream& in, std::ostream& out,
              std::ostream& err) {
    std::ifstream file;
    std::istream* input = &in;
    // A named file other than "-" replaces the stream; with no file or "-", the given stream is
    // read.
    if (!options.files.empty() && options.files.front() != "-") {
        const std::string& name = options.files.front();
        std::error_code ec;
        int reason = 0;
        // Checked before opening so a directory reports EISDIR; errno is cleared before open so a
        // stale value is not reported, and ENOENT stands in when open sets none.
        if (std::filesystem::is_directory(name, ec)) {
            reason = EISDIR;
        } else {
            errno = 0;
            file.open(name, std::ios::binary);
            if (!file.is_open())
                reason = errno != 0 ? errno : ENOENT;
        }
        if (reason != 0) {
            err << "lumivex-cli: cannot open " << shown_excerpt(name, 1000) << ": "
                << std::strerror(reason) << "\n";
            return 1;
        }
        input = &file;
    } else if (&in == &std::cin && standard_input_is_directory()) {
        err << "lumivex-cli: cannot read standard input: " << std::strerror(EISDIR) << "\n";
        return 1;
    }
    int status = 0;
    std::string text;
    std::vector<double> durations;
    DurationsLine fast;
    // text, durations and fast are reused across lines, so buffers grow once rather than per line.
    LineReader reader(*input);
    for (;;) {
        const LineReader::Next next = reader.next(text);
        if (next == LineReader::Next::End)
            break;
        const int line_number = reader.line_number();
        Json id = nullptr;
        LineError error;
        // Ends the run with status 1 after one error object with a null id, since the line's
        // content was never held.
        if (next == LineReader::Next::TooLong) {
            // The rest of an over-long line is not held: reading stops here.
            error.line = line_number;
            error.code = LineError::Code::TooLong;
            error.item = static_cast<int>(reader.limit());
            Json o;
            o["id"] = nullptr;
            o["protocol"] = nullptr;
            o["error"] = describe(error);
            out << o.dump() << "\n";
            return 1;
        }
        std::optional<double> carrier_hz;
        std::optional<double> duty_cycle;
        // A failed line writes an error object and sets status 1, but the lines after it are still
        // read.
        if (!read_line(text, line_number, id, fast, durations, carrier_hz, duty_cycle, error)) {
            Json o;
            o["id"] = id;
            o["protocol"] = nullptr;
            o["error"] = describe(error);
            out << o.dump() << "\n";
            status = 1;
            continue;
        }
        out << identification_json(id, protocols::identify(durations), options.peer, carrier_hz,
                                   duty_cycle)
                   .dump()
            << "\n";
    }
    return status;
}

std::string hex(std::uint32_t v) {
    char text[16];
    // At least two hex digits, upper case: 4 gives "0x04", 300 gives "0x12C".
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

// "NEC address 0x04 command 0x08 (frame 1 of 3, repeat)"
std::string frame_text(const IdentifiedFrame& frame, std::size_t index, std::size_t count) {
    std::string text(frame.protocol);
    for (const std::string_view name : frame.also)
        text.append(" / ").append(name);
    if (frame.checksum_wrong)
        text += ", checksum wrong";
    if (const auto a = frame.address())
        text += " address " + hex(*a);
    if (const auto c = frame.command())
        text += " command " + hex(*c);
    for (Field f : protocols::kExtraFields) {
        if (frame.fields.has(f)) {
            text.append(" ").append(protocols::field_name(f));
            text.append(" ").append(hex(frame.fields.value[f]));
        }
    }
    if (!frame.bytes.empty())
        text.append(" ")
            .append(std::to_string(frame.bits))
            .append(" bits ")
            .append(protocols::bytes_text(frame));
    // index is zero-based and printed one-based: index 0 of 3 reads "(frame 1 of 3".
    text += " (frame " + std::to_string(index + 1) + " of " + std::to_string(count);
    if (frame.repeat)
        text += ", repeat";
    if (frame.preamble)
        text += ", start frame";
    return text + ")";
}

// An unreadable file sets status 1 and is skipped; the remaining files are still read.
int run_files(const IdentifyOptions& options, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const std::string& name : options.files) {
        const WaveFileRead read = read_waveform_file(name);
        if (!read.ok()) {
            err << "lumivex-cli: " << describe(read.failure(), Language::English) << "\n";
            status = 1;
            continue;
        }
        // A heading per file only in text mode with more than one file; JSON objects carry the
        // file name instead.
        if (options.files.size() > 1 && !options.json)
            out << name << ":\n";
        ChannelStore store;
        apply_waveform_file(store, read.value());
        // Each ready channel is identified on its own; a channel with no frames gives one
        // "unknown" line, or an object whose protocol is null.
        for (const auto& [ch, levels] : ready_channels(store)) {
            const protocols::Identification found = protocols::identify(levels);
            const std::size_t count = found.frames.size();
            if (count == 0) {
                if (options.json) {
                    Json o;
                    o["file"] = name;
                    o["channel"] = ch;
                    o["protocol"] = nullptr;
                    out << o.dump() << "\n";
                } else {
                    out << "channel " << ch << ": unknown\n";
                }
                continue;
            }
            for (std::size_t k = 0; k < count; ++k) {
                if (options.json) {
                    Json o;
                    o["file"] = name;
                    o["channel"] = ch;
                    o["frame"] = k + 1;
                    o["frames"] = count;
                    // Merges the frame's keys after file, channel and the frame's one-based
                    // position.
                    o.update(frame_json(found.frames[k]));
                    out << o.dump() << "\n";
                } else {
                    out << "channel " << ch << ": " << frame_text(found.frames[k], k, count)
                        << "\n";
                }
            }
        }
    }
    return status;
}

}  // namespace

int run_identify(const IdentifyOptions& options, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    // Only --jsonl reads the input stream; file mode reads the named files.
    return options.jsonl ? run_jsonl(options, in, out, err) : run_files(options, out, err);
}

namespace {

// The convention is kept as text because the option parses a string; validation turns it into
// options.peer.
struct IdentifyArguments {
    IdentifyOptions options;
    std::string convention = "lumivex";
};

void set_up(CLI::App& identify, CommandRun& chosen) {
    auto arguments = std::make_shared<IdentifyArguments>();
    IdentifyOptions& options = arguments->options;
    identify.add_flag("--json", options.json, "one JSON object per frame");
    identify.add_flag("--jsonl", options.jsonl,
                      "JSON lines in (FILE or standard input) and out, one per line");
    identify
        .add_option("--convention", arguments->convention,
                    "with --jsonl: the key's protocol, address and command as Lumivex names "
                    "them (lumivex), or as the decoder the protocol was defined by reports "
                    "them (peer: DecodeIR's device/subdevice/function, IRMP's address and "
                    "command; a \"convention\" field says which)")
        ->check(CLI::IsMember({"lumivex", "peer"}));
    identify.add_option("FILE", options.files,
                        "waveform files (one JSON lines file "
                        "with --jsonl)");
    run_when_parsed(
        identify, chosen, arguments,
        [](const IdentifyArguments& parsed, const CommandStreams& s) {
            return run_identify(parsed.options, s.in, s.out, s.err);
        },
        [](IdentifyArguments& parsed) {
            IdentifyOptions& options = parsed.options;
            if (options.jsonl && options.json)
                throw CLI::ValidationError("--jsonl", "goes without --json");
            if (options.jsonl && options.files.size() > 1)
                throw CLI::ValidationError("--jsonl", "takes at most one FILE");
            if (!options.jsonl && options.files.empty())
                throw CLI::RequiredError("FILE");
            // Set before the check below so that check can test it.
            options.peer = parsed.convention == "peer";
            if (options.peer && !options.jsonl)
                throw CLI::ValidationError("--convention", "goes with --jsonl");
        });
}

[[maybe_unused]] const bool registered = register_command(
    {"identify", 110,
     "Name the protocol, address and command of every frame in each ready channel of the "
     "waveform files, or of JSON lines ({\"id\": ..., \"durations_us\": [...]} in, one "
     "JSON line out per line in).",
     set_up});

}  // namespace

}  // namespace lumivex
