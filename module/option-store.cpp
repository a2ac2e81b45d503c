// Read access to the module's option store.
#include "module/option-store.h"

#include <cstdlib>

namespace telv::module {

// Each lookup copies the C string the option list returns into a std::string and frees the
// original, so callers own plain values and an absent key differs from an empty one. The other
// option readers build on that lookup.
std::optional<std::string> option_value(const option_list *options, const char *key) {
  char *value = option_list_get_value(options, key, nullptr);
  if (value == nullptr) return std::nullopt;
  std::string copy(value);
  std::free(value);
  return copy;
}

bool option_is(const option_list *options, const char *key, std::string_view text) {
  auto value = option_value(options, key);
  return value && equals_nocase(*value, text);
}

long decimal_value(const std::string &text) {
  return std::strtol(text.c_str(), nullptr, 10);
}

long option_decimal(const option_list *options, const char *key, long fallback) {
  auto value = option_value(options, key);
  // The fallback covers absence only: a present value of "abc" gives 0, and "12mm" gives 12.
  return value ? decimal_value(*value) : fallback;
}

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folding touches A to Z alone, so the result does not depend on the locale.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace telv::module
