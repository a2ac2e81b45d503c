// Fuzzes the expansion of the compressed job description (QXCompJobInfo:
// Base64 + zlib) in the vector driver.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  size_t len = std::strlen(text.c_str());
  // Half of the inputs get the key in front, so the decoder is reached often.
  std::string input = (size > 0 && (data[0] & 1)) ? "A=1;QXCompJobInfo=" + text.substr(0, len)
                                                  : text.substr(0, len);
  std::vector<char> str(input.c_str(), input.c_str() + input.size() + 1);

  char *out = nullptr;
  int result = get_orignalJobInfo(str.data(), &out);
  if (result == 1) {
    if (out == nullptr) std::abort();
    std::free(out);
  } else if (result != 0 && result != -1) {
    std::abort();
  }
  return 0;
}
