// GetPageInfo: the page information the driver turns into a device form.
#include <cstdio>

#include "module/module.h"
#include "module/option-store.h"

namespace telv::module {

namespace {

// Fills a PageInfo with short texts taken from the options, using defaults for absent ones, and
// joins them into one line of key=value pairs. It reads QXModelMethod from the options itself, so
// it does not rely on module.params being set up.
constexpr size_t kFieldChars = 63;  // each field is a 64-byte text on the channel

std::string cut(std::string text) {
  if (text.size() > kFieldChars) text.resize(kFieldChars);
  return text;
}

std::string value_or(const option_list *options, const char *key, const char *fallback) {
  return cut(option_value(options, key).value_or(fallback));
}

}  // namespace

int get_page_info(const Module &module, PageInfo *info) {
  if (info == nullptr) return -1;
  const option_list *options = module.options;
  *info = PageInfo{};
  long model_method = option_decimal(options, "QXModelMethod", 0);

  info->page_name = value_or(options, "PageSize", "A4");
  info->resolution = value_or(options, "Resolution", "600");
  info->page_orient = value_or(options, "Orientation", "portrait");
  auto color = option_value(options, "QXColorMode");
  // An absent mode counts as gray, while any text other than "mono", such as "auto", counts as
  // color.
  info->color_mode = (!color || *color == "mono") ? "gray" : "color";

  if ((model_method & 0x1) != 0) {
    auto media = option_value(options, "MediaType");
    auto slot = option_value(options, "InputSlot");
    // The media type is reported only for the Auto and Manual slots; with Cas1 the field keeps its
    // PageInfo default.
    if (media && slot && (equals_nocase(*slot, "Auto") || equals_nocase(*slot, "Manual"))) {
      info->media_type = cut(*media);
    }
  }
  if ((model_method & 0x2) != 0) {
    auto toner = option_value(options, "QXTonerSaving");
    if (toner) info->toner_save = cut(*toner);
  }
  info->bind_edge = value_or(options, "BindEdge", "Left");

  long limit = option_decimal(options, "QXMaxGutter", 30);
  auto shift = option_value(options, "QXBindEdgeShift");
  // The shift is held between 0 and the limit: with a limit of 30, "-5" gives "0" and "45" gives
  // "30". A value in range is passed on as its own text, not as the parsed number.
  if (!shift || decimal_value(*shift) < 0) {
    info->bind_edge_shift = "0";
  } else if (decimal_value(*shift) > limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(limit));
    info->bind_edge_shift = text;
  } else {
    info->bind_edge_shift = cut(*shift);
  }

  auto duplex = option_value(options, "Duplex");
  // Anything but None or False counts as two-sided, so DuplexTumble gives "True".
  info->duplex = (!duplex || equals_nocase(*duplex, "None") || equals_nocase(*duplex, "False"))
                     ? "False"
                     : "True";
  return 0;
}

std::string page_info_text(const PageInfo &info) {
  // An empty field still appears, as in "media_type=;", so the keys and their order stay the same
  // for every page.
  return "page_name=" + info.page_name + ";page_orient=" + info.page_orient +
         ";resolution=" + info.resolution + ";color_mode=" + info.color_mode +
         ";media_type=" + info.media_type + ";toner_save=" + info.toner_save +
         ";bind_edge=" + info.bind_edge + ";bind_edge_shift=" + info.bind_edge_shift +
         ";duplex=" + info.duplex + ";";
}

}  // namespace telv::module
