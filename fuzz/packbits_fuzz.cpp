// PackBits round trip: the driver's compressor, then telvdump's independent
// expander, must give back the input; the output must stay within the
// bound the encoder promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/encoder.h"
#include "tools/telvdump/telvdump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return 0;
  int len = static_cast<int>(size);
  std::vector<unsigned char> packed(4 * size / 3 + 2);
  int n = packbitsCompress(packed.data(), data, len);
  if (n < 0 || static_cast<size_t>(n) > packed.size()) std::abort();

  std::vector<uint8_t> unpacked;
  size_t bad = 0;
  if (!telvdump::packbits_decode(packed.data(), static_cast<size_t>(n), unpacked, &bad)) {
    std::abort();
  }
  if (unpacked.size() != size || (size > 0 && std::memcmp(unpacked.data(), data, size) != 0)) {
    std::abort();
  }
  return 0;
}
