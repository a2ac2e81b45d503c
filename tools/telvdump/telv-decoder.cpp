/*
 * TELV stream decoder: the command loop, the control sequences of the
 * device set-up and job end, and the image data that follows image
 * commands. Vector commands are dispatched through kVectorCommands.
 */
#include "tools/telvdump/telv-decoder.h"

#include <cstdio>
#include <cstring>

namespace telvdump {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kRs = 0x1E;
constexpr uint8_t kFf = 0x0C;

// A byte for a message: printable characters as they are, others in hex.
std::string show_byte(uint8_t b) {
  char buf[16];
  if (b > 0x20 && b < 0x7F)
    snprintf(buf, sizeof buf, "'%c' (0x%02x)", b, b);
  else
    snprintf(buf, sizeof buf, "0x%02x", b);
  return buf;
}

// The control sequences of the set-up, by intermediate and final bytes.
struct CsiRule {
  const char *tail;  // intermediate bytes and final byte
  const char *token;
  int min_params, max_params;
};

const CsiRule kCsiCommands[] = {
    {"\"p", "color_mode", 1, 1}, {"'v", "toner_save", 3, 3}, {"'t", "media_type", 1, 1},
    {"p", "page_format", 1, 1},  {"#x", "duplex", 1, 2},     {"#w", "bind_edge", 2, 2},
    {"&}", "setup_close", 1, 1}, {nullptr, nullptr, 0, 0},
};

// Page format numbers of the set-up, indexed by page size code (portrait,
// landscape), and the paper names of those codes.
const int kPageFormats[][2] = {
    {80, 81}, {12, 13}, {14, 15}, {16, 17}, {18, 19}, {24, 25}, {26, 27}, {28, 29}, {30, 31},
    {32, 33}, {34, 35}, {40, 41}, {50, 51}, {54, 55}, {22, 23}, {20, 21}, {58, 59}, {42, 43},
    {44, 45}, {46, 47}, {52, 53}, {60, 61}, {48, 49}, {62, 63}, {64, 65},
};

const char *const kPaperNames[] = {
    "code0",       "A3",
    "A4",          "A5",
    "Postcard",    "B4",
    "B5",          "B6",
    "Letter",      "Legal",
    "Ledger",      "Executive",
    "jenv_you4",   "jenv_kaku2",
    "4x_postcard", "dbl_postcard",
    "jenv_chou3",  "SRA3",
    "12x18",       "13x19",
    "jenv_you2",   "jenv_you_chou3",
    "A6",          "jenv_chou4",
    "jenv_chou40", "B6",
};

}  // namespace

// Finds the paper name and orientation of a page format number.
static bool page_format_name(int format, const char **paper, int *orientation) {
  for (size_t code = 0; code < sizeof kPageFormats / sizeof kPageFormats[0]; ++code) {
    for (int o = 0; o < 2; ++o) {
      if (kPageFormats[code][o] == format) {
        *paper = kPaperNames[code];
        *orientation = o;
        return true;
      }
    }
  }
  return false;
}

size_t ImageInfo::row_bytes() const {
  if (columns <= 0) return 0;
  return depth == 1 ? (static_cast<size_t>(columns) + 7) / 8
                    : static_cast<size_t>(columns) * (depth == 24 ? 3 : 1);
}

size_t ImageInfo::expected_bytes() const {
  return rows <= 0 ? 0 : row_bytes() * static_cast<size_t>(rows);
}

TelvDecoder::TelvDecoder(const uint8_t *data, size_t size, const LineSink &sink,
                         const CommandSink &commands)
    : data_(data), size_(size), sink_(sink), commands_(commands) {
  result_.summary.bytes = size;
}

TelvResult TelvDecoder::run() {
  while (pos_ < size_) {
    if (!step()) break;
  }
  return std::move(result_);
}

