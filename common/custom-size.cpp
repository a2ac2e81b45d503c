// Custom media sizes as the driver's and the module's MediaSize readers
// translate them.
#include "common/custom-size.h"

#include <cmath>

namespace telv {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads leading decimal digits; stops at the first other character. Large
// numbers saturate instead of overflowing.
int64_t read_decimal(std::string_view text) {
  int64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) break;
    if (value < INT64_C(1) << 40) value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::pair<int64_t, int64_t>> custom_size_mm(std::string_view value) {
  size_t underscore = value.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  std::string_view size = value.substr(underscore + 1);
  size_t x = size.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  std::string_view width_text = size.substr(0, x);
  std::string_view height_text = size.substr(x + 1);

  size_t digits = 0;
  while (digits < height_text.size() && is_digit(height_text[digits])) ++digits;
  if (digits == 0) return std::nullopt;
  std::string_view unit = height_text.substr(digits);
  if (unit != "in" && unit != "mm") return std::nullopt;

  int64_t width = read_decimal(width_text);
  int64_t height = read_decimal(height_text);
  if (unit == "in") {
    // Inches become millimetres the way the printer's tables were made:
    // the count as a float, the product and rounding in double.
    auto to_mm = [](int64_t n) {
      return static_cast<int64_t>(
          std::trunc(static_cast<double>(static_cast<float>(n)) * 25.4 + 0.5));
    };
    width = to_mm(width);
    height = to_mm(height);
  }
  return std::make_pair(width, height);
}

}  // namespace telv
