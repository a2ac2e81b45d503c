// Page information: asked of the module and parsed from its answer text in
// module mode, derived from the received attributes with built-in defaults
// in direct mode.
#include <strings.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "driver/channel.h"
#include "driver/client-private.h"

namespace {

// The nine fields by the key that names them in the module's answer.
struct PageInfoField {
  const char *key;
  std::size_t offset;
};

constexpr PageInfoField kFields[] = {
    {"page_name", offsetof(PageInfo, page_name)},
    {"page_orient", offsetof(PageInfo, page_orient)},
    {"resolution", offsetof(PageInfo, resolution)},
    {"color_mode", offsetof(PageInfo, color_mode)},
    {"media_type", offsetof(PageInfo, media_type)},
    {"toner_save", offsetof(PageInfo, toner_save)},
    {"bind_edge", offsetof(PageInfo, bind_edge)},
    {"bind_edge_shift", offsetof(PageInfo, bind_edge_shift)},
    {"duplex", offsetof(PageInfo, duplex)},
};

// Copies at most 63 characters into a 64-byte field and terminates it.
void set_field(char *field, std::string_view value) {
  std::size_t n = value.size() < QXPK_PAGEINFO_FIELD - 1 ? value.size() : QXPK_PAGEINFO_FIELD - 1;
  std::memcpy(field, value.data(), n);
  field[n] = '\0';
}

char *field_at(PageInfo *info, std::size_t offset) {
  return reinterpret_cast<char *>(info) + offset;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Fills the fields named in the answer text `text` (entries key=value
// separated by ";", leading white space of keys and values skipped); the
// text ends at its first zero byte or after `len` bytes, whichever comes
// first, and nothing beyond it is read.
void parse_answer(const char *text, std::size_t len, PageInfo *info) {
  std::string_view rest(text, strnlen(text, len));
  while (!rest.empty()) {
    std::size_t start = 0;
    while (start < rest.size() && is_space(rest[start])) start++;
    std::size_t eq = rest.find('=', start);
    if (eq == std::string_view::npos) break;  // no further entry
    std::string_view key = rest.substr(start, eq - start);
    std::size_t vstart = eq + 1;
    while (vstart < rest.size() && is_space(rest[vstart])) vstart++;
    std::size_t semi = rest.find(';', vstart);
    std::size_t vend = semi == std::string_view::npos ? rest.size() : semi;
    std::string_view value = rest.substr(vstart, vend - vstart);
    for (const PageInfoField &f : kFields) {
      if (key == f.key) set_field(field_at(info, f.offset), value);
    }
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
  }
}

// An option value read from the client's list; empty when absent.
class OptionValue {
 public:
  OptionValue(const option_list *options, const char *key)
      : value_(option_list_get_value(options, key, nullptr)) {}
  bool present() const { return value_ != nullptr; }
  const char *text() const { return value_ ? value_.get() : ""; }
  // The value read as a decimal integer (as strtol), `absent` when missing.
  long number(long absent) const {
    return value_ ? std::strtol(value_.get(), nullptr, 10) : absent;
  }

 private:
  struct Free {
    void operator()(char *p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> value_;
};

// Options that fill a field with their value, or a default when absent.
struct PlainDefault {
  std::size_t offset;
  const char *option;
  const char *fallback;
};

constexpr PlainDefault kPlainDefaults[] = {
    {offsetof(PageInfo, page_name), "PageSize", "A4"},
    {offsetof(PageInfo, resolution), "Resolution", "600"},
    {offsetof(PageInfo, page_orient), "Orientation", "portrait"},
    {offsetof(PageInfo, bind_edge), "BindEdge", "Left"},
};

// Direct mode: the page information derived from the received attributes.
void fill_from_options(const option_list *options, PageInfo *info) {
  std::memset(info, 0, sizeof *info);
  for (const PlainDefault &d : kPlainDefaults) {
    OptionValue v(options, d.option);
    set_field(field_at(info, d.offset), v.present() ? v.text() : d.fallback);
  }

  OptionValue color(options, "QXColorMode");
  set_field(info->color_mode,
            !color.present() || std::strcmp(color.text(), "mono") == 0 ? "gray" : "color");

  long model_method = OptionValue(options, "QXModelMethod").number(0);
  OptionValue media(options, "MediaType");
  OptionValue slot(options, "InputSlot");
  if ((model_method & 1) != 0 && media.present() && slot.present() &&
      (strcasecmp(slot.text(), "Auto") == 0 || strcasecmp(slot.text(), "Manual") == 0))
    set_field(info->media_type, media.text());

  OptionValue toner(options, "QXTonerSaving");
  if ((model_method & 2) != 0 && toner.present()) set_field(info->toner_save, toner.text());

  long gutter = OptionValue(options, "QXMaxGutter").number(30);
  OptionValue shift(options, "QXBindEdgeShift");
  long v = shift.number(0);
  if (!shift.present() || v < 0) {
    set_field(info->bind_edge_shift, "0");
  } else if (v > gutter) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", gutter);
    set_field(info->bind_edge_shift, text);
  } else {
    set_field(info->bind_edge_shift, shift.text());
  }

  OptionValue duplex(options, "Duplex");
  bool simplex = !duplex.present() || std::strcmp(duplex.text(), "False") == 0 ||
                 std::strcmp(duplex.text(), "None") == 0;
  set_field(info->duplex, simplex ? "False" : "True");
}

struct MallocFree {
  void operator()(unsigned char *p) const { std::free(p); }
};

}  // namespace

extern "C" {

// Fills *info with the page information. Module mode: asks the module and
// sets the fields its answer names (others keep their content); a result
// other than 0 is passed back. Direct mode: clears *info and derives every
// field from the attributes received so far. -1 when info is NULL.
int qxpkGetPageInfo(qxpk *client, PageInfo *info) {
  if (client == nullptr || info == nullptr) return -1;
  if (client->mode == 0) {
    fill_from_options(client->options, info);
    return 0;
  }
  qxprocChannel ch = telv::channel_of(client);
  if (qxprocWriteCommand(&ch, QXPROC_CMD_GET_PAGE_INFO, nullptr, 0) != 0) return -1;
  int len = 0;
  unsigned char *raw = nullptr;
  int result = qxprocCheckResponse(&ch, QXPROC_CMD_GET_PAGE_INFO, &len, &raw);
  std::unique_ptr<unsigned char, MallocFree> payload(raw);
  if (result != 0) return result;
  if (payload && len > 0)
    parse_answer(reinterpret_cast<const char *>(payload.get()), static_cast<std::size_t>(len),
                 info);
  return 0;
}

}  // extern "C"
