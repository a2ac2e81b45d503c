// How Ghostscript hands images to the driver. In its fast-image modes gs
// passes each image with its own pixels and a transform, which the driver
// sends as such; otherwise gs scales every image to the page's resolution
// itself and the driver receives it as thousands of thin strips.
#include <strings.h>

#include "tools/cups-filter/filter.h"

namespace telv::filter {

namespace {

// Values of the job option, each with the gs mode it selects ("" for gs's
// own scaling).
struct FastImageChoice {
  const char *value;
  const char *mode;
};

constexpr FastImageChoice kFastImageChoices[] = {
    {"on", kDefaultFastImage},
    {"true", kDefaultFastImage},
    {"yes", kDefaultFastImage},
    {"off", ""},
    {"false", ""},
    {"no", ""},
    {"NoCTM", "NoCTM"},
    {"NoRotate", "NoRotate"},
    {"RightAngle", "RightAngle"},
    {"ReverseAngle", "ReverseAngle"},
    {"All", "All"},
};

}  // namespace

std::string fast_image_mode(const OptionPairs &job, std::vector<std::string> &notes) {
  std::string mode = kDefaultFastImage;
  for (const auto &[name, value] : job) {
    if (strcasecmp(name.c_str(), kFastImageOption) != 0) continue;
    bool known = false;
    for (const auto &choice : kFastImageChoices) {
      if (strcasecmp(value.c_str(), choice.value) == 0) {
        mode = choice.mode;
        known = true;
      }
    }
    if (!known) {
      notes.push_back(std::string("Ignoring ") + kFastImageOption + "=" + value +
                      " (not a known value)");
    }
  }
  return mode;
}

}  // namespace telv::filter
