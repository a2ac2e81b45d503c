/*
 * Page outputs on cairo surfaces: PNG files, a PDF document, and an
 * in-memory raster that is thrown away.
 */
#include "tools/telvview/output.h"

#include <cairo-pdf.h>

#include <cmath>
#include <cstdio>

namespace telvview {

namespace {

struct SurfaceFree {
  void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t *cr) const { cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using ContextPtr = std::unique_ptr<cairo_t, ContextFree>;

// New surfaces start black (RGB24) or transparent (recording), so both kinds of page need this.
// Save and restore keep the white source from leaking into later drawing.
void paint_white(cairo_t *cr) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_restore(cr);
}

// A page in memory at a resolution; written out by the subclass.
class RasterOutput : public PageOutput {
 public:
  explicit RasterOutput(int dpi) : dpi_(dpi) {}

  // The size in pixels is inches times dpi, rounded: 8.5 x 11 inches at 600 dpi make 5100 x 6600.
  // The limits are tested on doubles, before the casts to int and the allocation. Both limits
  // count: 32767 x 32767 keeps to the side limit but has over a billion pixels and is refused.
  PageCanvas begin_page(int number, double width_in, double height_in, int job_dpi,
                        std::string *why) override {
    const int dpi = dpi_ > 0 ? dpi_ : job_dpi;
    const double w = std::round(width_in * dpi), h = std::round(height_in * dpi);
    if (dpi <= 0 || w < 1 || h < 1 || w > kMaxPageSide || h > kMaxPageSide ||
        w * h > kMaxPagePixels) {
      char buf[160];
      snprintf(buf, sizeof buf, "page of %.0f x %.0f pixels at %d dpi is too large to render", w, h,
               dpi);
      *why = buf;
      return {};
    }
    surface_.reset(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)));
    cr_.reset(cairo_create(surface_.get()));
    // cairo_create() does not return null on failure but a context in an error state, which also
    // carries an error of the surface, so one check covers both calls.
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
      *why =
          std::string("cannot make the page: ") + cairo_status_to_string(cairo_status(cr_.get()));
      return {};
    }
    cairo_set_antialias(cr_.get(), CAIRO_ANTIALIAS_NONE);
    paint_white(cr_.get());
    number_ = number;
    return {cr_.get(), static_cast<double>(dpi), true};
  }

  // Releases the context before writing, so the canvas handed out by begin_page() must not be used
  // after this. The surface goes too, even when write() fails.
  bool end_page(std::string *why) override {
    cr_.reset();
    cairo_surface_flush(surface_.get());
    const bool ok = write(number_, surface_.get(), why);
    surface_.reset();
    return ok;
  }

  void discard_page() override {
    cr_.reset();
    surface_.reset();
  }

  // Pages are handed to write() one by one in end_page(), so nothing is left to do.
  bool finish(std::string *) override { return true; }

 protected:
  virtual bool write(int number, cairo_surface_t *surface, std::string *why) = 0;

 private:
  int dpi_;
  int number_ = 0;
  SurfacePtr surface_;
  ContextPtr cr_;
};

class PngOutput : public RasterOutput {
 public:
  PngOutput(const std::string &pattern, int dpi) : RasterOutput(dpi), pattern_(pattern) {}

 protected:
  bool write(int number, cairo_surface_t *surface, std::string *why) override {
    std::string name;
    // The result can be ignored: make_png_output() has tried the pattern with page 1, and whether
    // a pattern is valid does not depend on the number.
    page_file_name(pattern_, number, &name);
    const cairo_status_t st = cairo_surface_write_to_png(surface, name.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
      *why = "cannot write " + name + ": " + cairo_status_to_string(st);
      write_failed_ = true;
      return false;
    }
    return true;
  }

 private:
  std::string pattern_;
};

class NullOutput : public RasterOutput {
 public:
  using RasterOutput::RasterOutput;

 protected:
  bool write(int, cairo_surface_t *, std::string *) override { return true; }
};

class PdfOutput : public PageOutput {
 public:
  explicit PdfOutput(const std::string &path) : path_(path) {}

