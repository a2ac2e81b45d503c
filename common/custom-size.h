// Custom media sizes, shared by the driver's and the module's attribute readers.
#ifndef TELV_COMMON_CUSTOM_SIZE_H
#define TELV_COMMON_CUSTOM_SIZE_H

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace telv {

// A custom media size "custom..._<w>x<h>in" or "..._<w>x<h>mm" as width and
// height in millimetres, or nothing when the text has another form. Numbers
// read up to their first non-digit ("8.5" reads as 8); inches become
// trunc(n * 25.4 + 0.5), n taken as a float.
std::optional<std::pair<int64_t, int64_t>> custom_size_mm(std::string_view value);

}  // namespace telv

#endif
