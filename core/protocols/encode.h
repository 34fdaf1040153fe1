// Durations of a protocol frame: the inverse of identify(), one frame per
// call, for every row of the protocol table. Used to build signals from a
// protocol name and fields (interchange formats, tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/protocols/layout.h"
#include "core/text/result.h"

namespace lumivex::protocols {

struct ProtocolError {
    enum class Code {
        UnknownProtocol,  // no row of that name
        MissingField,     // the protocol needs a field that was not given
        FieldTooWide,     // a field does not fit in its bits
        NoState,          // a state given for a protocol that carries none
        UnknownStateKey,  // a state key the protocol does not have
        BadStateValue,    // a state value that is not of its key's kind
        StateOutOfRange,  // a state value the frame cannot carry
        FieldsOfState,    // address or command given for a protocol that carries a state
    };
    Code code = Code::UnknownProtocol;
    std::string protocol;
    std::string field;       // the field's name ("address", "command", ...) when one is at fault
    std::string value = {};  // the state value at fault, as typed
};

// The English words for an error of this subsystem.
std::string describe(const ProtocolError& error);

// The name a field has in texts and JSON ("address", "command", "toggle", ...).
std::string_view field_name(Field field);

// The row frames of `protocol` are sent with: the row of that name, Denon's
// for "Sharp", RC6-6-32's for "MCE", NEC's for "Pioneer"; null when none.
const ProtocolRow* sending_row(std::string_view protocol);

// The durations (us, high first, ending with the last mark) of one frame of
// `protocol` carrying `fields`. Names as identify() gives them, including
// "Sharp" and "MCE"; extra fields (toggle, sub-device, ...) default to 0.
// Kaseikyo takes address = id << 24 | vendor << 8 | genre1 << 4 | genre2.
Result<std::vector<double>, ProtocolError> encode_protocol(std::string_view protocol,
                                                           const FieldValues& fields);

}  // namespace lumivex::protocols
