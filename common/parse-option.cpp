// The attribute-string parser: "key=value;key=value" with the mode prefixes
// "ps:" and "updf:".
//
// The parser reads the caller's string in place through string views and never
// looks past its terminating zero, whatever the entries hold.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/option-list.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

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

// A custom size "custom..._<w>x<h><unit>" in millimetres; nothing when the
// text does not have that form.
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

// The PageSize value for an updf-mode MediaSize value, or nothing.
const char *page_size_for_media(std::string_view value) {
  for (const gluecode_page_name *row = gluecode_page_name_table; row->media_name != nullptr;
       ++row) {
    if (value == row->media_name) return row->page_size;
  }
  if (value.substr(0, 6) != "custom") return nullptr;
  auto size = custom_size_mm(value);
  if (!size) return nullptr;
  for (const gluecode_page_size *row = gluecode_page_size_table; row->page_size != nullptr; ++row) {
    if (size->first == row->first && size->second == row->second) return row->page_size;
  }
  return nullptr;
}

// Stores one parsed entry according to the mode.
void store_entry(option_list **head, const std::string &key, const std::string &value,
                 int16_t mode) {
  if (mode == OPTION_MODE_UPDF) {
    if (key == "MediaSize") {
      if (const char *page_size = page_size_for_media(value)) {
        option_list_add(head, "PageSize", page_size, mode);
      }
      return;
    }
    if (key == "MediaPageRotation") {
      option_list_add(head, "Orientation", value.c_str(), mode);
      return;
    }
  }
  option_list_add(head, key.c_str(), value.c_str(), mode);
}

}  // namespace

extern "C" int parse_option(option_list **head, const char *str) {
  if (head == nullptr || str == nullptr) return -1;

  std::string_view rest(str);
  int16_t mode = OPTION_MODE_PS;
  int count = 0;
  while (!rest.empty()) {
    size_t start = rest.find_first_not_of(kWhiteSpace);
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);

    if (rest.substr(0, 3) == "ps:") {
      rest.remove_prefix(3);
      mode = OPTION_MODE_PS;
    } else if (rest.substr(0, 5) == "updf:") {
      rest.remove_prefix(5);
      mode = OPTION_MODE_UPDF;
    }

    // The key runs to the first "=", across any ";". An entry that reaches
    // the end of the string without "=" is dropped and not counted.
    size_t equals = rest.find('=');
    if (equals == std::string_view::npos) break;
    std::string key(rest.substr(0, equals));
    rest.remove_prefix(equals + 1);

    size_t value_start = rest.find_first_not_of(kWhiteSpace);
    rest = value_start == std::string_view::npos ? std::string_view() : rest.substr(value_start);
    size_t semicolon = rest.find(';');
    std::string value(rest.substr(0, semicolon));

    store_entry(head, key, value, mode);
    ++count;

    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return count;
}
