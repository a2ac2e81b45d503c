// The module's reader of attribute strings: the common syntax with the
// module's additions (updf as starting mode, length-counted name values,
// conversion of US units, the larger MediaSize tables).
#ifndef TELV_MODULE_ATTR_PARSER_H
#define TELV_MODULE_ATTR_PARSER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/option-list.h"

namespace telv::module {

// Byte range [first, first + second) of a value inside the parsed string.
using TextRange = std::pair<size_t, size_t>;

// Adds the entries of `text` to *head. Returns the number of entries read,
// 0 for an empty string, -1 when `text` or `head` is missing. When `secrets`
// is given it receives the ranges of the values whose keys name passwords or
// PINs, so that a log of the string can leave them out.
int parse_module_attributes(option_list **head, const char *text,
                            std::vector<TextRange> *secrets = nullptr);

// True for keys whose values are credentials (passwords, PINs).
bool is_secret_key(std::string_view key);

// `text` with every range of `secrets` replaced by "********".
std::string mask_ranges(std::string_view text, const std::vector<TextRange> &secrets);

// The PageSize value for a MediaSize value (a media name of the module's
// table or a custom size that matches one of its sizes), or nullptr.
const char *module_page_size_for_media(std::string_view media);

// Converts the value of an entry from inches when the string is in US units;
// entries that are not lengths come back unchanged.
std::string convert_us_value(std::string_view key, const std::string &value, bool trims_unlimited);

}  // namespace telv::module

#endif
