// Writing the envelope units to their three destinations.
#ifndef TELV_MODULE_ENVELOPE_H
#define TELV_MODULE_ENVELOPE_H

#include <vector>

#include "module/module.h"

namespace telv::module {

// Writes the header: the job, document and page chains to the output (up to
// the first chain that fails), then to the collation file and the debug
// copy, and then the device settings to all three. Returns the result of
// the last section write to the output (negative on a failure; 0 when output
// is disabled).
long write_header(Module &module, const std::vector<const OutChain *> &sections,
                  const OutChain &device_settings);

}  // namespace telv::module

#endif
