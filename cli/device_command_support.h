// What lumivex-cli capture and send share: a Linux IR device's error as a
// message, and the backend the commands reach devices through.
#pragma once

#include <iosfwd>
#include <string>

#include "core/capture/capture_source.h"
#include "core/capture/lirc_backend.h"

namespace lumivex {

// Writes "lumivex-cli: DEV: not permitted (Permission denied) ..." to ERR;
// the exit status 1.
int device_failed(std::ostream& err, const std::string& device, const SourceError& error);

}  // namespace lumivex
