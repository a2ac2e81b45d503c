// One-call images (0.2 and 1.0 DrawImage) and 0.2 bitmap text: an image
// header with three device corner points and the rows in one uncompressed
// block.
#include "driver/image.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "driver/attr.h"
#include "driver/encoder.h"
#include "driver/op-helpers.h"

using telv::Fail;
using telv::WithContext;

namespace {

constexpr char kRS = '\x1e';
// Room for the commands around a data block in one int-sized write.
constexpr int64_t kMaxBlock = INT_MAX - 256;

// Fixed-point sum clamped to the 32-bit range.
OpvpFix AddFix(int64_t a, int64_t b) {
  int64_t s = a + b;
  if (s > INT32_MAX) return INT32_MAX;
  if (s < INT32_MIN) return INT32_MIN;
  return static_cast<OpvpFix>(s);
}

// Row data of at least this many bytes (rows back to back in all, or each
// single row) is written from the host's data instead of being copied first.
constexpr int64_t kDirectRows = 4096;

}  // namespace

// The one-call block: "}Q110", the byte count, RS, and the rows. On a gray
// page 24-bit rows are neutralized in a copy, never in the host's data.
int telv::WriteImageRows(PrinterContext &ctx, std::string &out, const void *data, int rows,
                         int64_t r, int64_t stride, bool rgb) {
  const auto *bytes = static_cast<const char *>(data);
  const int64_t total = rows * r;
  out += "}Q110";
  telv::AppendParam(out, static_cast<int>(total));
  out += kRS;
  bool neutralize = rgb && ctx.page_form.color_mode == 0;
  if (stride == r && total >= kDirectRows && !neutralize) {
    if (!telv::WriteCommand(&ctx, out)) return -1;
    return pdWrite(&ctx, bytes, static_cast<int>(total)) ? 0 : -1;
  }
  if (r >= kDirectRows && !neutralize) {
    // Long rows apart from each other (padded, or one row repeated with a
    // stride of 0, as in flattened transparency strips) go out row by row
    // from the host's data instead of through a zero-filled copy.
    if (!telv::WriteCommand(&ctx, out)) return -1;
    for (int64_t row = 0; row < rows; ++row) {
      if (!pdWrite(&ctx, bytes + row * stride, static_cast<int>(r))) return -1;
    }
    return 0;
  }
  size_t start = out.size();
  // Eight spare bytes let short rows be copied in fixed 8-byte moves below.
  out.resize(start + static_cast<size_t>(total) + 8);
  char *dest = out.data() + start;
  if (stride == r) {
    std::memcpy(dest, bytes, static_cast<size_t>(total));
  } else if (r <= 8 && stride >= 8) {
    // Glyph rows are a few bytes long: a fixed-size move is one load and one
    // store, where a memcpy call per row costs more than the copy. The move
    // may carry up to 8 - r bytes past a row; it stays inside the row's
    // stride in the source, and the next row (or the spare bytes) overwrite
    // them in the destination. The last row is copied exactly.
    for (int64_t row = 0; row + 1 < rows; ++row, dest += r)
      std::memcpy(dest, bytes + row * stride, 8);
    std::memcpy(dest, bytes + (rows - 1) * stride, static_cast<size_t>(r));
  } else {
    for (int64_t row = 0; row < rows; ++row, dest += r)
      std::memcpy(dest, bytes + row * stride, static_cast<size_t>(r));
  }
  out.resize(start + static_cast<size_t>(total));
  if (neutralize) telv::NeutralizeRgb(ctx, out.data() + start, static_cast<size_t>(total));
  return telv::WriteCommand(&ctx, out) ? 0 : -1;
}

