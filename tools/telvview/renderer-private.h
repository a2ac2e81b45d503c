/*
 * Internal: the renderer's state machine, shared by its source files
 * (renderer.cpp: pages, paths, attributes and painting; render-image.cpp:
 * images, glyphs and brush patterns).
 */
#ifndef TELV_TOOLS_TELVVIEW_RENDERER_PRIVATE_H
#define TELV_TOOLS_TELVVIEW_RENDERER_PRIVATE_H

#include <cairo.h>

#include <map>
#include <optional>
#include <string_view>

#include "tools/telvview/renderer.h"

namespace telvview {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// One path segment in device dots.
struct Segment {
  enum Kind { kMove, kLine, kCurve, kClose } kind;
  double p[6];
};
using Path = std::vector<Segment>;

// An image whose header has been read: where it goes and the rows received.
struct PendingImage {
  telvdump::ImageInfo info;
  Rgb color;         // colour of the set bits of 1-bit data
  bool transparent;  // clear bits of 1-bit data leave the page as it is
  std::vector<uint8_t> rows;
};

class Renderer {
 public:
  Renderer(PageOutput &output, const RenderOptions &options, int pages_before)
      : output_(output), options_(options), page_number_(pages_before) {}

  // Handles one decoded command; false with a reason stops rendering.
  bool command(const telvdump::CommandEvent &event, std::string *why);
  // After the last command: flushes what is pending. False with a reason.
  bool finish(std::string *why);
  // After an error: throws away the page in progress.
  void abandon();

  int pages() const { return page_number_; }
  std::vector<std::string> &warnings() { return warnings_; }

  using Handler = bool (Renderer::*)(const telvdump::CommandEvent &, std::string *);

  // Handlers of the command tokens (renderer.cpp).
  bool on_ignore(const telvdump::CommandEvent &, std::string *);
  bool on_setup(const telvdump::CommandEvent &, std::string *);
  bool on_origin(const telvdump::CommandEvent &, std::string *);
  bool on_form_feed(const telvdump::CommandEvent &, std::string *);
  bool on_path_begin(const telvdump::CommandEvent &, std::string *);
  bool on_path_end(const telvdump::CommandEvent &, std::string *);
  bool on_segment(const telvdump::CommandEvent &, std::string *);
  bool on_paint(const telvdump::CommandEvent &, std::string *);
  bool on_clip_path(const telvdump::CommandEvent &, std::string *);
  bool on_clip_apply(const telvdump::CommandEvent &, std::string *);
  bool on_clip_reset(const telvdump::CommandEvent &, std::string *);
  bool on_attribute(const telvdump::CommandEvent &, std::string *);
  bool on_color(const telvdump::CommandEvent &, std::string *);
  bool on_brush(const telvdump::CommandEvent &, std::string *);
  // Images and patterns (render-image.cpp).
  bool on_image_header(const telvdump::CommandEvent &, std::string *);
  bool on_image_data(const telvdump::CommandEvent &, std::string *);
  bool on_pattern(const telvdump::CommandEvent &, std::string *);

 private:
  bool ensure_page(size_t offset, std::string *why);
  bool end_page(std::string *why);
  void drop_page(const char *reason);
  void apply_clip();
  void append_path(const Path &path);
  void set_brush(bool stroke);
  bool flush_image(std::string *why);
  void draw_image(const PendingImage &image);
  Rgb color_of(const std::vector<int32_t> &params) const;

  PageOutput &output_;
  RenderOptions options_;
  int page_number_;  // pages ejected so far
  std::vector<std::string> warnings_;

  // The set-up in force.
  std::optional<telvdump::SetupInfo> setup_;
  bool gray_page_ = false;
  // The page being drawn: begun at its first command, ended by the form
  // feed. cr_ is nullptr for pages outside the chosen range.
  bool page_begun_ = false;
  bool page_marked_ = false;  // something was drawn on it
  cairo_t *cr_ = nullptr;
  // Device dots by which raster fills grow on each side, 0 for vectors.
  double fill_grow_ = 0;

  std::map<int32_t, Path> paths_;
  std::optional<int32_t> defining_;  // register of the path being defined

  Rgb stroke_color_, fill_color_, image_color_;
  bool stroke_pattern_on_ = false, fill_pattern_on_ = false;
  std::vector<uint8_t> stroke_pattern_, fill_pattern_;
  double line_width_ = 1;
  int line_cap_ = 0, line_join_ = 2;
  double miter_limit_ = 10;
  bool dashed_ = false;
  double dash_offset_ = 0;
  double dash_period_ = 0;  // sum of the dash lengths
  std::vector<double> dashes_;
  int fill_mode_ = 0;
  bool transparent_ = false;

  std::optional<Path> pending_clip_;  // set by "PC", applied by "*0"
  cairo_fill_rule_t pending_rule_ = CAIRO_FILL_RULE_WINDING;
  std::optional<Path> clip_;
  cairo_fill_rule_t clip_rule_ = CAIRO_FILL_RULE_WINDING;

  std::optional<PendingImage> image_;  // an image whose data is arriving
};

// Fill rule of a fill-mode value: 0 even-odd, 1 nonzero winding.
cairo_fill_rule_t fill_rule(int mode);

}  // namespace telvview

#endif
