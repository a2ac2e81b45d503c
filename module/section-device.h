// DEVICE_SETTING packets: special print modes that devices take as named
// settings rather than attributes.
#ifndef TELV_MODULE_SECTION_DEVICE_H
#define TELV_MODULE_SECTION_DEVICE_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/option-list.h"
#include "module/job-params.h"
#include "module/out-chain.h"

namespace telv::module {

struct DeviceSetting {
  uint16_t code = 0xFF;
  std::string name;
  std::string value;
};

struct DeviceSettings {
  std::optional<std::string> toner_saving;             // "ON" or "OFF"
  std::array<std::optional<DeviceSetting>, 16> slots;  // slot 0 unused (toner saving)
};

// Fills `settings` from the options the bits of execute_method select.
void evaluate_device_settings(const option_list *options, const job_params &params,
                              DeviceSettings &settings);

// The DEVICE_SETTING chain (empty when nothing is set).
OutChain build_device_settings(const DeviceSettings &settings, const job_params &params);

}  // namespace telv::module

#endif