namespace {

// Shared tail of both DrawImage forms once the depth is known: mask colour,
// header and data. A stride of 0 is accepted only where the caller allows
// it (repeat_row): every row is then the first row of data.
int DrawRows(PrinterContext &ctx, int width, int height, int depth, int64_t stride, int64_t dest_w,
             int64_t dest_h, const void *data, bool repeat_row = false) {
  int64_t r = telv::RowBytes(width, depth);
  bool repeated = repeat_row && stride == 0;
  if ((stride < r && !repeated) || r * height > kMaxBlock) return Fail(TELV_ERR_PARAM);
  static const char *const kKind[] = {"1001", "8001", "8:11"};
  const char *kind = depth == 1 ? kKind[0] : depth == 8 ? kKind[1] : kKind[2];
  telv::ImageCorners corners = telv::PlaceImage(ctx, dest_w, dest_h);
  if (depth == 1) {
    if (const Brush *bg = telv::OpaqueBackground(ctx)) {
      return telv::DrawTwoColourRows(ctx, *bg, corners, kind, width, height, stride, data);
    }
  }
  std::string &out = telv::CommandBuffer();
  if (depth == 1) telv::AppendMaskColor(out, ctx);
  telv::AppendImageHeader(out, corners, height, width, kind);
  return telv::WriteImageRows(ctx, out, data, height, r, stride, depth == 24);
}

}  // namespace

namespace telv {

int64_t RowBytes(int width, int depth) {
  int64_t w = width;
  return depth == 1 ? (w + 7) / 8 : depth == 8 ? w : 3 * w;
}

int DepthFor10(int format, int color_space) {
  if (format == OPVP_IMAGE_MASK) return 1;
  if (format != OPVP_IMAGE_RAW) return 0;
  switch (color_space) {
    case OPVP_CS_DEVICEGRAY:
      return 8;
    case OPVP_CS_BW:
      return 1;
    case OPVP_CS_STANDARDRGB:
      return 24;
    default:
      return 0;
  }
}

bool DepthSupported(int depth) {
  return depth == 1 || depth == 8 || depth == 24;
}

// The current point is taken as a device position in fixed units; the size
// goes through the CTM without its translation.
ImageCorners PlaceImage(const PrinterContext &ctx, int64_t w, int64_t h) {
  OpvpCtm linear = ctx.gs.ctm;
  linear.e = 0.0f;
  linear.f = 0.0f;
  OpvpFix fw = AddFix(w, 0);
  OpvpFix fh = AddFix(h, 0);
  OpvpFix cx = ctx.current_x;
  OpvpFix cy = ctx.current_y;
  return ImageCorners{fix2int(cx),
                      fix2int(cy),
                      fix2int(AddFix(Dev_x_fConvF(fw, fh, &linear), cx)),
                      fix2int(AddFix(Dev_y_fConvF(fw, fh, &linear), cy)),
                      fix2int(AddFix(Dev_x_fConvF(0, fh, &linear), cx)),
                      fix2int(AddFix(Dev_y_fConvF(0, fh, &linear), cy))};
}

void AppendImageHeader(std::string &out, const ImageCorners &c, int rows, int columns,
                       const char *kind) {
  // Built on the stack and appended once: glyphs make this the most frequent
  // command of text pages.
  char header[2 + 8 * kMaxParamBytes + 4 + 1];
  size_t n = 0;
  header[n++] = '}';
  header[n++] = 'U';
  for (int v : {c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, rows, columns}) n += EncodeParam(header + n, v);
  for (const char *k = kind; *k != '\0' && n < sizeof header - 1; ++k) header[n++] = *k;
  header[n++] = kRS;
  out.append(header, n);
}

void NeutralizeRgb(const PrinterContext &ctx, char *pixels, size_t size) {
  if (ctx.page_form.color_mode != 0) return;
  auto *p = reinterpret_cast<unsigned char *>(pixels);
  for (size_t i = 0; i + 2 < size; i += 3) {
    auto level =
        static_cast<unsigned char>(double2int(0.299 * p[i] + 0.587 * p[i + 1] + 0.114 * p[i + 2]));
    p[i] = p[i + 1] = p[i + 2] = level;
  }
}

void AppendMaskColor(std::string &out, const PrinterContext &ctx) {
  out += "}T";
  AppendColor(out, &ctx, ctx.gs.fill_brush);
  out += kRS;
}

}  // namespace telv

