// Fuzzes the attribute-string parser and the option list it fills: any bytes
// (cut at the first zero, as a C string) must parse without reading past the
// end, and every stored entry must be found again by its key.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/option-list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size heap copy, so that a read past the terminator is caught.
  std::string text(reinterpret_cast<const char *>(data), size);
  char *str = static_cast<char *>(std::malloc(std::strlen(text.c_str()) + 1));
  std::strcpy(str, text.c_str());

  option_list *list = nullptr;
  int count = parse_option(&list, str);
  if (count < 0) std::abort();
  int entries = 0;
  for (option_list *e = list; e != nullptr; e = e->next) {
    ++entries;
    char *value = option_list_get_value(list, e->key, nullptr);
    if (value == nullptr) std::abort();
    std::free(value);
  }
  if (entries > count) std::abort();  // never more entries than were read
  option_list_free(list);
  std::free(str);
  return 0;
}