  // A page is recorded first and goes into the document only when it is
  // ejected, so that a page that never is can be dropped.
  PageCanvas begin_page(int, double width_in, double height_in, int, std::string *why) override {
    // PDF units are points, 72 to the inch: 8.5 x 11 inches become 612 x 792. The job's resolution
    // plays no part.
    width_ = width_in * 72;
    height_ = height_in * 72;
    cairo_rectangle_t extents = {0, 0, width_, height_};
    page_.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    cr_.reset(cairo_create(page_.get()));
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
      *why =
          std::string("cannot make the page: ") + cairo_status_to_string(cairo_status(cr_.get()));
      return {};
    }
    paint_white(cr_.get());
    return {cr_.get(), 72.0, false};
  }

  bool end_page(std::string *why) override {
    cr_.reset();
    // The document is created with the first ejected page, which gives it the initial size. For
    // later pages the size has to be set before anything is drawn on them.
    if (!surface_)
      surface_.reset(cairo_pdf_surface_create(path_.c_str(), width_, height_));
    else
      cairo_pdf_surface_set_size(surface_.get(), width_, height_);
    ContextPtr cr(cairo_create(surface_.get()));
    cairo_set_source_surface(cr.get(), page_.get(), 0, 0);
    cairo_paint(cr.get());
    cairo_show_page(cr.get());
    page_.reset();
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      *why = "cannot write " + path_ + ": " + cairo_status_to_string(cairo_status(cr.get()));
      write_failed_ = true;
      return false;
    }
    return true;
  }

  void discard_page() override {
    cr_.reset();
    page_.reset();
  }

  bool finish(std::string *why) override {
    // surface_ is created in end_page(), so without it no page was ejected and there is no
    // document to close.
    if (!surface_) {
      *why = "no page to write to " + path_;
      return false;
    }
    // cairo writes the rest of the document here, so the status must be read afterwards, and
    // before the surface is released.
    cairo_surface_finish(surface_.get());
    const cairo_status_t st = cairo_surface_status(surface_.get());
    surface_.reset();
    if (st != CAIRO_STATUS_SUCCESS) {
      *why = "cannot write " + path_ + ": " + cairo_status_to_string(st);
      return false;
    }
    return true;
  }

 private:
  std::string path_;
  double width_ = 0, height_ = 0;
  SurfacePtr surface_, page_;
  ContextPtr cr_;
};

}  // namespace

// Copies the pattern and expands its conversion by hand: "page-%03d.png" with 7 gives
// page-007.png, "%3d" pads with blanks, and 1234 is not cut to a width of 3. *name is changed only
// on success.
bool page_file_name(const std::string &pattern, int number, std::string *name) {
  std::string out;
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // %d with an optional zero flag and a width of at most two digits.
    size_t j = i + 1;
    const bool zero = j < pattern.size() && pattern[j] == '0';
    if (zero) ++j;
    int width = 0;
    for (int digits = 0; j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9'; ++j) {
      // The zero flag has been consumed before, so "%012d" has the width 12, while "%123d" is
      // refused.
      if (++digits > 2) return false;
      width = width * 10 + (pattern[j] - '0');
    }
    if (j >= pattern.size() || pattern[j] != 'd' || ++conversions > 1) return false;
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width)
      digits.insert(0, static_cast<size_t>(width) - digits.size(), zero ? '0' : ' ');
    out += digits;
    i = j;
  }
  // Without a number every page would get the same file name and overwrite the one before.
  if (conversions != 1) return false;
  *name = out;
  return true;
}

std::unique_ptr<PageOutput> make_png_output(const std::string &pattern, int dpi, std::string *why) {
  std::string name;
  if (!page_file_name(pattern, 1, &name)) {
    *why = "output name \"" + pattern +
           "\" needs exactly one %d for the page number (page-%03d.png) or the ending .pdf";
    return nullptr;
  }
  return std::make_unique<PngOutput>(pattern, dpi);
}

// Opens nothing yet: the path is first used when a page is ejected, so a path that cannot be
// written shows up in end_page() or finish(), not here.
std::unique_ptr<PageOutput> make_pdf_output(const std::string &path) {
  return std::make_unique<PdfOutput>(path);
}

std::unique_ptr<PageOutput> make_null_output(int dpi) {
  return std::make_unique<NullOutput>(dpi);
}

}  // namespace telvview