extern "C" {

// A 1-bit glyph placed with its lower left corner at the current point. The
// colour always goes as three RGB values, also on gray pages.
int telvDrawBitmapText(int id, int width, int height, int pitch, const void *data) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open) return Fail(TELV_ERR_STATE);
    if (width < 0 || height < 0 || pitch < 0) return Fail(TELV_ERR_PARAM);
    if (width == 0 || height == 0) return 0;
    int64_t r = telv::RowBytes(width, 1);
    if (data == nullptr || pitch / 8 < r || r * height > kMaxBlock) return Fail(TELV_ERR_PARAM);
    if (!pdtelv_Set_ROP(&ctx)) return -1;
    const Brush &b = ctx.gs.fill_brush;
    std::string &out = telv::CommandBuffer();
    out += "}T";
    for (int v : {b.color[2], b.color[1], b.color[0]}) telv::AppendParam(out, pdConvColorValue(v));
    out += kRS;
    const OpvpCtm &m = ctx.gs.ctm;
    OpvpFix cx = ctx.current_x;
    OpvpFix cy = ctx.current_y;
    OpvpFix right = AddFix(cx, int64_t{width} * 256);
    OpvpFix top = AddFix(cy, -int64_t{height} * 256);
    telv::ImageCorners c{Dev_x_fConv(cx, top, &m),   Dev_y_fConv(cx, top, &m),
                         Dev_x_fConv(right, cy, &m), Dev_y_fConv(right, cy, &m),
                         Dev_x_fConv(cx, cy, &m),    Dev_y_fConv(cx, cy, &m)};
    telv::AppendImageHeader(out, c, height, width, "1001");
    return telv::WriteImageRows(ctx, out, data, height, r, pitch / 8, false);
  });
}

// 0.2 one-call image: the depth is the host's colour depth and the row stride
// is the byte count divided by the height.
int telvDrawImage(int id, int src_width, int src_height, int depth, int /*format*/,
                  OpvpRectangle dest, int count, const void *data) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open || ctx.image_open) return Fail(TELV_ERR_STATE);
    if (count == 0) return 0;
    if (src_width <= 0 || src_height <= 0 || count < 0 || data == nullptr) {
      return Fail(TELV_ERR_PARAM);
    }
    if (!pdtelv_Set_ROP(&ctx)) return -1;
    if (!telv::DepthSupported(depth)) return Fail(TELV_ERR_DEVICE);
    int64_t w = std::abs(int64_t{dest.p1.x} - dest.p0.x);
    int64_t h = std::abs(int64_t{dest.p1.y} - dest.p0.y);
    return DrawRows(ctx, src_width, src_height, depth, count / src_height, w, h, data);
  });
}

// 1.0 one-call image: the depth follows from the format and the colour space;
// the destination size is given in whole units. A source pitch of 0 repeats
// the first row for every row.
int telvDrawImage1(int id, int src_width, int src_height, int src_pitch, int format, int dest_width,
                   int dest_height, const void *data) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open || ctx.image_open) return Fail(TELV_ERR_STATE);
    if (src_width <= 0 || src_height <= 0 || src_pitch < 0 || data == nullptr) {
      return Fail(TELV_ERR_PARAM);
    }
    if (!pdtelv_Set_ROP(&ctx)) return -1;
    int depth = telv::DepthFor10(format, ctx.gs.color_space);
    if (depth == 0) return Fail(TELV_ERR_DEVICE);
    // A pitch of 0 is a stride of 0: the host hands over one row that is
    // drawn src_height times (Ghostscript does this for flattened image
    // strips). Reading further rows would read past the host's data.
    return DrawRows(ctx, src_width, src_height, depth, src_pitch, int64_t{dest_width} * 256,
                    int64_t{dest_height} * 256, data, /*repeat_row=*/true);
  });
}

}  // extern "C"
