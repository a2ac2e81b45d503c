// Read access to the module's option store (the option list that the
// attribute strings of the job, the document and the pages fill).
#ifndef TELV_MODULE_OPTION_STORE_H
#define TELV_MODULE_OPTION_STORE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/option-list.h"

namespace telv::module {

// The value stored under `key` (ASCII case ignored), or nothing.
std::optional<std::string> option_value(const option_list *options, const char *key);

// True when `key` is present and its value equals `text` without ASCII case.
bool option_is(const option_list *options, const char *key, std::string_view text);

// Reads a decimal number the way strtol with base 10 does (leading blanks,
// sign, digits up to the first other character; 0 when there are none).
long decimal_value(const std::string &text);

// The decimal value of `key`, or `fallback` when the option is absent.
long option_decimal(const option_list *options, const char *key, long fallback);

// Case-insensitive ASCII comparison of two texts.
bool equals_nocase(std::string_view a, std::string_view b);

}  // namespace telv::module

#endif
