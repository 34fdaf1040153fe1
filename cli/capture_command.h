// lumivex-cli capture --device DEV [--count N] [--timeout-ms T] [--to FORMAT]
// Records N bursts (1 when not given) from a Linux IR device without
// windows: a level line for each (after a "# carrier ... Hz" line where the
// device measured one), or all of them in an exchange format. A pause of T
// ms ends a burst. Exit status 0, 1 when the device cannot be used or went
// away, 2 for a usage error.
#pragma once

#include <iosfwd>
#include <string>

#include "core/capture/lirc_backend.h"

namespace lumivex {

struct CaptureOptions {
    std::string device;
    int count = 1;
    int timeout_ms = 30;
    std::string to;                             // empty: level lines
    LircBackend* backend = nullptr;             // the kernel's when none
    std::string sigrok_program = "sigrok-cli";  // for "sigrok:..." devices
    bool list = false;                          // list the devices instead
};

int run_capture(const CaptureOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lumivex
