/*
 * Builds the decoded-signal table and one-line summaries from protocol identification.
 * decoded_rows identifies each ready channel's levels and emits one row per identified frame, or a
 * single unknown-protocol row when none is found, filling each column from the small cell
 * formatters here. state_text orders and prints an air-conditioner state, and protocol_summary
 * condenses a channel's key frame into one line.
 */
#include "core/decoding/decoded_rows.h"

#include <algorithm>
#include <cstdio>

#include "core/protocols/encode.h"
#include "core/protocols/format_hooks.h"
#include "core/protocols/identify.h"
#include "core/words/aircon_texts.h"
#include "core/words/signal_texts.h"

namespace lumivex {

namespace {

using protocols::Field;
using protocols::IdentifiedFrame;

// "0x04 (4)"
std::string hex_and_decimal(std::uint32_t value) {
    char text[32];
    // %02X pads to at least two hex digits; wider values print all their digits, as in 0x1F4
    // (500).
    std::snprintf(text, sizeof text, "0x%02X (%u)", value, value);
    return text;
}

std::string field_cell(const IdentifiedFrame& frame, Field field) {
    // A field the frame does not carry shows as "-".
    return frame.fields.has(field) ? hex_and_decimal(frame.fields.value[field]) : "-";
}

std::string extra_cell(const IdentifiedFrame& frame, Language language) {
    std::string text;
    // Extra fields appear in kExtraFields order, each as its caption and value, separated by ", ".
    for (const Field f : protocols::kExtraFields) {
        if (!frame.fields.has(f))
            continue;
        if (!text.empty())
            text += ", ";
        text.append(field_caption(protocols::field_name(f), language));
        text += ' ';
        text += hex_and_decimal(frame.fields.value[f]);
    }
    if (!frame.bytes.empty()) {  // a frame no named protocol fits
        if (!text.empty())
            text += ", ";
        text.append(kBytesWord.in(language)).append(" ").append(protocols::bytes_text(frame));
    }
    return text;
}

std::string frame_kind(const IdentifiedFrame& frame, Language language) {
    // A preamble frame is named a start frame whatever its repeat flag says.
    if (frame.preamble)
        return std::string(kStartFrame.in(language));
    return std::string(frame.repeat ? kRepeatFrame.in(language) : kKeyFrame.in(language));
}

// "38", "36.7": kHz with a decimal only where the carrier has one.
std::string khz_text(double hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", hz / 1000.0);
    std::string number = text;
    // 38000 Hz prints 38.0 and loses the ".0"; 36700 Hz stays 36.7.
    if (number.ends_with(".0"))
        number.resize(number.size() - 2);
    return number;
}

// The carrier the channel's source measured or its file stated, else the
// protocol's, marked as such.
std::string carrier_cell(std::string_view protocol, const CaptureCarrier& carrier,
                         Language language) {
    // A missing, zero or negative carrier falls back to the protocol's nominal frequency.
    if (!carrier.hz || *carrier.hz <= 0)
        return fill_in(kNominalCarrier.in(language),
                       {khz_text(protocols::protocol_carrier_hz(protocol))});
    std::string text = fill_in((carrier.measured ? kMeasuredCarrier : kStatedCarrier).in(language),
                               {khz_text(*carrier.hz)});
    if (carrier.duty_cycle) {
        char duty[16];
        // The duty cycle is a fraction printed as a whole percent: 0.33 gives 33.
        std::snprintf(duty, sizeof duty, "%.0f", *carrier.duty_cycle * 100);
        text = fill_in(kCarrierDuty.in(language), {text, duty});
    }
    return text;
}

// "Gree", "Gree, checksum wrong", or "TCL112 / Mitsubishi112" where the
// frame is either protocol's.
std::string protocol_cell(const IdentifiedFrame& frame, Language language) {
    std::string text(frame.protocol);
    // Each alternative protocol follows the name after " / ".
    for (const std::string_view name : frame.also)
        text.append(" / ").append(name);
    // A wrong checksum wraps the whole name list in the checksum template.
    if (frame.checksum_wrong)
        return fill_in(kChecksumWrong.in(language), {text});
    return text;
}

// "24", "23.5"
std::string number_text(double value) {
    char text[32];
    // %g prints up to six significant digits with no trailing zeros, so 24.0 reads 24 and 23.5
    // stays 23.5.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string value_text(const protocols::AcValue& v, Language language) {
    using protocols::AcKind;
    // Temperatures are printed by key with their unit before the kind is looked at, and they skip
    // the key/value template.
    if (v.key == "temperature_c")
        return number_text(v.number) + " °C";
    if (v.key == "temperature_f")
        return number_text(v.number) + " °F";
    std::string value;
    switch (v.kind) {
        case AcKind::Flag:
        case AcKind::FlagClear:
        case AcKind::OnUnlessAll:
        case AcKind::FlagValues:
            // Each flag-like kind reads on for any non-zero number and off for zero.
            value = (v.number != 0 ? kStateOn : kStateOff).in(language);
            break;
        case AcKind::Choice:
            value = state_value_caption(v.choice, language);
            break;
        case AcKind::Number:
        case AcKind::HalfDegree:
        case AcKind::Bcd:
            value = number_text(v.number);
            break;
    }
    // A mode is named by its value alone ("cool").
    if (v.key == "mode")
        return value;
    return fill_in(kStateKeyValue.in(language), {state_key_caption(v.key, language), value});
}

std::string deviation_cell(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", percent);
    return text;
}

}  // namespace

std::array<std::string, kDecodedColumns> decoded_headers(Language language) {
    std::array<std::string, kDecodedColumns> headers;
    const Wording* words[kDecodedColumns] = {&kColumnChannel, &kColumnFrame,   &kColumnProtocol,
                                             &kColumnAddress, &kColumnCommand, &kColumnExtra,
                                             &kColumnKind,    &kColumnLevels,  &kColumnDeviation,
                                             &kColumnCarrier, &kColumnState};
    // Column c gets the c-th wording of the list above.
    for (int c = 0; c < kDecodedColumns; ++c)
        headers[static_cast<std::size_t>(c)] = words[c]->in(language);
    return headers;
}

std::vector<DecodedRow> decoded_rows(const ChannelStore& store, Language language) {
    std::vector<DecodedRow> rows;
    for (const ReadyChannel& ready : ready_channels(store)) {
        const protocols::Identification found = protocols::identify(ready.levels);
        // A channel without any frame still gets one row, holding only its number and the
        // unknown-protocol text, with every other cell empty.
        if (found.frames.empty()) {
            DecodedRow row;
            row.channel = ready.number;
            row.cells.fill("");
            row.cells[kColChannel] = std::to_string(ready.number);
            row.cells[kColProtocol] = kUnknownProtocol.in(language);
            rows.push_back(std::move(row));
            continue;
        }
        const std::string count = std::to_string(found.frames.size());
        for (std::size_t k = 0; k < found.frames.size(); ++k) {
            const IdentifiedFrame& frame = found.frames[k];
            DecodedRow row;
            row.channel = ready.number;
            row.first_level = frame.first_level;
            row.level_count = frame.level_count;
            row.cells[kColChannel] = std::to_string(ready.number);
            // Frames are numbered from 1 out of the channel's frame count, as in 2/3.
            row.cells[kColFrame] = std::to_string(k + 1) + "/" + count;
            row.cells[kColProtocol] = protocol_cell(frame, language);
            row.cells[kColAddress] = field_cell(frame, protocols::kAddress);
            row.cells[kColCommand] = field_cell(frame, protocols::kCommand);
            row.cells[kColExtra] = extra_cell(frame, language);
            row.cells[kColKind] = frame_kind(frame, language);
            // The level range is shown 1-based and inclusive: first_level 0 with 68 levels reads
            // 1-68.
            row.cells[kColLevels] = std::to_string(frame.first_level + 1) + "-" +
                                    std::to_string(frame.first_level + frame.level_count);
            row.cells[kColDeviation] = deviation_cell(frame.deviation_percent);
            row.cells[kColCarrier] =
                carrier_cell(frame.protocol, store.channel(ready.number).carrier, language);
            row.cells[kColState] = state_text(frame.state, language);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string state_text(const protocols::AcState& state, Language language) {
    constexpr std::string_view kFirst[] = {"mode", "temperature_c", "temperature_f", "fan",
                                           "power"};
    std::vector<const protocols::AcValue*> ordered;
    // Keys in kFirst come first in that order, each with its matching values in state order; all
    // remaining values follow in their own order.
    for (std::string_view key : kFirst)
        for (const protocols::AcValue& v : state)
            if (v.key == key)
                ordered.push_back(&v);
    for (const protocols::AcValue& v : state)
        if (std::ranges::find(kFirst, v.key) == std::end(kFirst))
            ordered.push_back(&v);
    std::string text;
    for (const protocols::AcValue* v : ordered) {
        if (!text.empty())
            text.append(kStateSeparator.in(language));
        text += value_text(*v, language);
    }
    return text;
}

std::string protocol_summary(std::span<const double> levels, Language language) {
    const protocols::Identification found = protocols::identify(levels);
    const IdentifiedFrame* key = found.key_frame();
    if (key == nullptr)
        return std::string(kUnknownKeyProtocol.in(language));
    // An air conditioner's key is its state.
    if (key->checksum_wrong)
        return protocol_cell(*key, language);
    if (!key->state.empty())
        return protocol_cell(*key, language) + std::string(kStateSeparator.in(language)) +
               state_text(key->state, language);
    // Other keys start from the bare protocol name, without the alternative names protocol_cell
    // would add, then add the address and command when present and any extra fields after ", ".
    std::string text(key->protocol);
    if (const auto a = key->address())
        text.append(" ").append(kAddressWord.in(language)).append(" ").append(hex_and_decimal(*a));
    if (const auto c = key->command())
        text.append(" ").append(kCommandWord.in(language)).append(" ").append(hex_and_decimal(*c));
    const std::string extra = extra_cell(*key, language);
    if (!extra.empty())
        text += ", " + extra;
    return text;
}

}  // namespace lumivex
