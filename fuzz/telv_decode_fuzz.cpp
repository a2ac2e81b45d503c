// Fuzzes telvdump's TELV decoder: any bytes either decode or give an error
// at an offset inside the input.
#include <cstdint>
#include <cstdlib>

#include "tools/telvdump/telvdump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  size_t lines = 0;
  telvdump::TelvResult result =
      telvdump::decode_telv(data, size, [&](size_t, const std::string &) { ++lines; });
  if (result.error && result.error->offset > size) std::abort();
  telvdump::print_telv_summary(result.summary, [&](size_t, const std::string &) { ++lines; });
  return 0;
}
