/*
 * Builds the device directories offered besides the capture box: the LIRC directory over the
 * kernel backend when built with it, then always the sigrok directory.
 */
#include "app/source_directories.h"

#include "adapters/sigrok/sigrok_source.h"

#ifdef LUMIVEX_HAVE_LIRC
#include "adapters/lirc/kernel_lirc_backend.h"
#include "adapters/lirc/lirc_directory.h"
#endif

namespace lumivex {

SourceDirectories system_source_directories() {
    SourceDirectories directories;
#ifdef LUMIVEX_HAVE_LIRC
    directories.push_back(std::make_shared<LircDirectory>(kernel_lirc_backend()));
#endif
    directories.push_back(std::make_shared<SigrokDirectory>());
    return directories;
}

}  // namespace lumivex
