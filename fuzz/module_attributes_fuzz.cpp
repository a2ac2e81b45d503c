// Fuzzes the job module's attribute reader (updf start mode, length-counted
// values, US-unit conversion, the larger media tables) and the masking of
// credential values for the option-list log.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/option-list.h"
#include "module/attr-parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  // An exact-size heap copy, so that a read past the terminator is caught.
  size_t len = std::strlen(text.c_str());
  std::vector<char> str(text.c_str(), text.c_str() + len + 1);

  option_list *list = nullptr;
  std::vector<telv::module::TextRange> secrets;
  int count = telv::module::parse_module_attributes(&list, str.data(), &secrets);
  if (count < 0) std::abort();
  for (const auto &range : secrets) {
    if (range.first > len || range.second > len - range.first) std::abort();
  }
  std::string masked = telv::module::mask_ranges(std::string_view(str.data(), len), secrets);
  (void)masked;
  option_list_free(list);
  return 0;
}