// Counts the command, hands its line to the sink and the decoded command to
// the command consumer. False when the consumer refuses the command.
bool TelvDecoder::emit(size_t offset, const std::string &token, const std::string &args) {
  auto &s = result_.summary;
  ++s.commands;
  ++s.counts[token];
  // The job-end group is "%", "}p" and the job-end control string in a row;
  // any other command breaks it.
  if (token != "percent" && token != "brace_p") job_end_step_ = 0;
  if (sink_) sink_(offset, args.empty() ? token : token + " " + args);
  bool ok = true;
  if (commands_) {
    CommandEvent event;
    event.offset = offset;
    event.token = token;
    event.args = args;
    event.params = &event_params_;
    event.data = event_data_;
    event.data_size = event_size_;
    event.summary = &s;
    std::string why;
    if (!commands_(event, &why)) ok = fail(offset, why);
  }
  event_params_.clear();
  event_data_ = nullptr;
  event_size_ = 0;
  return ok;
}

bool TelvDecoder::fail(size_t offset, const std::string &message) {
  result_.error = DecodeError{offset, message};
  return false;
}

// The set-up that a set-up command writes into; fails when no set-up is
// being read.
SetupInfo *TelvDecoder::setup_field(size_t offset, const char *what) {
  if (!in_setup_ || result_.summary.setups.empty()) {
    fail(offset, std::string(what) + " outside a device set-up");
    return nullptr;
  }
  return &result_.summary.setups.back();
}

// Decodes the command at pos_: a control sequence, a form feed or a vector
// command, and tracks whether the stream now ends with a job-end group.
bool TelvDecoder::step() {
  const uint8_t b = data_[pos_];
  const size_t start = pos_;
  bool job_end_done = false;
  bool ok;
  if (b == kEsc) {
    ok = escape();
    job_end_done = ok && last_was_job_end_;
  } else if (b == kFf) {
    ++pos_;
    auto &s = result_.summary;
    s.pages.push_back(PageInfo{start, static_cast<int>(s.setups.size())});
    ok = emit(start, "form_feed", "page=" + std::to_string(s.pages.size()));
  } else {
    ok = vector();
  }
  if (!ok) return false;
  result_.summary.ends_with_job_end = job_end_done;
  last_was_job_end_ = false;
  return true;
}

// ESC and the byte after it choose the form: ESC % @, ESC P (control
// string), ESC [ (control sequence) or ESC <.
bool TelvDecoder::escape() {
  const size_t start = pos_;
  if (pos_ + 1 >= size_) return fail(start, "data ends after ESC");
  const uint8_t b = data_[pos_ + 1];
  switch (b) {
    case '%':
      if (pos_ + 2 >= size_ || data_[pos_ + 2] != '@')
        return fail(pos_ + 2, "ESC % not followed by '@'");
      pos_ += 3;
      return emit(start, "init", "");
    case 'P':
      return control_string();
    case '[':
      return control_sequence();
    case '<': {
      pos_ += 2;
      if (!setup_field(start, "ESC <")) return false;
      return emit(start, "esc_lt", "");
    }
    default:
      return fail(start + 1, "unknown escape " + show_byte(b));
  }
}

// ESC P text ESC \: "41;<resolution>;1J" opens a set-up, "0J" closes a job.
bool TelvDecoder::control_string() {
  const size_t start = pos_;
  size_t p = pos_ + 2;
  std::string text;
  while (true) {
    if (p >= size_) return fail(p, "control string without ESC \\");
    if (data_[p] == kEsc) {
      if (p + 1 >= size_ || data_[p + 1] != '\\')
        return fail(p, "ESC inside a control string not followed by '\\'");
      break;
    }
    if (data_[p] < 0x20 || data_[p] > 0x7E)
      return fail(p, "byte " + show_byte(data_[p]) + " inside a control string");
    text += static_cast<char>(data_[p]);
    ++p;
  }
  pos_ = p + 2;
  int resolution = 0;
  char tail = 0;
  if (text == "0J") {
    const bool group = job_end_step_ == 2;
    job_end_step_ = 0;
    if (group) {
      ++result_.summary.job_ends;
      last_was_job_end_ = true;
    }
    if (in_setup_) return fail(start, "job end inside a device set-up");
    return emit(start, "job_end", group ? "" : "incomplete=1");
  }
  if (sscanf(text.c_str(), "41;%d;1%c", &resolution, &tail) == 2 && tail == 'J' &&
      text == "41;" + std::to_string(resolution) + ";1J") {
    if (in_setup_) return fail(start, "device set-up inside a device set-up");
    if (resolution <= 0) return fail(start, "resolution " + std::to_string(resolution));
    SetupInfo setup;
    setup.offset = start;
    setup.resolution = resolution;
    result_.summary.setups.push_back(setup);
    in_setup_ = true;
    event_params_.assign({resolution});
    return emit(start, "setup",
                "number=" + std::to_string(result_.summary.setups.size()) +
                    " resolution=" + std::to_string(resolution));
  }
  return fail(start, "unknown control string \"" + text + "\"");
}

