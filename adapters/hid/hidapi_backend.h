// The HID layer over hidapi: the real devices of the computer.
#pragma once

#include "core/capture/hid_backend.h"

namespace lumivex {

class HidapiBackend : public HidBackend {
  public:
    HidapiBackend();
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    std::vector<HidDeviceInfo> enumerate() override;
    HidOpenResult open(const HidDeviceInfo& device) override;
    bool is_system_bus() const override { return true; }

  private:
    bool initialised_ = false;
};

}  // namespace lumivex
