/*
 * Where rendered pages go: one PNG file per page, or one PDF document with
 * a page per page.
 */
#ifndef TELV_TOOLS_TELVVIEW_OUTPUT_H
#define TELV_TOOLS_TELVVIEW_OUTPUT_H

#include <cairo.h>

#include <memory>
#include <string>

namespace telvview {

// A page being drawn: the cairo context in output units, and how many of
// those units make an inch.
struct PageCanvas {
  cairo_t *cr = nullptr;
  double units_per_inch = 0;
  bool raster = false;  // pixels without anti-aliasing (PNG), not vectors
};

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // Starts page `number` (1-based) of the given size. `job_dpi` is the
  // resolution of the page's set-up, the default resolution of raster
  // output. Returns a canvas with a white page, or one whose cr is nullptr
  // with the reason in `why`.
  virtual PageCanvas begin_page(int number, double width_in, double height_in, int job_dpi,
                                std::string *why) = 0;
  // Finishes the page begun last: writes it out. False with a reason.
  virtual bool end_page(std::string *why) = 0;
  // Throws away the page begun last (a page that was never ejected).
  virtual void discard_page() = 0;
  // Finishes the output after the last page. False with a reason.
  virtual bool finish(std::string *why) = 0;
  // True once a page or the document could not be written.
  bool write_failed() const { return write_failed_; }

 protected:
  bool write_failed_ = false;
};

// Pixels of the largest page side and the largest page a raster output
// allocates; larger pages are refused.
constexpr int kMaxPageSide = 32767;
constexpr double kMaxPagePixels = 400.0 * 1000 * 1000;

// PNG files named by `pattern` (one %d conversion, "page-%03d.png"), drawn
// at `dpi` dots per inch (0: the resolution of each page's set-up).
// Without anti-aliasing, so that pixels compare with other renderings.
// Returns nullptr with a reason when the pattern is not usable.
std::unique_ptr<PageOutput> make_png_output(const std::string &pattern, int dpi, std::string *why);

// One PDF file; pages keep vectors as vectors.
std::unique_ptr<PageOutput> make_pdf_output(const std::string &path);

// A raster output that keeps pages in memory and drops them (fuzzing and
// benchmarks of the drawing alone).
std::unique_ptr<PageOutput> make_null_output(int dpi);

// The file name of page `number` under a pattern with one %d conversion
// ("%d", "%03d"; "%%" is a percent sign). False when the pattern has no
// such conversion, more than one or another conversion.
bool page_file_name(const std::string &pattern, int number, std::string *name);

}  // namespace telvview

#endif
