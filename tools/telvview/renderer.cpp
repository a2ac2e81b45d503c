/*
 * The renderer's command loop: device set-ups and pages, path registers,
 * line and fill attributes, painting and clipping. Coordinates stay in
 * device dots; each page's cairo context maps dots to output units.
 */
#include "tools/telvview/renderer.h"

#include <algorithm>
#include <cmath>

#include "tools/telvview/paper.h"
#include "tools/telvview/renderer-private.h"

namespace telvview {

using telvdump::CommandEvent;

namespace {

// TELV colour values run from 0 to 1000; a single (gray) value counts ink,
// so 1000 is black.
constexpr double kColorMax = 1000.0;
// The miter limit travels as 32766 divided by the limit.
constexpr double kMiterScale = 32766.0;
// Most dashes one stroke may cut a path into; beyond that (dashes far
// shorter than the path, as only broken jobs send) the stroke is drawn solid.
constexpr double kMaxDashes = 1e6;

// Length of a path in dots, curves measured along their control polygon
// (never shorter than the curve).
double path_length(const Path &path) {
  double length = 0, x = 0, y = 0, start_x = 0, start_y = 0;
  auto to = [&](double nx, double ny) {
    length += std::hypot(nx - x, ny - y);
    x = nx;
    y = ny;
  };
  for (const Segment &s : path) {
    switch (s.kind) {
      case Segment::kMove:
        x = start_x = s.p[0];
        y = start_y = s.p[1];
        break;
      case Segment::kLine:
        to(s.p[0], s.p[1]);
        break;
      case Segment::kCurve:
        to(s.p[0], s.p[1]);
        to(s.p[2], s.p[3]);
        to(s.p[4], s.p[5]);
        break;
      case Segment::kClose:
        to(start_x, start_y);
        break;
    }
  }
  return length;
}

// A raster fill covers the pixels whose centres lie inside the shape or
// within this many pixels of its edge, as Ghostscript's default fill
// adjustment does; shapes that only touch then leave no white seam.
constexpr double kFillGrowPixels = 0.3;

// Line joins as the device numbers them.
cairo_line_join_t line_join(int value) {
  switch (value) {
    case 1:
      return CAIRO_LINE_JOIN_ROUND;
    case 3:
      return CAIRO_LINE_JOIN_BEVEL;
    default:
      return CAIRO_LINE_JOIN_MITER;
  }
}

cairo_line_cap_t line_cap(int value) {
  switch (value) {
    case 1:
      return CAIRO_LINE_CAP_ROUND;
    case 2:
      return CAIRO_LINE_CAP_SQUARE;
    default:
      return CAIRO_LINE_CAP_BUTT;
  }
}

struct TokenRule {
  std::string_view token;
  Renderer::Handler handler;
};

using R = Renderer;

// Every command the decoder reports, and what drawing does with it.
const TokenRule kTokens[] = {
    {"init", &R::on_ignore},
    {"setup", &R::on_setup},
    {"color_mode", &R::on_ignore},
    {"toner_save", &R::on_ignore},
    {"media_type", &R::on_ignore},
    {"page_format", &R::on_ignore},
    {"duplex", &R::on_ignore},
    {"bind_edge", &R::on_ignore},
    {"setup_close", &R::on_ignore},
    {"esc_lt", &R::on_ignore},
    {"orientation", &R::on_ignore},
    {"hash", &R::on_ignore},
    {"unit", &R::on_ignore},
    {"color_space", &R::on_ignore},
    {"dollar", &R::on_ignore},
    {"origin", &R::on_origin},
    {"percent", &R::on_ignore},
    {"brace_p", &R::on_ignore},
    {"job_end", &R::on_ignore},
    {"form_feed", &R::on_form_feed},
    {"path_begin", &R::on_path_begin},
    {"path_end", &R::on_path_end},
    {"move_to", &R::on_segment},
    {"line_to", &R::on_segment},
    {"bezier_to", &R::on_segment},
    {"close_subpath", &R::on_segment},
    {"stroke", &R::on_paint},
    {"fill", &R::on_paint},
    {"fill_stroke", &R::on_paint},
    {"clip_path", &R::on_clip_path},
    {"clip_apply", &R::on_clip_apply},
    {"clip_reset", &R::on_clip_reset},
    {"image_color", &R::on_color},
    {"stroke_color", &R::on_color},
    {"fill_color", &R::on_color},
    {"image_header", &R::on_image_header},
    {"image_block", &R::on_image_data},
    {"image_band", &R::on_image_data},
    {"image_band_last", &R::on_image_data},
    {"pattern", &R::on_pattern},
    {"stroke_brush", &R::on_brush},
    {"fill_brush", &R::on_brush},
    {"transparency", &R::on_attribute},
    {"fill_mode", &R::on_attribute},
    {"line_width", &R::on_attribute},
    {"line_style", &R::on_attribute},
    {"line_dash", &R::on_attribute},
    {"line_cap", &R::on_attribute},
    {"line_join", &R::on_attribute},
    {"miter_limit", &R::on_attribute},
};

}  // namespace

cairo_fill_rule_t fill_rule(int mode) {
  return mode == 0 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

bool Renderer::command(const CommandEvent &event, std::string *why) {
  const bool image_data = event.token == "image_band" || event.token == "image_band_last" ||
                          event.token == "image_block";
  // A streamed image ends with its last band; when another command comes
  // first, the rows that did arrive are drawn.
  if (image_ && !image_data && !flush_image(why)) return false;
  for (const TokenRule &rule : kTokens)
    if (rule.token == event.token) return (this->*rule.handler)(event, why);
  *why = "no drawing rule for the command " + std::string(event.token);
  return false;
}

bool Renderer::on_ignore(const CommandEvent &, std::string *) {
  return true;
}

// A new set-up replaces the form; a page must have been ejected before it.
bool Renderer::on_setup(const CommandEvent &, std::string *) {
  if (page_begun_) drop_page("drawing without a page eject before a new device set-up");
  setup_.reset();
  return true;
}

// The origin command completes the set-up.
bool Renderer::on_origin(const CommandEvent &event, std::string *) {
  setup_ = event.summary->setups.back();
  gray_page_ = setup_->color_mode == 0;
  return true;
}

// Begins the page that drawing goes to, if it has not begun yet.
bool Renderer::ensure_page(size_t, std::string *why) {
  if (page_begun_) return true;
  if (!setup_) {
    *why = "drawing before a complete device set-up";
    return false;
  }
  const Paper *paper = find_paper(setup_->paper);
  if (!paper) {
    *why =
        "page format " + std::to_string(setup_->page_format) + " of the set-up names no paper size";
    return false;
  }
  const int orientation =
      setup_->orientation >= 0 ? setup_->orientation : setup_->format_orientation;
  double w = paper->width_mm / 25.4, h = paper->height_mm / 25.4;
  if (orientation == 1) std::swap(w, h);
  const int number = page_number_ + 1;
  page_begun_ = true;
  page_marked_ = false;
  cr_ = nullptr;
  if (number < options_.first_page || number > options_.last_page) return true;
  const PageCanvas canvas = output_.begin_page(number, w, h, setup_->resolution, why);
  if (!canvas.cr) return false;
  cr_ = canvas.cr;
  // Device dots of the unit resolution, counted from the origin that the
  // set-up moved to (0, 0) of the printable area plus the origin offset.
  const double unit = setup_->unit_resolution > 0 ? setup_->unit_resolution : setup_->resolution;
  const double margin = std::round(paper->margin_mm * unit / 25.4);
  const double scale = canvas.units_per_inch / unit;
  cairo_scale(cr_, scale, scale);
  fill_grow_ = canvas.raster ? kFillGrowPixels / scale : 0;
  cairo_translate(cr_, margin - setup_->margin_x, margin - setup_->margin_y);
  if (clip_) apply_clip();
  return true;
}

bool Renderer::end_page(std::string *why) {
  const bool drawn = cr_ != nullptr;
  cr_ = nullptr;
  page_begun_ = false;
  ++page_number_;
  return !drawn || output_.end_page(why);
}

void Renderer::drop_page(const char *reason) {
  if (page_marked_) warnings_.push_back(std::string(reason) + "; that drawing is not shown");
  if (cr_) output_.discard_page();
  cr_ = nullptr;
  page_begun_ = false;
}

// The form feed ejects the page, drawn or blank. The printer starts the
// next page without a clip.
bool Renderer::on_form_feed(const CommandEvent &event, std::string *why) {
  if (!ensure_page(event.offset, why)) return false;
  clip_.reset();
  pending_clip_.reset();
  return end_page(why);
}

bool Renderer::finish(std::string *why) {
  if (image_ && !flush_image(why)) return false;
  if (page_begun_) drop_page("drawing after the last page eject");
  return true;
}

void Renderer::abandon() {
  image_.reset();
  if (cr_) output_.discard_page();
  cr_ = nullptr;
  page_begun_ = false;
}

bool Renderer::on_path_begin(const CommandEvent &event, std::string *why) {
  if (defining_) {
    *why = "path_begin inside the definition of path " + std::to_string(*defining_);
    return false;
  }
  const int32_t n = (*event.params)[0];
  paths_[n].clear();
  defining_ = n;
  return true;
}

bool Renderer::on_path_end(const CommandEvent &, std::string *why) {
  if (!defining_) {
    *why = "path_end without a path definition";
    return false;
  }
  defining_.reset();
  return true;
}

bool Renderer::on_segment(const CommandEvent &event, std::string *why) {
  if (!defining_) {
    *why = std::string(event.token) + " outside a path definition";
    return false;
  }
  Path &path = paths_[*defining_];
  const std::vector<int32_t> &p = *event.params;
  if (event.token == "close_subpath") {
    path.push_back({Segment::kClose, {}});
  } else if (event.token == "bezier_to") {
    for (size_t i = 0; i + 5 < p.size(); i += 6)
      path.push_back({Segment::kCurve,
                      {double(p[i]), double(p[i + 1]), double(p[i + 2]), double(p[i + 3]),
                       double(p[i + 4]), double(p[i + 5])}});
  } else {
    const auto kind = event.token == "move_to" ? Segment::kMove : Segment::kLine;
    for (size_t i = 0; i + 1 < p.size(); i += 2)
      path.push_back({kind, {double(p[i]), double(p[i + 1])}});
  }
  return true;
}

void Renderer::append_path(const Path &path) {
  cairo_new_path(cr_);
  for (const Segment &s : path) {
    switch (s.kind) {
      case Segment::kMove:
        cairo_move_to(cr_, s.p[0], s.p[1]);
        break;
      case Segment::kLine:
        cairo_line_to(cr_, s.p[0], s.p[1]);
        break;
      case Segment::kCurve:
        cairo_curve_to(cr_, s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]);
        break;
      case Segment::kClose:
        cairo_close_path(cr_);
        break;
    }
  }
}

// Stroke, fill, or fill then stroke, of a path register.
bool Renderer::on_paint(const CommandEvent &event, std::string *why) {
  const int32_t n = (*event.params)[0];
  if (defining_) {
    *why = std::string(event.token) + " while path " + std::to_string(*defining_) +
           " is being defined";
    return false;
  }
  const auto it = paths_.find(n);
  if (it == paths_.end()) {
    *why = std::string(event.token) + " of path " + std::to_string(n) + ", which was never defined";
    return false;
  }
  if (!ensure_page(event.offset, why)) return false;
  page_marked_ = true;
  if (!cr_) return true;
  const bool fill = event.token != "stroke";
  const bool stroke = event.token != "fill";
  append_path(it->second);
  if (fill) {
    set_brush(false);
    cairo_set_fill_rule(cr_, fill_rule(fill_mode_));
    cairo_fill_preserve(cr_);
    if (fill_grow_ > 0) {
      cairo_set_line_width(cr_, 2 * fill_grow_);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      cairo_set_dash(cr_, nullptr, 0, 0);
      cairo_stroke_preserve(cr_);
    }
  }
  if (stroke) {
    set_brush(true);
    cairo_set_line_width(cr_, line_width_);
    cairo_set_line_cap(cr_, line_cap(line_cap_));
    cairo_set_line_join(cr_, line_join(line_join_));
    cairo_set_miter_limit(cr_, miter_limit_);
    bool dash = dashed_ && !dashes_.empty();
    if (dash && path_length(it->second) / dash_period_ > kMaxDashes) {
      warnings_.push_back("a dash pattern of " + std::to_string(dash_period_) +
                          " dots on a path of that length is drawn solid");
      dash = false;
    }
    if (dash)
      cairo_set_dash(cr_, dashes_.data(), static_cast<int>(dashes_.size()), dash_offset_);
    else
      cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_stroke(cr_);
  }
  cairo_new_path(cr_);
  return true;
}

bool Renderer::on_clip_path(const CommandEvent &event, std::string *why) {
  const int32_t n = (*event.params)[0];
  const auto it = paths_.find(n);
  if (it == paths_.end() || defining_) {
    *why = "clip to path " + std::to_string(n) +
           (defining_ ? " while a path is being defined" : ", which was never defined");
    return false;
  }
  pending_clip_ = it->second;
  pending_rule_ = fill_rule(fill_mode_);
  return true;
}

// The clip path replaces the clip in force (it is not intersected with it).
bool Renderer::on_clip_apply(const CommandEvent &, std::string *why) {
  if (!pending_clip_) {
    *why = "clip_apply without a clip path";
    return false;
  }
  clip_ = std::move(pending_clip_);
  pending_clip_.reset();
  clip_rule_ = pending_rule_;
  if (cr_) apply_clip();
  return true;
}

bool Renderer::on_clip_reset(const CommandEvent &, std::string *) {
  clip_.reset();
  if (cr_) cairo_reset_clip(cr_);
  return true;
}

void Renderer::apply_clip() {
  cairo_reset_clip(cr_);
  append_path(*clip_);
  cairo_set_fill_rule(cr_, clip_rule_);
  cairo_clip(cr_);
}

Rgb Renderer::color_of(const std::vector<int32_t> &p) const {
  if (p.size() == 1) {
    const double v = 1.0 - p[0] / kColorMax;
    return {v, v, v};
  }
  return {p[0] / kColorMax, p[1] / kColorMax, p[2] / kColorMax};
}

bool Renderer::on_color(const CommandEvent &event, std::string *) {
  const Rgb c = color_of(*event.params);
  if (event.token == "stroke_color")
    stroke_color_ = c;
  else if (event.token == "fill_color")
    fill_color_ = c;
  else
    image_color_ = c;
  return true;
}

bool Renderer::on_brush(const CommandEvent &event, std::string *) {
  const bool pattern = event.args == "pattern";
  if (event.token == "stroke_brush")
    stroke_pattern_on_ = pattern;
  else
    fill_pattern_on_ = pattern;
  return true;
}

bool Renderer::on_attribute(const CommandEvent &event, std::string *) {
  const std::vector<int32_t> &p = *event.params;
  const std::string_view t = event.token;
  if (t == "transparency") {
    transparent_ = p[0] == 1;
  } else if (t == "fill_mode") {
    fill_mode_ = p[0];
  } else if (t == "line_width") {
    // The thinnest line the device draws is one dot wide.
    line_width_ = p[0] > 0 ? p[0] : 1;
  } else if (t == "line_style") {
    dashed_ = p[0] != 0;
  } else if (t == "line_dash") {
    dash_offset_ = p[0];
    dashes_.clear();
    double total = 0;
    bool valid = true;
    for (size_t i = 1; i < p.size(); ++i) {
      valid = valid && p[i] >= 0;
      total += p[i];
      dashes_.push_back(p[i]);
    }
    // A pattern of no length (or a negative dash) draws a solid line.
    if (!valid || total <= 0) dashes_.clear();
    dash_period_ = total;
  } else if (t == "line_cap") {
    line_cap_ = p[0];
  } else if (t == "line_join") {
    line_join_ = p[0];
  } else if (t == "miter_limit") {
    miter_limit_ = p[0] > 0 ? std::max(1.0, kMiterScale / p[0]) : kMiterScale;
  }
  return true;
}

RenderResult render_telv(const uint8_t *data, size_t size, PageOutput &output,
                         const RenderOptions &options, int pages_before) {
  Renderer renderer(output, options, pages_before);
  RenderResult result;
  telvdump::TelvResult decoded = telvdump::decode_telv(
      data, size, nullptr,
      [&](const CommandEvent &event, std::string *why) { return renderer.command(event, why); });
  result.error = decoded.error;
  std::string why;
  if (!result.error && !renderer.finish(&why)) result.error = telvdump::DecodeError{size, why};
  if (result.error) renderer.abandon();
  result.pages = renderer.pages() - pages_before;
  result.warnings = std::move(renderer.warnings());
  return result;
}

}  // namespace telvview
