// Pronto hex: the learned form "0000 FFFF NNNN MMMM" followed by NNNN once
// pairs and MMMM repeat pairs of burst words, each a count of carrier periods
// (period = FFFF x 0.241246 µs); "0100" is the same without a carrier. The
// protocol-coded forms 5000 (RC5), 5001 (RC6 mode 0) and 900A (NEC) are read
// and expanded into their bursts, keeping their fields.
//
// A text holds any number of codes, one after another (a code may wrap over
// lines); "# name: KEY" names the next one.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

inline constexpr double kProntoUnitUs = 0.241246;
// The space written after a burst that ends high, so that it makes pairs.
inline constexpr double kProntoLeadOutUs = 100000.0;

FormatResult<SignalList> read_pronto(std::string_view text);
FormatResult<std::string> write_pronto(const SignalList& signals);

}  // namespace lumivex
