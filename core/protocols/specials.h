// The rows with a Special step, one protocol's steps together: what
// identify() checks and names after the row's layout is read (and how a frame
// joins the frames before it), and what encode_protocol() sets before the
// fields are written into the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/protocols/encode.h"
#include "core/protocols/identify.h"

namespace lumivex::protocols {

// What an encoder step works on: the name asked for, the row, the fields as
// given and the fields the frame is written from (given ones, extras at 0).
struct EncodeStep {
    std::string_view protocol;  // "Sharp", "MCE", ... as asked for
    const CompiledRow& row;
    const FieldValues& given;
    FieldValues& fields;
};

struct SpecialSteps {
    Special special;
    // A second name frames of the row are given ("Sharp" for Denon's,
    // "MCE" for RC6-6-32's); empty when none.
    std::string_view other_name;
    // identify(): the checks and names a layout cannot say; false rejects the frame.
    bool (*finish)(const ProtocolRow& row, IdentifiedFrame& frame,
                   const std::vector<IdentifiedFrame>& before);
    // identify(): a frame taken, joined with the frames before it (null: none).
    void (*join)(IdentifiedFrame& frame, std::vector<IdentifiedFrame>& before);
    // encode_protocol(): the fields the frame needs beyond those given; an
    // error refuses the frame.
    std::optional<ProtocolError> (*prepare)(EncodeStep& step);
};

const SpecialSteps& special_steps(Special special);

// The row's special whose other name this is (None when no special has it).
Special special_named(std::string_view protocol);

// The fields written into the bits of the step's frame; the missing or too
// wide field otherwise.
std::optional<ProtocolError> write_step_bits(const EncodeStep& step, std::uint64_t& bits);

}  // namespace lumivex::protocols
