// Special print modes: the maintenance-like modes that devices take as named
// DEVICE_SETTING values, selected by the bits of execute_method.
#ifndef TELV_MODULE_SPECIAL_MODES_H
#define TELV_MODULE_SPECIAL_MODES_H

#include "common/option-list.h"
#include "module/job-params.h"
#include "module/section-device.h"

namespace telv::module {

// Fills `settings` (cleared first) from the options that the set bits of
// execute_method select. Option values without a row leave their slot empty.
void special_modes_evaluate(const option_list *opts, const job_params &params,
                            DeviceSettings *settings);

}  // namespace telv::module

#endif
