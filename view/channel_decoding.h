// The main window's decoding step per channel, shared with the command line:
// the coefficient typed in Edit1 and the bit and hex lines of a ready channel.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/channel_store.h"
#include "i18n/captions.h"
#include "view/code_decoder.h"

namespace lumivex {

// The coefficient K: a whole number (optional sign, blanks around allowed),
// without range check. Nothing when the text is not a whole number.
std::optional<int> parse_coefficient(std::string_view text);

// The bit and hex line of channel ch (1..4) of the store, as decoded with K.
CodeLines channel_code_lines(const ChannelStore& store, int ch, int coefficient, Language language);

// What the decoding adds to the memo for all ready channels in channel
// order: per channel the empty line, the bit line and the hex line.
std::vector<std::string> decoded_memo_lines(const ChannelStore& store, int coefficient,
                                            Language language);

}  // namespace lumivex
