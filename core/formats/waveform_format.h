// Our waveform file (storage/waveform_file.h) as an interchange format: one
// signal per channel block, at most four signals of at most 301 levels. A
// signal is named after its channel ("channel 2"). The file keeps complete
// high/low pairs only: a last high level without its low is not kept.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/signal.h"

namespace lumivex {

FormatResult<SignalList> read_waveform(std::string_view text);
FormatResult<std::string> write_waveform(const SignalList& signals);

}  // namespace lumivex
