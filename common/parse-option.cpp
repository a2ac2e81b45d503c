// The attribute-string parser: "key=value;key=value" with the mode prefixes
// "ps:" and "updf:".
//
// The parser reads the caller's string in place through string views and never
// looks past its terminating zero, whatever the entries hold.
#include <string>
#include <string_view>

#include "common/custom-size.h"
#include "common/option-list.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// The PageSize value for an updf-mode MediaSize value, or nothing.
const char *page_size_for_media(std::string_view value) {
  for (const gluecode_page_name *row = gluecode_page_name_table; row->media_name != nullptr;
       ++row) {
    if (value == row->media_name) return row->page_size;
  }
  if (value.substr(0, 6) != "custom") return nullptr;
  auto size = telv::custom_size_mm(value);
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
