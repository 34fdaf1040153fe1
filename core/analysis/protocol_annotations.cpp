/*
 * Turns identified protocol frames into annotation frames of levels and field roles. For each
 * frame it looks up the compiled protocol row with the same name and bit count that codes one bit
 * per pair, then walks that row's layout ops, advancing two levels per bit, so each field box
 * covers the level pairs its bits occupy. Frames without such a row keep only their bar.
 */
#include "core/analysis/protocol_annotations.h"

#include "core/protocols/layout.h"

namespace lumivex {

namespace {

using protocols::CompiledRow;
using protocols::OpKind;

const CompiledRow* row_of(const protocols::IdentifiedFrame& frame) {
    for (const CompiledRow& compiled : protocols::compiled_rows()) {
        const protocols::ProtocolRow& row = *compiled.row;
        // Only pair-coded rows with one bit per symbol match; other codings, such as bi-phase, get
        // no field boxes.
        if (row.name == frame.protocol && row.bits == frame.bits &&
            row.coding == protocols::Coding::Pairs && row.symbol_bits == 1)
            return &compiled;
    }
    return nullptr;
}

FieldRole role_of(const protocols::LayoutOp& op) {
    switch (op.kind) {
        case OpKind::Field:
            return op.field == protocols::kAddress   ? FieldRole::Address
                   : op.field == protocols::kCommand ? FieldRole::Command
                                                     : FieldRole::Data;
        case OpKind::Inverse:
        case OpKind::Copy:
            return FieldRole::Check;
        default:
            return FieldRole::Data;
    }
}

// Bits `first` .. `first + width` of the frame as received, the first one
// the most significant when the protocol sends that way.
std::uint64_t bits_value(const protocols::IdentifiedFrame& frame, bool msb_first, int first,
                         int width) {
    std::uint64_t value = 0;
    // Bit first + i is taken from raw at that position; with msb_first the first bit taken becomes
    // the top bit, so bits 1, 1, 0 read 6 MSB-first and 3 LSB-first.
    for (int i = 0; i < width; ++i) {
        const std::uint64_t bit = (frame.raw >> (first + i)) & 1U;
        value |= msb_first ? bit << (width - 1 - i) : bit << i;
    }
    return value;
}

}  // namespace

AnnotationFrame annotation_frame(const protocols::IdentifiedFrame& frame) {
    AnnotationFrame annotation{
        std::string(frame.protocol), frame.first_level, frame.level_count, {}};
    const CompiledRow* compiled = row_of(frame);
    if (compiled == nullptr)
        return annotation;
    const protocols::ProtocolRow& row = *compiled->row;
    int level = frame.first_level;
    // A lead takes the first mark-space pair of levels and carries no value.
    if (row.lead.mark > 0) {
        annotation.fields.push_back({FieldRole::Lead, level, 2, 0, 0});
        level += 2;
    }
    int bit = 0;
    const protocols::Layout& layout = compiled->layout;
    for (int i = 0; i < layout.count; ++i) {
        const protocols::LayoutOp& op = layout.ops[static_cast<std::size_t>(i)];
        // A sync takes a mark-space pair of levels but no data bits, so only the level position
        // moves.
        if (op.kind == OpKind::Sync) {
            level += 2;
            continue;
        }
        // A decoded field value is preferred; otherwise the bits are read from raw at the running
        // bit position.
        const std::uint64_t value = op.kind == OpKind::Field && frame.fields.has(op.field)
                                        ? frame.fields.value[op.field]
                                        : bits_value(frame, row.msb_first, bit, op.width);
        // Each bit is a mark and a space, so a field of width w covers 2w levels.
        annotation.fields.push_back({role_of(op), level, 2 * op.width, value, op.width});
        level += 2 * op.width;
        bit += op.width;
    }
    // A level left over after the layout's pairs gets a one-level Stop box.
    if (level < frame.first_level + frame.level_count)
        annotation.fields.push_back({FieldRole::Stop, level, 1, 0, 0});
    return annotation;
}

std::vector<AnnotationFrame> protocol_annotations(std::span<const double> levels) {
    std::vector<AnnotationFrame> frames;
    // Frames are annotated in the order identify returns them.
    for (const protocols::IdentifiedFrame& frame : protocols::identify(levels).frames)
        frames.push_back(annotation_frame(frame));
    return frames;
}

}  // namespace lumivex
