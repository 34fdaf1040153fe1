// lumivex-cli send --device DEV [--from FORMAT] [--name KEY] [--repeat N] FILE
// lumivex-cli send --device DEV --protocol P [--address A] [--command C] [--repeat N]
// Sends a signal through a Linux IR device: the first signal of FILE (or the
// one named KEY) in any readable exchange format, its carrier and duty cycle
// where the file gives them (38 kHz, 33 % otherwise), repeated N times from
// its repeat part; or the signal a remote of protocol P sends for the
// fields, with N repeats as the protocol makes them. Exit status 0, 1 when
// the file or the device fails, 2 for a usage error.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/capture/lirc_backend.h"

namespace lumivex {

struct SendOptions {
    std::string device;
    std::string file;                 // a file of signals, or
    std::string protocol;             // a protocol's signal
    std::string from;                 // FILE's format; by its suffix when empty
    std::optional<std::string> name;  // the signal of FILE sent
    std::optional<std::uint32_t> address, command;
    int repeats = 0;
    LircBackend* backend = nullptr;  // the kernel's when none
};

int run_send(const SendOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lumivex
