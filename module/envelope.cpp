// Fan-out of envelope units to the output, the collation file and the
// debug copy.
#include "module/envelope.h"

namespace telv::module {

long write_unit(const Module &module, const OutChain &unit) {
  if (module.params.output_disabled != 0) return 0;
  long result = unit.write(module.output_fd);
  if (module.params.collate_fd >= 0) unit.write(module.params.collate_fd);
  if (module.params.debug_fd > 0) unit.write(module.params.debug_fd);
  return result;
}

long write_header(Module &module, const std::vector<const OutChain *> &sections,
                  const OutChain &device_settings) {
  if (module.params.output_disabled != 0) return 0;
  // Each copy receives the sections in order and stops where one fails.
  auto write_sections = [&](int fd) {
    long result = 0;
    for (const OutChain *section : sections) {
      result = section->write(fd);
      if (result <= 0) break;
    }
    return result;
  };
  long result = write_sections(module.output_fd);
  if (module.params.collate_fd >= 0) write_sections(module.params.collate_fd);
  if (module.params.debug_fd > 0) write_sections(module.params.debug_fd);
  if (!device_settings.empty()) write_unit(module, device_settings);
  return result;
}

}  // namespace telv::module