// ESC [ decimal parameters separated by ";", intermediate bytes, final byte.
bool TelvDecoder::control_sequence() {
  const size_t start = pos_;
  size_t p = pos_ + 2;
  std::vector<int> params;
  std::string digits;
  bool any = false;
  while (p < size_ && ((data_[p] >= '0' && data_[p] <= '9') || data_[p] == ';')) {
    if (data_[p] == ';') {
      params.push_back(digits.empty() ? 0 : std::stoi(digits));
      digits.clear();
    } else {
      if (digits.size() >= 9) return fail(p, "number too long in a control sequence");
      digits += static_cast<char>(data_[p]);
    }
    any = true;
    ++p;
  }
  if (any) params.push_back(digits.empty() ? 0 : std::stoi(digits));
  std::string tail;
  while (p < size_ && data_[p] >= 0x20 && data_[p] <= 0x2F) tail += static_cast<char>(data_[p++]);
  if (p >= size_) return fail(p, "data ends inside a control sequence");
  if (data_[p] < 0x40 || data_[p] > 0x7E)
    return fail(p, "byte " + show_byte(data_[p]) + " inside a control sequence");
  tail += static_cast<char>(data_[p++]);
  const CsiRule *rule = nullptr;
  for (const CsiRule *c = kCsiCommands; c->tail; ++c)
    if (tail == c->tail) rule = c;
  if (!rule) return fail(start, "unknown control sequence ending \"" + tail + "\"");
  const int n = static_cast<int>(params.size());
  if (n < rule->min_params || n > rule->max_params)
    return fail(start, std::string(rule->token) + " with " + std::to_string(n) + " parameters");
  SetupInfo *setup = setup_field(start, rule->token);
  if (!setup) return false;
  pos_ = p;
  const std::string token = rule->token;
  std::string args;
  if (token == "color_mode") {
    if (params[0] != 0 && params[0] != 1)
      return fail(start, "colour mode " + std::to_string(params[0]));
    setup->color_mode = params[0];
    args = std::string("value=") + (params[0] ? "color" : "gray");
  } else if (token == "toner_save") {
    setup->toner_save = params[1];
    args = "value=" + std::to_string(params[1]);
  } else if (token == "media_type") {
    setup->media_type = params[0];
    args = "value=" + std::to_string(params[0]);
  } else if (token == "page_format") {
    const char *paper = nullptr;
    int orientation = 0;
    setup->page_format = params[0];
    args = "value=" + std::to_string(params[0]);
    if (page_format_name(params[0], &paper, &orientation)) {
      setup->paper = paper;
      setup->format_orientation = orientation;
      args += std::string(" paper=") + paper + (orientation ? " landscape" : " portrait");
    }
  } else if (token == "duplex") {
    if (n == 2 && params[0] == 2 && params[1] == 0)
      setup->duplex = 1;
    else if (n == 1 && params[0] == 0)
      setup->duplex = 0;
    else
      return fail(start, "unknown duplex sequence");
    args = setup->duplex ? "value=on" : "value=off";
  } else if (token == "bind_edge") {
    setup->bind_edge = params[0];
    setup->bind_shift = params[1];
    args = "edge=" + std::to_string(params[0]) + " shift=" + std::to_string(params[1]);
  } else {
    args = "value=" + std::to_string(params[0]);
  }
  event_params_.assign(params.begin(), params.end());
  return emit(start, token, args);
}

