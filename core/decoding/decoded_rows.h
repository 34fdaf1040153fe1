// The rows of the decoded view: one per ready channel and identified frame
// (one "unknown" row for a channel with none), each cell in words of the
// window's language, and the one-line summary a learned key's tooltip shows.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/protocols/aircon.h"
#include "core/text/words.h"

namespace lumivex {

enum DecodedColumn {
    kColChannel,
    kColFrame,
    kColProtocol,
    kColAddress,
    kColCommand,
    kColExtra,
    kColKind,
    kColLevels,
    kColDeviation,
    kColCarrier,
    kColState,  // an air conditioner's state
    kDecodedColumns
};

std::array<std::string, kDecodedColumns> decoded_headers(Language language);

struct DecodedRow {
    int channel = 0;
    int first_level = 0;  // index of the frame's first level in the channel
    int level_count = 0;  // 0 for a channel with no frame
    std::array<std::string, kDecodedColumns> cells;
};

std::vector<DecodedRow> decoded_rows(const ChannelStore& store, Language language);

// An air conditioner's state in words: mode, temperature, fan and power
// first, then the other values in the protocol's order
// ("cool, 24 °C, fan auto, power on"); empty for no state.
std::string state_text(const protocols::AcState& state, Language language);

// "NEC address 0x04 (4) command 0x08 (8)" for the key frame of `levels`,
// "Gree, cool, 24 °C, fan auto, power on" for an air conditioner's,
// "Gree, checksum wrong" for one whose checks fail, "unknown protocol" when
// nothing is named.
std::string protocol_summary(std::span<const double> levels, Language language);

}  // namespace lumivex
