// Custom paper sizes: the main paper's size (UI values QXPaperWidth and
// QXPaperHeight, clamped to the PPD's limits) and the three perfect-binding
// papers (outside their limits the item falls back to its default).
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

constexpr std::size_t kMaxSizeText = 255;

// A size in points: a decimal number in the C locale (whatever the host's
// locale), finite and positive, that fills the whole text.
bool parse_size(std::string_view text, double *out) {
  if (text.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v <= 0)
    return false;
  *out = v;
  return true;
}

// A limit from a UI value; 0 (no limit) when absent or not a number.
double limit(KelpanData *store, const char *name) {
  const char *v = name ? GetUIValue(store, name) : nullptr;
  double d = 0;
  return v && parse_size(v, &d) ? d : 0;
}

double ui_number(KelpanData *store, const char *name) {
  const char *v = GetUIValue(store, name);
  double d = 0;
  return v && parse_size(v, &d) ? d : 0;
}

std::string points(double v) {
  return format_c("%.3f", v);
}

// Clears a pair of size values that hold a custom size.
void clear_sizes(KelpanData *store, const char *width, const char *height) {
  const char *w = GetUIValue(store, width);
  const char *h = GetUIValue(store, height);
  if (w && h && ui_number(store, width) != 0 && ui_number(store, height) != 0) {
    UpdateUIValue(store, width, "0.0");
    UpdateUIValue(store, height, "0.0");
  }
}

struct BindPaper {
  const char *item, *width, *height, *min_w, *max_w, *min_h, *max_h;
};
constexpr BindPaper kBindPapers[] = {
    {"QXPBindCoversheet", "QXBindCoverPaperWidth", "QXBindCoverPaperHeight",
     "QXUIBindCoverMinWidth", "QXUIBindCoverMaxWidth", "QXUIBindCoverMinHeight",
     "QXUIBindCoverMaxHeight"},
    {"QXPBindMainPaper", "QXBindMainPaperWidth", "QXBindMainPaperHeight", "QXUIBindMainMinWidth",
     "QXUIBindMainMaxWidth", "QXUIBindMainMinHeight", "QXUIBindMainMaxHeight"},
    {"QXPBindFinishing", "QXBindFinPaperWidth", "QXBindFinPaperHeight", "QXUIBindFinMinWidth",
     "QXUIBindFinMaxWidth", "QXUIBindFinMinHeight", "QXUIBindFinMaxHeight"}};

}  // namespace

extern "C" {

// Reads "Custom.<width>x<height>" into width and height (points) and cuts
// the text at its first "." so that it reads "Custom". 0, or -1 (text
// unchanged) when the text is not such a size.
TELV_EXPORT int GetCustomSize(char *text, double *width, double *height) {
  if (!text || !width || !height) return -1;
  std::string_view s(text, strnlen(text, kMaxSizeText + 1));
  if (s.size() > kMaxSizeText) return -1;
  std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) return -1;
  std::string_view size = s.substr(dot + 1);
  std::size_t x = size.find('x');
  double w = 0, h = 0;
  if (x == std::string_view::npos || !parse_size(size.substr(0, x), &w) ||
      !parse_size(size.substr(x + 1), &h))
    return -1;
  *width = w;
  *height = h;
  text[dot] = '\0';
  return 0;
}

// Clamps a paper size to the PPD's limits (a limit of 0 does not apply).
TELV_EXPORT void CheckCustomSize(KelpanData *store, double *width, double *height) {
  if (!store || !width || !height) return;
  double min_w = limit(store, "QXUIMinWidth"), max_w = limit(store, "QXUIMaxWidth");
  double min_h = limit(store, "QXUIMinHeight"), max_h = limit(store, "QXUIMaxHeight");
  if (min_w > 0 && *width < min_w) *width = min_w;
  if (max_w > 0 && *width > max_w) *width = max_w;
  if (min_h > 0 && *height < min_h) *height = min_h;
  if (max_h > 0 && *height > max_h) *height = max_h;
}

// 1 when the size breaks one of the four named limits, else 0.
TELV_EXPORT int CheckCustomSize_bind(KelpanData *store, const char *min_w, const char *max_w,
                                     const char *min_h, const char *max_h, double width,
                                     double height) {
  if (!store) return 1;
  double lo_w = limit(store, min_w), hi_w = limit(store, max_w);
  double lo_h = limit(store, min_h), hi_h = limit(store, max_h);
  bool broken = (lo_w > 0 && width < lo_w) || (hi_w > 0 && width > hi_w) ||
                (lo_h > 0 && height < lo_h) || (hi_h > 0 && height > hi_h);
  return broken ? 1 : 0;
}

// Stores the main paper's size from a PageSize value: a custom size is
// clamped and written to QXPaperWidth/QXPaperHeight; any other value clears
// them. 1 when the custom size equals the stored one (nothing changes),
// -1 for a custom size that does not read as two positive numbers, else 0.
TELV_EXPORT int SetCustomSize(KelpanData *store, const char *text) {
  if (!store || !store->ppd_opt || !store->ppd_opt->custom_size || !text) return 0;
  if (!std::strstr(text, "Custom")) {
    clear_sizes(store, "QXPaperWidth", "QXPaperHeight");
    return 0;
  }
  std::string copy(text);
  double w = 0, h = 0;
  if (GetCustomSize(copy.data(), &w, &h) != 0) return -1;
  CheckCustomSize(store, &w, &h);
  if (static_cast<float>(w) == static_cast<float>(ui_number(store, "QXPaperWidth")) &&
      static_cast<float>(h) == static_cast<float>(ui_number(store, "QXPaperHeight")))
    return 1;
  UpdateUIValue(store, "QXPaperWidth", points(w).c_str());
  UpdateUIValue(store, "QXPaperHeight", points(h).c_str());
  return 0;
}

// Selects a perfect-binding paper: "Custom.<w>x<h>" within the paper's
// limits selects "Custom" and stores the size; outside them, or when the
// size does not read, the item's default is selected and the size cleared.
TELV_EXPORT void UpdateBindCover(KelpanData *store, const char *key, const char *value) {
  if (!store || !store->ppd_opt || !key || !value) return;
  const BindPaper *paper = nullptr;
  for (const BindPaper &p : kBindPapers)
    if (std::strcmp(p.item, key) == 0) paper = &p;
  if (!paper) return;
  UIItemsList *item = FindItemsList(store->ppd_opt->items_list, key);
  std::string choice = value;
  if (std::strstr(value, "Custom")) {
    std::string copy(value);
    double w = 0, h = 0;
    bool read = GetCustomSize(copy.data(), &w, &h) == 0;
    if (!read ||
        CheckCustomSize_bind(store, paper->min_w, paper->max_w, paper->min_h, paper->max_h, w, h)) {
      choice = item && item->default_option ? item->default_option : "";
      UpdateUIValue(store, paper->width, "0.0");
      UpdateUIValue(store, paper->height, "0.0");
    } else {
      choice = "Custom";
      UpdateUIValue(store, paper->width, points(w).c_str());
      UpdateUIValue(store, paper->height, points(h).c_str());
    }
  } else {
    clear_sizes(store, paper->width, paper->height);
  }
  UpdatePPDData(store, key, choice.c_str());
}

}  // extern "C"
