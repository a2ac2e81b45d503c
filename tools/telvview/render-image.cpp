/*
 * Images, 1-bit glyph masks and brush patterns. An image header places the
 * source rows on the page through three device corners: the first corner
 * is where the first row starts, the third where the last row starts, and
 * the second is the third corner moved along a row.
 */
#include <cmath>

#include "tools/telvview/renderer-private.h"

namespace telvview {

using telvdump::CommandEvent;

namespace {

// A pattern is 32 rows of a 32-pixel tile.
constexpr int kPatternSide = 32;

struct SurfaceFree {
  void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;

uint32_t argb(double r, double g, double b) {
  auto c = [](double v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

uint32_t argb8(uint8_t r, uint8_t g, uint8_t b, bool gray) {
  if (gray) {
    // The printer prints a gray page in gray whatever the image carries.
    const auto y = static_cast<uint32_t>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
    return 0xFF000000u | y << 16 | y << 8 | y;
  }
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// Converts `rows` rows of device data into a cairo surface. Set bits of
// 1-bit data take `ink`; clear bits are white, or transparent when
// `transparent`.
SurfacePtr make_surface(const uint8_t *data, int depth, int columns, int rows, size_t row_bytes,
                        Rgb ink, bool transparent, bool gray) {
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns, rows));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s.get());
  unsigned char *pixels = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  const uint32_t set = argb(ink.r, ink.g, ink.b);
  const uint32_t clear = transparent ? 0u : 0xFFFFFFFFu;
  for (int y = 0; y < rows; ++y) {
    auto *out = reinterpret_cast<uint32_t *>(pixels + static_cast<size_t>(y) * stride);
    const uint8_t *in = data + static_cast<size_t>(y) * row_bytes;
    switch (depth) {
      case 1:
        for (int x = 0; x < columns; ++x) out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? set : clear;
        break;
      case 8:
        for (int x = 0; x < columns; ++x) out[x] = argb8(in[x], in[x], in[x], false);
        break;
      default:
        for (int x = 0; x < columns; ++x)
          out[x] = argb8(in[3 * x], in[3 * x + 1], in[3 * x + 2], gray);
        break;
    }
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

}  // namespace

bool Renderer::on_image_header(const CommandEvent &event, std::string *why) {
  const telvdump::ImageInfo &info = event.summary->images.back();
  if (info.columns > kMaxImageSide || info.rows > kMaxImageSide ||
      double(info.columns) * info.rows > kMaxImagePixels) {
    *why = "image of " + std::to_string(info.columns) + " x " + std::to_string(info.rows) +
           " pixels is larger than the renderer accepts";
    return false;
  }
  image_ = PendingImage{info, image_color_, transparent_, {}};
  return true;
}

// Block data completes the image; bands add rows until the last one.
bool Renderer::on_image_data(const CommandEvent &event, std::string *why) {
  if (!image_) {
    *why = std::string(event.token) + " without an image header";
    return false;
  }
  std::vector<uint8_t> &rows = image_->rows;
  const size_t room = image_->info.expected_bytes() - rows.size();
  if (event.data_size > room) {
    *why = std::string(event.token) + " carries more rows than the image header announces";
    return false;
  }
  rows.insert(rows.end(), event.data, event.data + event.data_size);
  if (event.token == "image_band") return true;
  return flush_image(why);
}

// Draws the pending image with the rows it has received.
bool Renderer::flush_image(std::string *why) {
  PendingImage image = std::move(*image_);
  image_.reset();
  if (image.rows.empty()) return true;
  if (!ensure_page(image.info.offset, why)) return false;
  page_marked_ = true;
  if (cr_) draw_image(image);
  return true;
}

void Renderer::draw_image(const PendingImage &image) {
  const telvdump::ImageInfo &info = image.info;
  const size_t row_bytes = info.row_bytes();
  const int rows = static_cast<int>(image.rows.size() / row_bytes);
  const int *c = info.corners;
  // Source pixel (u, v) lands at corner0 + u * row direction / columns +
  // v * column direction / rows.
  cairo_matrix_t m;
  cairo_matrix_init(&m, double(c[2] - c[4]) / info.columns, double(c[3] - c[5]) / info.columns,
                    double(c[4] - c[0]) / info.rows, double(c[5] - c[1]) / info.rows, c[0], c[1]);
  if (m.xx * m.yy - m.xy * m.yx == 0) return;  // an image of no area shows nothing
  SurfacePtr s = make_surface(image.rows.data(), info.depth, info.columns, rows, row_bytes,
                              image.color, image.transparent, gray_page_);
  if (!s) return;
  // At the job's resolution (or above) every printer dot covers whole
  // output pixels and an image is drawn as the printer samples it. When the
  // page is drawn smaller than the job and an image's own pixels come out
  // smaller than an output pixel, sampling at pixel centres would lose most
  // of them: rows of an image one dot high (gs sends clipped glyphs row by
  // row) would vanish and stripe the page. Such images are drawn with
  // coverage and an averaging filter instead.
  double dx = 1, dy = 0;
  cairo_user_to_device_distance(cr_, &dx, &dy);
  const bool page_reduced = std::hypot(dx, dy) < 0.999;
  cairo_save(cr_);
  cairo_transform(cr_, &m);
  double ux = 1, uy = 0, vx = 0, vy = 1;
  cairo_user_to_device_distance(cr_, &ux, &uy);
  cairo_user_to_device_distance(cr_, &vx, &vy);
  const bool reduced = page_reduced && (std::hypot(ux, uy) < 0.999 || std::hypot(vx, vy) < 0.999);
  cairo_set_source_surface(cr_, s.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_),
                           reduced ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  if (reduced) cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, 0, 0, info.columns, rows);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

// Registers a brush pattern: 32 rows of 1, 8 or 24 bits per pixel.
bool Renderer::on_pattern(const CommandEvent &event, std::string *why) {
  const size_t row = event.data_size / kPatternSide;
  if (event.data_size % kPatternSide != 0 ||
      (row != kPatternSide / 8 && row != kPatternSide && row != 3 * kPatternSide)) {
    *why = "pattern of " + std::to_string(event.data_size) + " bytes is not a 32 x 32 tile";
    return false;
  }
  std::vector<uint8_t> bytes(event.data, event.data + event.data_size);
  if ((*event.params)[0] == -10)
    stroke_pattern_ = std::move(bytes);
  else
    fill_pattern_ = std::move(bytes);
  return true;
}

// Sets the source for a stroke or a fill: the brush colour, or the brush
// pattern tiled over the page with its set bits in the brush colour.
void Renderer::set_brush(bool stroke) {
  const Rgb color = stroke ? stroke_color_ : fill_color_;
  const std::vector<uint8_t> &pattern = stroke ? stroke_pattern_ : fill_pattern_;
  if (!(stroke ? stroke_pattern_on_ : fill_pattern_on_) || pattern.empty()) {
    cairo_set_source_rgb(cr_, color.r, color.g, color.b);
    return;
  }
  const size_t row = pattern.size() / kPatternSide;
  const int depth = static_cast<int>(row * 8 / kPatternSide);
  SurfacePtr s = make_surface(pattern.data(), depth, kPatternSide, kPatternSide, row, color,
                              transparent_, gray_page_);
  if (!s) {
    cairo_set_source_rgb(cr_, color.r, color.g, color.b);
    return;
  }
  cairo_pattern_t *p = cairo_pattern_create_for_surface(s.get());
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr_, p);
  cairo_pattern_destroy(p);
}

}  // namespace telvview
