#include "app/source_directories.h"

#include "adapters/sigrok/sigrok_source.h"

namespace lumivex {

SourceDirectories system_source_directories() {
    SourceDirectories directories;
    directories.push_back(std::make_shared<SigrokDirectory>());
    return directories;
}

}  // namespace lumivex
