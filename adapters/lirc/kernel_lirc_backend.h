// The Linux IR device layer over the kernel (linux/lirc.h): /dev/lirc* nodes.
#pragma once

#include "core/capture/lirc_backend.h"

namespace lumivex {

class KernelLircBackend : public LircBackend {
  public:
    Result<std::unique_ptr<LircFile>, LircFault> open(const std::string& path) override;
};

// The one kernel backend of the program.
LircBackend& kernel_lirc_backend();

}  // namespace lumivex
