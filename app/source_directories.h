// The kinds of source the program offers besides the capture box, each as a
// directory of its devices (the Source menu and the Send window list them).
#pragma once

#include <memory>
#include <vector>

#include "core/capture/capture_source.h"

namespace lumivex {

using SourceDirectories = std::vector<std::shared_ptr<SourceDirectory>>;

// The directories of this computer's devices, one line each.
SourceDirectories system_source_directories();

}  // namespace lumivex
