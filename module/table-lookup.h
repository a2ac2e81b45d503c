// Helpers of the section evaluators: finding a row of a lookup table by an
// option value (ASCII case ignored) and reading options as texts and numbers.
#ifndef TELV_MODULE_TABLE_LOOKUP_H
#define TELV_MODULE_TABLE_LOOKUP_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "module/option-store.h"

namespace telv::module {

// True when `text` begins with `prefix`, ASCII case ignored.
inline bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_nocase(text.substr(0, prefix.size()), prefix);
}

// The first row of `rows` whose `key` equals `value` (case ignored), or
// nullptr; nothing matches an absent value.
template <typename Row, std::size_t N>
const Row *find_row(const Row (&rows)[N], std::string_view value) {
  for (const Row &row : rows)
    if (equals_nocase(row.key, value)) return &row;
  return nullptr;
}

template <typename Row, std::size_t N>
const Row *find_row(const Row (&rows)[N], const std::optional<std::string> &value) {
  return value ? find_row(rows, std::string_view(*value)) : nullptr;
}

// The option's value read as a floating point number (as strtod does), or
// `fallback` when the option is absent.
inline double option_float(const option_list *opts, const char *key, double fallback) {
  auto value = option_value(opts, key);
  return value ? std::strtod(value->c_str(), nullptr) : fallback;
}

// trunc(float(value)) as a 32-bit number, the way the device settings are
// scaled (through float, so that 2.3 gives 23 tenths and not 22). Option
// texts may say "nan" or 1e300: NaN gives 0 and values beyond the range
// saturate instead of overflowing the conversion.
inline int32_t truncate_through_float(double value) {
  constexpr double kLargestBelow2p31 = 2147483520.0;  // largest float below 2^31
  if (std::isnan(value)) return 0;
  value = std::fmax(-2147483648.0, std::fmin(value, kLargestBelow2p31));
  return static_cast<int32_t>(std::trunc(static_cast<float>(value)));
}

// The option's text, empty when absent.
inline std::string option_text(const option_list *opts, const char *key) {
  return option_value(opts, key).value_or(std::string());
}

}  // namespace telv::module

#endif
