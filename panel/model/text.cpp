// Text helpers shared by the model: owned copies, case-insensitive
// comparisons, whole-line file reading and C-locale numbers.
#include <locale.h>
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "panel/model/model-private.h"

namespace telv::panel {

char *dup_text(std::string_view s) {
  char *p = static_cast<char *>(std::malloc(s.size() + 1));
  if (!p) return nullptr;
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

char *dup_text(const char *s) {
  return s ? dup_text(std::string_view(s)) : nullptr;
}

void set_text(char **field, const char *s) {
  char *copy = dup_text(s);
  std::free(*field);
  *field = copy;
}

void copy_field(char *dst, std::size_t size, const char *s) {
  if (!dst || size == 0) return;
  std::size_t n = s ? strnlen(s, size - 1) : 0;
  std::memmove(dst, s ? s : "", n);
  dst[n] = '\0';
}

bool equal_ci(const char *a, const char *b) {
  return a && b && strcasecmp(a, b) == 0;
}

bool equal_ci(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool starts_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool read_lines(const char *path, std::vector<std::string> *lines) {
  std::ifstream in(path, std::ios::binary);
  if (!path || !in) return false;
  std::string line;
  while (std::getline(in, line)) lines->push_back(std::move(line));
  return true;
}

std::string_view skip_blanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

namespace {

// The "C" locale object, made once and kept for the life of the process.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// Switches the calling thread to the C locale for one scope; the process's
// locale is never touched.
class CLocaleScope {
 public:
  CLocaleScope() : old_(c_locale() ? uselocale(c_locale()) : static_cast<locale_t>(0)) {}
  ~CLocaleScope() {
    if (old_) uselocale(old_);
  }
  CLocaleScope(const CLocaleScope &) = delete;
  CLocaleScope &operator=(const CLocaleScope &) = delete;

 private:
  locale_t old_;
};

}  // namespace

double parse_double_c(const char *text) {
  if (!text) return 0.0;
  // Stored values may carry a comma written under a comma-decimal locale.
  std::string s(text);
  std::size_t comma = s.find(',');
  if (comma != std::string::npos) s[comma] = '.';
  return strtod_l(s.c_str(), nullptr, c_locale());
}

std::string format_c(const char *format, double value) {
  CLocaleScope scope;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string quoted_value(std::string_view line, std::size_t max) {
  std::size_t q = line.find('"');
  if (q == std::string_view::npos) return {};
  std::string_view rest = line.substr(q + 1);
  std::size_t end = rest.find('"');
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  if (rest.size() > max) rest = rest.substr(0, max);
  return std::string(rest);
}

char *int_text(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  return dup_text(buffer);
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

// The host locale's decimal separator: 1 comma, 2 point, 0 neither. Used by
// callers that show numbers to the user; the model itself parses and
// formats every number in the C locale.
TELV_EXPORT int get_comma_chg_env(void) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%.2f", 0.11);
  if (std::strchr(buffer, ',')) return 1;
  if (std::strchr(buffer, '.')) return 2;
  return 0;
}

// Changes the first separator of `text` in place to the host locale's.
TELV_EXPORT void ConvertDecimalPoint(char *text) {
  if (!text) return;
  int mode = get_comma_chg_env();
  char *p = std::strchr(text, mode == 1 ? '.' : ',');
  if (mode == 1 && p) *p = ',';
  if (mode == 2 && p) *p = '.';
}

TELV_EXPORT int is_comma_chg_opt_name(const char *key) {
  if (!key) return 0;
  for (const char *const *p = comma_chg_opt_name; *p; ++p)
    if (std::strcmp(*p, key) == 0) return 1;
  return 0;
}

// Formats into a 256-byte result, as the callers expect.
static char *number_text(const char *format, double x) {
  std::string s = format_c(format, x);
  if (s.size() > 255) s.resize(255);
  char *p = static_cast<char *>(std::calloc(256, 1));
  if (p) std::memcpy(p, s.data(), s.size());
  return p;
}

TELV_EXPORT char *DoubleToChar(double x) {
  return number_text("%f", x);
}
TELV_EXPORT char *DoubleToChar2(double x) {
  return number_text("%.2f", x);
}

TELV_EXPORT char *IntToChar(int n) {
  char *p = static_cast<char *>(std::calloc(256, 1));
  if (p) std::snprintf(p, 256, "%d", n);
  return p;
}

TELV_EXPORT char *ToChar(const char *text) {
  return dup_text(text);
}

TELV_EXPORT void MemFree(void *p) {
  std::free(p);
}

TELV_EXPORT char *kelpan_util_strcpy(char *dst, const char *src) {
  if (dst && src) std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

TELV_EXPORT char *kelpan_util_strcat(char *dst, const char *src) {
  if (dst && src) std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
  return dst;
}

TELV_EXPORT int kelpan_util_sprintf(char *dst, const char *format, ...) {
  if (!dst || !format) return -1;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    va_end(args);
    return -1;
  }
  std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char *>(std::malloc(n + 1)),
                                                     &std::free);
  if (!buffer) {
    va_end(args);
    return -1;
  }
  std::vsnprintf(buffer.get(), n + 1, format, args);
  va_end(args);
  std::memcpy(dst, buffer.get(), n + 1);
  return n;
}

}  // extern "C"
