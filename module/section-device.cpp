// The device settings builder and the entry point of the special print
// mode evaluation.
#include "module/section-device.h"

#include "module/packet.h"
#include "module/section-builder.h"
#include "module/special-modes.h"

namespace telv::module {

namespace {

// Carries a job's special print modes as named settings: special_modes_evaluate fills a
// DeviceSettings record, and build_device_settings turns that record into a chain of
// kDeviceSetting packets. Evaluation has to run first, because the builder takes the settings from
// the record alone. An empty record gives an empty chain, which is a normal result and not a
// failure.
constexpr std::string_view kTonerSavingName = "TONER-SAVING";

}  // namespace

// A job without special print modes has no device settings.
void evaluate_device_settings(const option_list *options, const job_params &params,
                              DeviceSettings &settings) {
  special_modes_evaluate(options, params, &settings);
}

OutChain build_device_settings(const DeviceSettings &settings, const job_params &params) {
  OutChain chain;
  if (settings.toner_saving) {
    // With the value "ON" the payload is 23 bytes: 4 + 2 + 1, then 1 + 12 for the name and 1 + 2
    // for the value.
    Bytes payload;
    put_u32(payload, 0);
    put_u16(payload, 0x2000);
    put_u8(payload, 0);
    put_u8(payload, static_cast<uint32_t>(kTonerSavingName.size()));
    put_bytes(payload, kTonerSavingName);
    put_u8(payload, static_cast<uint32_t>(settings.toner_saving->size()));
    put_bytes(payload, *settings.toner_saving);
    add_packet(chain, kDeviceSetting, 0, payload, params);
  }
  // Packets leave in ascending slot order, after toner saving, whatever order the slots were
  // filled in. A row sends a two-byte code where toner saving sends a single 0 byte.
  for (size_t slot = 1; slot < settings.slots.size(); ++slot) {
    if (!settings.slots[slot]) continue;
    const DeviceSetting &row = *settings.slots[slot];
    Bytes payload;
    put_u32(payload, 0);
    put_u16(payload, 0x008F);
    put_u16(payload, row.code);
    put_u8(payload, static_cast<uint32_t>(row.name.size()));
    put_bytes(payload, row.name);
    put_u8(payload, static_cast<uint32_t>(row.value.size()));
    put_bytes(payload, row.value);
    add_packet(chain, kDeviceSetting, 0, payload, params);
  }
  return chain;
}

}  // namespace telv::module
