/*
 * The vector commands of a TELV stream: a table of command names with the
 * token printed for each, their parameter counts and ranges, and the
 * handlers that check and format their parameters.
 */
#include <cstring>

#include "tools/telvdump/telv-decoder.h"

namespace telvdump {

namespace {

// Parameter values with a fixed meaning.
constexpr int kDashedStyle = -12;  // "," after "E1"
constexpr int kStrokePattern = -10;
constexpr int kFillPattern = -11;
constexpr int kMaxDashes = 16;
constexpr int kColorMax = 1000;
constexpr uint8_t kRs = 0x1E;

// Smallest pattern: 32 rows of a 32-bit pitch.
constexpr size_t kMinPatternBytes = 128;

using D = TelvDecoder;

}  // namespace

// Command names are matched longest first, so "p10" and "p0" are distinct
// commands although the bytes after "p" read like parameters.
const VectorRule kVectorCommands[] = {
    // Device set-up.
    {" @", "orientation", 1, 1, &D::h_orientation, true, 0, 1},
    {"#", "hash", 0, 0, &D::h_plain, true, 1, 0},
    {"!0", "unit", 2, 2, &D::h_unit, true, 1, 0},
    {"!1", "color_space", 1, 1, &D::h_unit, true, 1, 0},
    {"$", "dollar", 0, 0, &D::h_plain, true, 1, 0},
    {"}\"", "origin", 2, 2, &D::h_origin, true, 1, 0},
    // Job end group (with ESC P 0J ESC \).
    {"%", "percent", 0, 0, &D::h_job_end_part, false, 1, 0},
    {"}p", "brace_p", 0, 0, &D::h_job_end_part, false, 1, 0},
    // Paths and clipping.
    {"P(", "path_begin", 2, 2, &D::h_register, false, 1, 0},
    {"P)", "path_end", 0, 0, &D::h_plain, false, 1, 0},
    {"p10", "move_to", 2, 2, &D::h_segment, false, 1, 0},
    {"p402", "line_to", 0, -1, &D::h_segment, false, 1, 0},
    {"p404", "bezier_to", 0, -1, &D::h_segment, false, 1, 0},
    {"p0", "close_subpath", 0, 0, &D::h_plain, false, 1, 0},
    {"PS", "stroke", 2, 2, &D::h_register, false, 1, 0},
    {"PF", "fill", 2, 2, &D::h_register, false, 1, 0},
    {"P&", "fill_stroke", 2, 2, &D::h_register, false, 1, 0},
    {"PC", "clip_path", 2, 2, &D::h_register, false, 1, 0},
    {"*0", "clip_apply", 0, 0, &D::h_plain, false, 1, 0},
    {"*1", "clip_reset", 0, 0, &D::h_plain, false, 1, 0},
    // Images.
    {"}T", "image_color", 1, 3, &D::h_color, false, 0, kColorMax},
    {"}U", "image_header", 12, 12, &D::h_image_header, false, 1, 0},
    {"}Q110", "image_block", 1, 1, &D::h_image_data, false, 0, INT32_MAX},
    {"}Q10;", "image_band", 1, 1, &D::h_image_data, false, 0, INT32_MAX},
    {"}Q11;", "image_band_last", 1, 1, &D::h_image_data, false, 0, INT32_MAX},
    // Attributes.
    {"}H", "transparency", 1, 1, &D::h_value, false, 0, 1},
    {"}I", "fill_mode", 1, 1, &D::h_value, false, 0, 1},
    {"F1", "line_width", 1, 1, &D::h_value, false, 1, 0},
    {"E1", "line_style", 1, 1, &D::h_line_style, false, 1, 0},
    {"}d,1", "line_dash", 1, kMaxDashes + 1, &D::h_dash, false, 1, 0},
    {"}E", "line_cap", 1, 1, &D::h_value, false, 0, 2},
    {"}F", "line_join", 1, 1, &D::h_value, false, 1, 3},
    {"}M", "miter_limit", 1, 1, &D::h_value, false, 1, 0},
    {"}O1", "pattern", 1, 1, &D::h_pattern, false, 1, 0},
    {"}G0", "stroke_brush", 0, 0, &D::h_brush, false, 1, 0},
    {"}G3*", "stroke_brush", 0, 0, &D::h_brush, false, 1, 0},
    {"G", "stroke_color", 1, 3, &D::h_color, false, 0, kColorMax},
    {"I1", "fill_brush", 0, 0, &D::h_brush, false, 1, 0},
    {"I+", "fill_brush", 0, 0, &D::h_brush, false, 1, 0},
    {"J", "fill_color", 1, 3, &D::h_color, false, 0, kColorMax},
    {nullptr, nullptr, 0, 0, nullptr, false, 0, 0},
};

namespace {

// Checks the parameter range of a table row; returns the index of the first
// parameter outside it, or -1.
int out_of_range(const VectorRule &rule, const VectorCommand &cmd) {
  if (rule.lo > rule.hi) return -1;
  for (size_t i = 0; i < cmd.params.size(); ++i)
    if (cmd.params[i] < rule.lo || cmd.params[i] > rule.hi) return static_cast<int>(i);
  return -1;
}

std::string join(const std::vector<int32_t> &values, size_t from, const char *sep) {
  std::string s;
  for (size_t i = from; i < values.size(); ++i) {
    if (i > from) s += sep;
    s += std::to_string(values[i]);
  }
  return s;
}

}  // namespace

bool TelvDecoder::h_plain(const VectorRule &, const VectorCommand &, std::string &) {
  return true;
}

// Generic single value, checked against the table's range.
bool TelvDecoder::h_value(const VectorRule &rule, const VectorCommand &cmd, std::string &out) {
  const int bad = out_of_range(rule, cmd);
  if (bad >= 0)
    return fail(cmd.param_offsets[bad], std::string(rule.token) + " value " +
                                            std::to_string(cmd.params[bad]) + " out of range");
  out = "value=" + std::to_string(cmd.params[0]);
  return true;
}

// Path register commands: register number, then a 0.
bool TelvDecoder::h_register(const VectorRule &rule, const VectorCommand &cmd, std::string &out) {
  if (cmd.params[1] != 0)
    return fail(cmd.param_offsets[1], std::string(rule.token) + " second parameter " +
                                          std::to_string(cmd.params[1]) + " instead of 0");
  out = "register=" + std::to_string(cmd.params[0]);
  return true;
}

// Path segments: x y pairs; Bézier segments come in threes.
bool TelvDecoder::h_segment(const VectorRule &rule, const VectorCommand &cmd, std::string &out) {
  const size_t n = cmd.params.size();
  if (n % 2 != 0)
    return fail(cmd.offset, std::string(rule.token) + " with an odd coordinate count");
  const size_t points = n / 2;
  if (strcmp(rule.name, "p404") == 0 && points % 3 != 0)
    return fail(cmd.offset,
                "bezier_to with " + std::to_string(points) + " points, not a multiple of 3");
  if (strcmp(rule.name, "p10") == 0) {
    out = "x=" + std::to_string(cmd.params[0]) + " y=" + std::to_string(cmd.params[1]);
    return true;
  }
  out = "points=" + std::to_string(points);
  for (size_t i = 0; i < points; ++i)
    out += " " + std::to_string(cmd.params[2 * i]) + "," + std::to_string(cmd.params[2 * i + 1]);
  return true;
}

// Colour commands: one gray value or red, green and blue, 0 to 1000.
bool TelvDecoder::h_color(const VectorRule &rule, const VectorCommand &cmd, std::string &out) {
  const int bad = out_of_range(rule, cmd);
  if (bad >= 0)
    return fail(cmd.param_offsets[bad], std::string(rule.token) + " value " +
                                            std::to_string(cmd.params[bad]) + " out of range");
  auto &s = result_.summary;
  if (cmd.params.size() == 1) {
    ++s.gray_colors;
    out = "gray=" + std::to_string(cmd.params[0]);
    return true;
  }
  if (cmd.params.size() != 3) return fail(cmd.offset, std::string(rule.token) + " with 2 values");
  ++s.rgb_colors;
  const bool gray = cmd.params[0] == cmd.params[1] && cmd.params[1] == cmd.params[2];
  if (!gray) ++s.nongray_colors;
  out = "rgb=" + join(cmd.params, 0, ",");
  return true;
}

// Image header: three corners, rows, columns and four kind values.
bool TelvDecoder::h_image_header(const VectorRule &, const VectorCommand &cmd, std::string &out) {
  struct Kind {
    int k[4];
    int depth;
    bool streamed;
  };
  static const Kind kinds[] = {
      {{1, 0, 0, 1}, 1, false}, {{8, 0, 0, 1}, 8, false},  {{8, 10, 1, 1}, 24, false},
      {{1, 0, 0, 0}, 1, true},  {{8, 10, 1, 0}, 24, true},
  };
  const auto &p = cmd.params;
  const Kind *kind = nullptr;
  for (const Kind &k : kinds)
    if (p[8] == k.k[0] && p[9] == k.k[1] && p[10] == k.k[2] && p[11] == k.k[3]) kind = &k;
  if (!kind) return fail(cmd.param_offsets[8], "image_header with unknown kind " + join(p, 8, ","));
  if (p[6] < 0 || p[7] < 0) return fail(cmd.param_offsets[6], "image_header with a negative size");
  ImageInfo image;
  image.offset = cmd.offset;
  image.depth = kind->depth;
  image.streamed = kind->streamed;
  image.rows = p[6];
  image.columns = p[7];
  for (int i = 0; i < 6; ++i) image.corners[i] = p[i];
  result_.summary.images.push_back(image);
  image_ = static_cast<int>(result_.summary.images.size()) - 1;
  out = "corners=";
  for (int i = 0; i < 6; i += 2)
    out += (i ? " " : "") + std::to_string(p[i]) + "," + std::to_string(p[i + 1]);
  out += " rows=" + std::to_string(p[6]) + " columns=" + std::to_string(p[7]) +
         " depth=" + std::to_string(kind->depth) + (kind->streamed ? " bands" : " block");
  return true;
}

// Image data: the bytes follow the RS of the command.
bool TelvDecoder::h_image_data(const VectorRule &rule, const VectorCommand &cmd, std::string &out) {
  const int bad = out_of_range(rule, cmd);
  if (bad >= 0) return fail(cmd.param_offsets[0], "negative image data length");
  if (image_ < 0) return fail(cmd.offset, std::string(rule.token) + " without an image header");
  ImageInfo &image = result_.summary.images[static_cast<size_t>(image_)];
  const bool block = strcmp(rule.name, "}Q110") == 0;
  if (block == image.streamed)
    return fail(cmd.offset, std::string(rule.token) + " after a header for " +
                                (image.streamed ? "bands" : "one block"));
  const auto n = static_cast<size_t>(cmd.params[0]);
  if (block) {
    if (!block_data(image, cmd.end, n)) return false;
    image_ = -1;
    out = "bytes=" + std::to_string(n);
    return true;
  }
  const bool last = strcmp(rule.name, "}Q11;") == 0;
  size_t expanded = 0;
  if (!band_data(image, cmd.end, n, last, &expanded)) return false;
  if (last) image_ = -1;
  out = "bytes=" + std::to_string(n) + " expanded=" + std::to_string(expanded);
  return true;
}

bool TelvDecoder::h_line_style(const VectorRule &, const VectorCommand &cmd, std::string &out) {
  if (cmd.params[0] == 0)
    out = "solid";
  else if (cmd.params[0] == kDashedStyle)
    out = "dashed";
  else
    return fail(cmd.param_offsets[0], "unknown line style " + std::to_string(cmd.params[0]));
  return true;
}

// Dash pattern: offset, then the dash lengths.
bool TelvDecoder::h_dash(const VectorRule &, const VectorCommand &cmd, std::string &out) {
  out = "offset=" + std::to_string(cmd.params[0]);
  if (cmd.params.size() > 1) out += " dashes=" + join(cmd.params, 1, ",");
  return true;
}

// Pattern registration. The pattern bytes carry no length of their own; the
// command that selects the pattern follows them ("}G3*" RS for the stroke
// pattern, "I+" RS for the fill pattern), so the data ends at the first
// such command at a length of 128 or more bytes, a multiple of 4.
bool TelvDecoder::h_pattern(const VectorRule &, const VectorCommand &cmd, std::string &out) {
  const int number = cmd.params[0];
  const char *next = number == kStrokePattern ? "}G3*" : number == kFillPattern ? "I+" : nullptr;
  if (!next) return fail(cmd.param_offsets[0], "pattern number " + std::to_string(number));
  const size_t len = strlen(next);
  for (size_t n = kMinPatternBytes; cmd.end + n + len < size_; n += 4) {
    const uint8_t *p = data_ + cmd.end + n;
    if (memcmp(p, next, len) == 0 && p[len] == kRs) {
      ++result_.summary.patterns;
      pos_ = cmd.end + n;
      event_data_ = data_ + cmd.end;
      event_size_ = n;
      out = "number=" + std::to_string(number) + " bytes=" + std::to_string(n);
      return true;
    }
  }
  return fail(cmd.end, "pattern data not followed by its selection command");
}

bool TelvDecoder::h_brush(const VectorRule &rule, const VectorCommand &, std::string &out) {
  const bool pattern = strcmp(rule.name, "}G3*") == 0 || strcmp(rule.name, "I+") == 0;
  out = pattern ? "pattern" : "solid";
  return true;
}

bool TelvDecoder::h_orientation(const VectorRule &rule, const VectorCommand &cmd,
                                std::string &out) {
  const int bad = out_of_range(rule, cmd);
  if (bad >= 0) return fail(cmd.param_offsets[0], "orientation " + std::to_string(cmd.params[0]));
  result_.summary.setups.back().orientation = cmd.params[0];
  out = cmd.params[0] ? "landscape" : "portrait";
  return true;
}

// "!0": resolution of the coordinate unit and 1; "!1": 1 colour, 3 gray.
bool TelvDecoder::h_unit(const VectorRule &rule, const VectorCommand &cmd, std::string &out) {
  SetupInfo &setup = result_.summary.setups.back();
  if (strcmp(rule.name, "!0") == 0) {
    if (cmd.params[0] <= 0 || cmd.params[1] != 1)
      return fail(cmd.offset, "unit " + join(cmd.params, 0, ","));
    setup.unit_resolution = cmd.params[0];
    out = "resolution=" + std::to_string(cmd.params[0]);
    return true;
  }
  if (cmd.params[0] != 1 && cmd.params[0] != 3)
    return fail(cmd.param_offsets[0], "colour space " + std::to_string(cmd.params[0]));
  setup.color_space = cmd.params[0];
  out = cmd.params[0] == 1 ? "value=color" : "value=gray";
  return true;
}

// The origin closes the set-up: the negative unprintable margins.
bool TelvDecoder::h_origin(const VectorRule &, const VectorCommand &cmd, std::string &out) {
  SetupInfo &setup = result_.summary.setups.back();
  setup.margin_x = -cmd.params[0];
  setup.margin_y = -cmd.params[1];
  setup.complete = true;
  in_setup_ = false;
  out = "x=" + std::to_string(cmd.params[0]) + " y=" + std::to_string(cmd.params[1]);
  return true;
}

bool TelvDecoder::h_job_end_part(const VectorRule &rule, const VectorCommand &cmd, std::string &) {
  if (in_setup_) return fail(cmd.offset, "job end inside a device set-up");
  if (strcmp(rule.name, "%") == 0)
    job_end_step_ = 1;
  else
    job_end_step_ = job_end_step_ == 1 ? 2 : 0;
  return true;
}

}  // namespace telvdump
