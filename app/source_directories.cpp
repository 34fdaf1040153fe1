#include "app/source_directories.h"

namespace lumivex {

SourceDirectories system_source_directories() {
    SourceDirectories directories;
    return directories;
}

}  // namespace lumivex
