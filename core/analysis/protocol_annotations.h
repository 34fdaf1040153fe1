// The frames the identifier names, as annotation frames of the canvas: the
// level range of each frame and, for codings with one bit per mark/space
// pair, of its lead, fields, check fields and stop mark.
#pragma once

#include <span>
#include <vector>

#include "core/analysis/annotation.h"
#include "core/protocols/identify.h"

namespace lumivex {

AnnotationFrame annotation_frame(const protocols::IdentifiedFrame& frame);

// Every frame identify() finds in the levels.
std::vector<AnnotationFrame> protocol_annotations(std::span<const double> levels);

}  // namespace lumivex
