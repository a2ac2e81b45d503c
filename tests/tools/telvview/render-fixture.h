/*
 * Helpers of the telvview tests: TELV drawing commands built from the
 * command layouts (never by the driver's encoder) and a page output that
 * keeps the rendered pixels in memory.
 */
#ifndef TELV_TESTS_TOOLS_TELVVIEW_RENDER_FIXTURE_H
#define TELV_TESTS_TOOLS_TELVVIEW_RENDER_FIXTURE_H

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/telv-fixture.h"
#include "tools/telvview/renderer.h"

namespace renderfixture {

using fixture::cmd;

// A set-up at 72 dpi whose origin is the corner of the sheet (A4 keeps a
// 5 mm margin, 14 dots at 72 dpi), so device dots are page points.
inline fixture::Form form72() {
  fixture::Form f;
  f.resolution = 72;
  f.margin = 14;
  return f;
}

// A job of one page per body, all under one set-up.
inline std::string job(const std::vector<std::string> &pages,
                       const fixture::Form &form = form72()) {
  std::string s = fixture::kInit + fixture::setup(form);
  for (const std::string &p : pages) s += p + "\f";
  return s + fixture::kJobEnd;
}

// Path n: a rectangle from (x0, y0) to (x1, y1).
inline std::string rect(int n, int x0, int y0, int x1, int y1) {
  return cmd("P(", {n, 0}) + cmd("p10", {x0, y0}) + cmd("p402", {x1, y0, x1, y1, x0, y1}) +
         cmd("p0") + cmd("P)");
}

// Fill of path n in a colour (three values 0..1000, or one ink value).
inline std::string fill(int n, std::initializer_list<int64_t> color, int mode = 1) {
  return cmd("}I", {mode}) + cmd("I1") + cmd("J", color) + cmd("PF", {n, 0});
}

struct Line {
  int width = 1, cap = 0, join = 2;
  std::vector<int64_t> dashes;  // offset, then lengths; empty for solid
};

inline std::string stroke(int n, std::initializer_list<int64_t> color, const Line &l = Line()) {
  std::string s = cmd("F1", {l.width});
  if (l.dashes.empty()) {
    s += cmd("E1", {0});
  } else {
    s += "}d,1";
    for (int64_t v : l.dashes) s += fixture::param(v);
    s += fixture::kRs + cmd("E1", {-12});
  }
  return s + cmd("}E", {l.cap}) + cmd("}F", {l.join}) + cmd("}G0") + cmd("G", color) +
         cmd("PS", {n, 0});
}

// Image header: corners, rows, columns and the kind characters.
inline std::string image_header(std::initializer_list<int64_t> corners, int rows, int columns,
                                int depth, bool streamed) {
  std::string s = "}U";
  for (int64_t c : corners) s += fixture::param(c);
  s += fixture::param(rows) + fixture::param(columns);
  if (depth == 1)
    s += streamed ? "1000" : "1001";
  else
    s += std::string(depth == 24 || streamed ? "8:1" : "800") + (streamed ? "0" : "1");
  return s + fixture::kRs;
}

inline std::string block(const std::string &data) {
  return cmd("}Q110", {static_cast<int64_t>(data.size())}) + data;
}

// One PackBits band (literal runs only) of the given rows.
inline std::string band(const std::string &rows, bool last) {
  std::string packed;
  for (size_t i = 0; i < rows.size(); i += 128) {
    const std::string part = rows.substr(i, 128);
    packed += static_cast<char>(part.size() - 1) + part;
  }
  return std::string(last ? "}Q11;" : "}Q10;") +
         fixture::param(static_cast<int64_t>(packed.size())) + fixture::kRs + packed;
}

// A rendered page: its number and 0xRRGGBB pixels.
struct Page {
  int number = 0, width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Raster pages kept in memory at a fixed resolution.
class MemoryOutput : public telvview::PageOutput {
 public:
  explicit MemoryOutput(int dpi = 72) : dpi_(dpi) {}
  ~MemoryOutput() override { discard_page(); }

  telvview::PageCanvas begin_page(int number, double width_in, double height_in, int,
                                  std::string *) override {
    number_ = number;
    surface_ =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width_in * dpi_ + 0.5),
                                   static_cast<int>(height_in * dpi_ + 0.5));
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    return {cr_, static_cast<double>(dpi_), true};
  }

  bool end_page(std::string *) override {
    cairo_surface_flush(surface_);
    Page p;
    p.number = number_;
    p.width = cairo_image_surface_get_width(surface_);
    p.height = cairo_image_surface_get_height(surface_);
    const unsigned char *data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        p.pixels.push_back(
            reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride)[x] &
            0xFFFFFF);
    pages.push_back(std::move(p));
    discard_page();
    return true;
  }

  void discard_page() override {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
  }

  bool finish(std::string *) override { return true; }

  std::vector<Page> pages;

 private:
  int dpi_;
  int number_ = 0;
  cairo_surface_t *surface_ = nullptr;
  cairo_t *cr_ = nullptr;
};

inline telvview::RenderResult render(const std::string &telv, MemoryOutput &out,
                                     const telvview::RenderOptions &options = {}) {
  return telvview::render_telv(reinterpret_cast<const uint8_t *>(telv.data()), telv.size(), out,
                               options);
}

}  // namespace renderfixture

#endif
