// Fuzzes telvview's renderer: any bytes are either drawn, at 10 dpi into
// pages that are thrown away, or refused with an error at an offset inside
// the input; nothing is allocated for announced sizes alone.
#include <cstdint>
#include <cstdlib>

#include "tools/telvview/renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::unique_ptr<telvview::PageOutput> output = telvview::make_null_output(10);
  const telvview::RenderResult result = telvview::render_telv(data, size, *output, {});
  if (result.error && result.error->offset > size) std::abort();
  std::string why;
  output->finish(&why);
  return 0;
}
