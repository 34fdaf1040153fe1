// The main window's decoding step per channel, shared with the command line:
// the coefficient typed in Edit1 and the bit and hex lines of a ready channel.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/decoding/code_decoder.h"
#include "core/text/words.h"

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

// "Propose coefficient" over the ready channels. The ratio of low to high
// tells the bits of pulse-distance codes only (pulse-width and bi-phase codes
// such as Sony's and RC5 carry them otherwise), so only channels holding one
// take part: a channel whose frame a pulse-distance protocol names, and a
// channel no protocol names whose bit marks are all of one length. A named
// channel accepts the coefficients that decode its frames' bits as the
// protocol reads them; an unnamed one those whose threshold lies in the
// widest gap between its ratios. The proposal is the coefficient all of them
// accept whose threshold lies farthest (on a log scale) from every ratio.
struct ChannelCoefficient {
    int channel = 0;
    int coefficient = 0;  // the channel's own proposal
};
struct CoefficientProposal {
    std::optional<int> coefficient;            // nothing when no one coefficient suits all
    std::vector<ChannelCoefficient> channels;  // each taking part, in channel order
};
CoefficientProposal propose_channel_coefficient(const ChannelStore& store);

// What a proposal without one coefficient says: each channel's own.
std::string coefficient_per_channel_text(const CoefficientProposal& proposal, Language language);

}  // namespace lumivex
