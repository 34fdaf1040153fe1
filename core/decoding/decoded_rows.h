// The rows of the decoded view: one per ready channel and identified frame
// (one "unknown" row for a channel with none), each cell in words of the
// window's language, and the one-line summary a learned key's tooltip shows.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/capture/channel_store.h"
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

// "NEC address 0x04 (4) command 0x08 (8)" for the key frame of `levels`,
// "unknown protocol" when nothing is named.
std::string protocol_summary(std::span<const double> levels, Language language);

}  // namespace lumivex
