// Background colour of 1-bit images. A host that copies a two-colour bitmap
// (Ghostscript's copy_mono: paint mode opaque, the zero colour through
// SetBgColor, the one colour as fill colour) expects both colours to print.
// The device paints a 1-bit image in one colour only, so such an image goes
// out as two transparent masks: the zero bits in the background colour, then
// the one bits in the fill colour.
//
// The colour is kept beside the context, not in it: the context record's
// layout is fixed.
#include <map>
#include <vector>

#include "driver/attr.h"
#include "driver/encoder.h"
#include "driver/image.h"
#include "driver/op-helpers.h"

using telv::Fail;
using telv::WithContext;

namespace {

constexpr char kRS = '\x1e';

// Background colour per context id; an id without an entry has none.
std::map<int, Brush> &Backgrounds() {
  static std::map<int, Brush> table;
  return table;
}

}  // namespace

namespace telv {

const Brush *OpaqueBackground(const PrinterContext &ctx) {
  if (ctx.api_version != 1 || ctx.gs.paint_mode != OPVP_PAINT_OPAQUE) return nullptr;
  auto it = Backgrounds().find(ctx.id);
  return it == Backgrounds().end() ? nullptr : &it->second;
}

void ForgetBackground(int id) {
  Backgrounds().erase(id);
}

int DrawTwoColourRows(PrinterContext &ctx, const Brush &bg, const ImageCorners &corners,
                      const char *kind, int width, int height, int64_t stride, const void *data) {
  const int64_t r = RowBytes(width, 1);
  const auto *src = static_cast<const unsigned char *>(data);
  // The zero bits become the set bits of a second mask.
  std::vector<unsigned char> inverted(static_cast<size_t>(r * height));
  for (int64_t row = 0; row < height; ++row) {
    const unsigned char *p = src + row * stride;
    unsigned char *d = inverted.data() + row * r;
    for (int64_t i = 0; i < r; ++i) d[i] = static_cast<unsigned char>(~p[i]);
  }
  // Each mask paints only its own pixels; the two cover the image once.
  std::string &out = CommandBuffer();
  out += "}H1";
  out += kRS;
  out += "}T";
  AppendColor(out, &ctx, bg);
  out += kRS;
  AppendImageHeader(out, corners, height, width, kind);
  if (WriteImageRows(ctx, out, inverted.data(), height, r, r, false) != 0) return -1;
  std::string &second = CommandBuffer();
  AppendMaskColor(second, ctx);
  AppendImageHeader(second, corners, height, width, kind);
  return WriteImageRows(ctx, second, data, height, r, stride, false);
}

}  // namespace telv

extern "C" {

// Stores the background colour of 1-bit images painted opaquely. Only the
// solid colour is kept; a pattern of the brush is not used.
int telvSetBgColor(int id, const OpvpBrush *brush) {
  return WithContext(id, __func__, [&](const PrinterContext &ctx) {
    if (brush == nullptr) return Fail(TELV_ERR_PARAM);
    Brush bg{brush->colorSpace,
             {brush->color[0], brush->color[1], brush->color[2], brush->color[3]},
             brush->xorg,
             brush->yorg,
             nullptr};
    Backgrounds()[ctx.id] = bg;
    return 0;
  });
}

}  // extern "C"
