// Sound-card recordings (.wav) of an IR receiver's output or a photodiode:
// PCM, 8 or 16 bits, the first channel read. The samples become a logic line
// through two thresholds (a third and two thirds of the way from the lowest
// sample to the highest), so noise around one threshold does not make edges;
// the line is then demodulated (see demodulate.h): the idle level found, and
// a carrier measured where the recording is fast enough to hold one. Read
// only; the bytes are the file's own, never decoded as text.
#pragma once

#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_wav(std::string_view bytes);

}  // namespace lumivex
