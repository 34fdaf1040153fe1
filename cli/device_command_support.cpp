/*
 * Turns a device's SourceError into a single error line that names the device, and returns exit
 * status 1.
 */
#include "cli/device_command_support.h"

#include <ostream>

#include "core/text/text.h"

namespace lumivex {

int device_failed(std::ostream& err, const std::string& device, const SourceError& error) {
    using Kind = SourceError::Kind;
    err << "lumivex-cli: " << shown_excerpt(device, 1000) << ": ";
    // Each kind gets a fixed wording, except NotSupported and Failed, which print the error's own
    // message.
    switch (error.kind) {
        case Kind::NotFound:
            err << "no such device";
            break;
        case Kind::NotPermitted:
            err << "not permitted (the udev rule of the package gives access; see docs/sources.md)";
            break;
        case Kind::Busy:
            err << "busy: another program holds the device";
            break;
        case Kind::Unplugged:
            err << "the device was unplugged";
            break;
        case Kind::NotSupported:
        case Kind::Failed:
            err << error.message;
            break;
    }
    // The system message is added in parentheses only when there is a non-zero code and the kind
    // printed fixed wording, so a message is never printed twice.
    if (error.code != 0 && error.kind != Kind::NotSupported && error.kind != Kind::Failed)
        err << " (" << error.message << ")";
    err << "\n";
    return 1;
}

}  // namespace lumivex