// A vector command: the longest table name that matches, its parameters up
// to RS, then its handler (which may consume data after the RS).
bool TelvDecoder::vector() {
  const size_t start = pos_;
  const VectorRule *rule = nullptr;
  size_t best = 0;
  for (const VectorRule *v = kVectorCommands; v->name; ++v) {
    const size_t len = strlen(v->name);
    if (len > best && size_ - pos_ >= len && memcmp(data_ + pos_, v->name, len) == 0) {
      rule = v;
      best = len;
    }
  }
  if (!rule) return fail(start, "unknown command byte " + show_byte(data_[start]));
  VectorCommand cmd;
  if (!read_vector(*rule, cmd)) return false;
  const int n = static_cast<int>(cmd.params.size());
  if (n < rule->min_params || (rule->max_params >= 0 && n > rule->max_params))
    return fail(start, std::string(rule->token) + " with " + std::to_string(n) + " parameters");
  if (rule->setup_only && !setup_field(start, rule->token)) return false;
  pos_ = cmd.end;
  std::string args;
  if (!(this->*(rule->handler))(*rule, cmd, args)) return false;
  event_params_.swap(cmd.params);
  return emit(start, rule->token, args);
}

// Reads the parameters of a vector command up to its RS.
bool TelvDecoder::read_vector(const VectorRule &rule, VectorCommand &cmd) {
  cmd.offset = pos_;
  size_t p = pos_ + strlen(rule.name);
  while (true) {
    if (p >= size_) return fail(p, std::string("data ends inside ") + rule.token);
    if (data_[p] == kRs) break;
    int32_t value = 0;
    std::string why;
    cmd.param_offsets.push_back(p);
    if (!read_param(data_, size_, &p, &value, &why)) return fail(p, why + " in " + rule.token);
    cmd.params.push_back(value);
  }
  cmd.end = p + 1;
  return true;
}

// One uncompressed block: exactly the bytes the header announces.
bool TelvDecoder::block_data(ImageInfo &image, size_t at, size_t n) {
  if (size_ - at < n) return fail(at, "image block of " + std::to_string(n) + " bytes is cut off");
  if (n != image.expected_bytes())
    return fail(at, "image block of " + std::to_string(n) + " bytes where the header announces " +
                        std::to_string(image.expected_bytes()));
  image.encoded_bytes += n;
  image.data_bytes += n;
  count_pixels(image, data_ + at, n);
  event_data_ = data_ + at;
  event_size_ = n;
  pos_ = at + n;
  return true;
}

// One PackBits band; its expansion must end on a whole row.
bool TelvDecoder::band_data(ImageInfo &image, size_t at, size_t n, bool last, size_t *expanded) {
  if (size_ - at < n) return fail(at, "image band of " + std::to_string(n) + " bytes is cut off");
  std::vector<uint8_t> &rows = band_rows_;
  rows.clear();
  size_t bad = 0;
  if (!packbits_decode(data_ + at, n, rows, &bad))
    return fail(at + bad, "PackBits run passes the end of the band");
  const size_t row = image.row_bytes();
  if ((row == 0 && !rows.empty()) || (row != 0 && rows.size() % row != 0))
    return fail(at, "band expands to " + std::to_string(rows.size()) +
                        " bytes, not a whole number of rows of " + std::to_string(row));
  *expanded = rows.size();
  image.encoded_bytes += n;
  image.data_bytes += rows.size();
  ++image.bands;
  image.last_band = last;
  count_pixels(image, rows.data(), rows.size());
  event_data_ = rows.data();
  event_size_ = rows.size();
  pos_ = at + n;
  return true;
}

// Counts the 24-bit pixels of an image whose red, green and blue differ.
void TelvDecoder::count_pixels(ImageInfo &image, const uint8_t *pixels, size_t n) {
  if (image.depth != 24) return;
  for (size_t i = 0; i + 2 < n; i += 3) {
    if (pixels[i] != pixels[i + 1] || pixels[i] != pixels[i + 2]) {
      ++image.nongray_pixels;
      ++result_.summary.nongray_pixels;
    }
  }
}

TelvResult decode_telv(const uint8_t *data, size_t size, const LineSink &sink,
                       const CommandSink &commands) {
  TelvDecoder decoder(data, size, sink, commands);
  return decoder.run();
}

}  // namespace telvdump
