// Conversion of length options from inches to millimetres for attribute
// strings that say they are in US units (QXUSType=True).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "module/attr-parser.h"
#include "module/option-store.h"

namespace telv::module {

namespace {

struct UnitRow {
  const char *key;
  int digits;  // 1 or 2 decimals in the stored text
  bool bounded;
  double upper;  // a converted value above it becomes it
  double lower;  // a converted value below it becomes it
  bool trim;     // bounds dropped when the device sets no trim limits
};

constexpr UnitRow kUnitRows[] = {
    {"QXShiftFrLongEdge", 1, false, 0, 0, false},
    {"QXShiftFrShortEdge", 1, false, 0, 0, false},
    {"QXShiftBkLongEdge", 1, false, 0, 0, false},
    {"QXShiftBkShortEdge", 1, false, 0, 0, false},
    {"QXGutterShiftNum", 2, false, 0, 0, false},
    {"QXAdjustTrimNum", 1, false, 0, 0, false},
    {"QXShiftPositionMin", 1, true, -50, -50, false},
    {"QXShiftPositionMax", 1, true, 50, 50, false},
    {"QXDefaultGutterShiftNum", 2, false, 0, 0, false},
    {"QXMINGutterShiftNum", 2, true, 0, 0, false},
    {"QXMAXGutterShiftNum", 2, true, 10, 10, false},
    {"QXUITrimValMin", 1, true, 2.08, -10.3, true},
    {"QXUITrimValMax", 1, true, 19.86, 10.2, true},
    {"QXUIAdjustTrimNumDefault", 1, false, 0, 0, false},
};

// Inches to whole millimetres as the device tables were made: the value in
// single precision, the product and the rounding in double. Results beyond
// the int range (huge or infinite values) saturate and "nan" gives 0, so no
// text from the job reaches an undefined conversion.
long inches_to_mm(const std::string &value) {
  float v = std::strtof(value.c_str(), nullptr);
  double mm = std::trunc(static_cast<double>(v) * 25.4 + 0.5);
  if (std::isnan(mm)) return 0;
  constexpr double kLimit = 2147483647.0;
  return static_cast<long>(std::clamp(mm, -kLimit, kLimit));
}

}  // namespace

std::string convert_us_value(std::string_view key, const std::string &value, bool trims_unlimited) {
  if (key.starts_with("QXBindEdgeShift")) return std::to_string(inches_to_mm(value));
  if (key.starts_with("QXMaxGutter")) return inches_to_mm(value) == 51 ? "50" : "30";

  for (const UnitRow &row : kUnitRows) {
    if (!equals_nocase(key, row.key)) continue;
    double v = std::strtod(value.c_str(), nullptr);
    double k = 0;
    if (v != 0) {
      double away = row.digits == 1 ? 0.05 : 0.005;
      k = v * 25.4;
      k += k < 0 ? -away : away;
    }
    // Values between two different bounds are kept (clamped, not replaced).
    if (row.bounded && !(row.trim && trims_unlimited)) {
      if (k > row.upper) {
        k = row.upper;
      } else if (k < row.lower) {
        k = row.lower;
      }
    }
    // Sized for the whole number: a huge value must not come back cut short.
    const char *format = row.digits == 1 ? "%.1f" : "%.2f";
    std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, format, k)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, k);
    return text;
  }
  return value;
}

}  // namespace telv::module
