/*
 * Compares two renderings of a page pixel by pixel, forgiving the one-pixel
 * edge differences that two rasterisers of the same vectors always show,
 * and draws a diff image for a person to look at.
 */
#ifndef TELV_TESTS_TOOLS_TELVVIEW_PAGE_COMPARE_H
#define TELV_TESTS_TOOLS_TELVVIEW_PAGE_COMPARE_H

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace pagecompare {

struct Page {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Loads a PNG; false when it cannot be read.
inline bool load_png(const std::string &path, Page *page) {
  cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  // Draw onto a white RGB page so that any PNG format reads the same way.
  page->width = cairo_image_surface_get_width(s);
  page->height = cairo_image_surface_get_height(s);
  cairo_surface_t *rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page->width, page->height);
  cairo_t *cr = cairo_create(rgb);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(rgb);
  const unsigned char *data = cairo_image_surface_get_data(rgb);
  const int stride = cairo_image_surface_get_stride(rgb);
  page->pixels.resize(static_cast<size_t>(page->width) * page->height);
  for (int y = 0; y < page->height; ++y)
    for (int x = 0; x < page->width; ++x)
      page->pixels[static_cast<size_t>(y) * page->width + x] =
          reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride)[x] & 0xFFFFFF;
  cairo_surface_destroy(rgb);
  cairo_surface_destroy(s);
  return true;
}

// Two colours match when no channel differs by more than `tolerance`.
inline bool same_color(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

// True when `color` appears in `page` within `radius` pixels of (x, y).
inline bool near(const Page &page, int x, int y, uint32_t color, int radius, int tolerance) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < page.width && py < page.height &&
          same_color(page.at(px, py), color, tolerance))
        return true;
    }
  return false;
}

constexpr int kTile = 32;  // side of the squares in which differences are counted

struct Result {
  bool sizes_match = false;
  size_t differing = 0;  // pixels without a match near them, either way
  size_t compared = 0;
  // Most differing pixels in one kTile x kTile square: a small fault (a
  // missing stroke, a shifted glyph) gathers there while edge noise spreads.
  size_t worst_tile = 0;
  double fraction() const { return compared ? double(differing) / compared : 1.0; }
};

constexpr int kRadius = 1;      // edge shift forgiven, in pixels
constexpr int kTolerance = 40;  // colour rounding forgiven, per channel

// Compares the common area of two pages; pages whose sizes differ by more
// than two pixels do not match at all. A pixel differs when its colour is
// not found within kRadius in the other page, looked at from both sides:
// a missing stroke, a wrong colour or a shifted image differs, an edge
// that one rasteriser puts one pixel further does not. `diff`, when given,
// receives the differing pixels in red over a faded copy of `a`.
inline Result compare(const Page &a, const Page &b, Page *diff = nullptr) {
  Result r;
  r.sizes_match = std::abs(a.width - b.width) <= 2 && std::abs(a.height - b.height) <= 2;
  if (!r.sizes_match) return r;
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  std::vector<size_t> tiles(static_cast<size_t>((w + kTile - 1) / kTile) *
                            ((h + kTile - 1) / kTile));
  const size_t tiles_across = static_cast<size_t>((w + kTile - 1) / kTile);
  if (diff) {
    diff->width = w;
    diff->height = h;
    diff->pixels.assign(static_cast<size_t>(w) * h, 0xFFFFFF);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t pa = a.at(x, y), pb = b.at(x, y);
      ++r.compared;
      bool differs = false;
      if (!same_color(pa, pb, kTolerance))
        differs =
            !near(b, x, y, pa, kRadius, kTolerance) || !near(a, x, y, pb, kRadius, kTolerance);
      if (differs) {
        ++r.differing;
        size_t &t =
            tiles[static_cast<size_t>(y / kTile) * tiles_across + static_cast<size_t>(x / kTile)];
        r.worst_tile = std::max(r.worst_tile, ++t);
      }
      if (diff) {
        // Faded copy: a quarter of the original colour over white.
        uint32_t faded = 0;
        for (int shift = 0; shift < 24; shift += 8)
          faded |= (0xC0 + (((pa >> shift) & 0xFF) >> 2)) << shift;
        diff->pixels[static_cast<size_t>(y) * w + x] = differs ? 0xFF0000 : faded;
      }
    }
  return r;
}

inline bool save_png(const Page &page, const std::string &path) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
  cairo_surface_flush(s);
  unsigned char *data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride)[x] = page.at(x, y);
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace pagecompare

#endif
