// Conversion of names and notes into the printer's character set.
#include "module/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "module/table-lookup.h"

namespace telv::module {

namespace {

// Locale name prefixes, checked in order.
struct LocaleRow {
  const char *prefix;
  LocaleKind kind;
};
constexpr LocaleRow kLocales[] = {
    {"ja", LocaleKind::Japanese},
    {"ko", LocaleKind::Korean},
    {"zh_CN", LocaleKind::SimplifiedChinese},
    {"zh_TW", LocaleKind::TraditionalChinese},
};

// One conversion plan: target encoding, source encodings tried in order, the
// id of the result. latin1_fallback marks the plan whose last resort is
// Latin-1 text (converted from UTF-8 when possible, else taken as it is).
struct ConversionRow {
  LocaleKind locale;
  bool utf8_target;
  const char *target;
  const char *sources[4];
  int charset;
  bool latin1_fallback;
};
constexpr ConversionRow kConversions[] = {
    {LocaleKind::Japanese,
     false,
     "SHIFT-JIS",
     {"UTF-8", "EUC-JP", "SHIFT-JIS"},
     CHARSET_SJIS,
     false},
    {LocaleKind::Korean, false, "CP949", {"UTF-8", "EUC-KR", "CP949"}, CHARSET_CP949, false},
    {LocaleKind::SimplifiedChinese,
     false,
     "GB18030",
     {"UTF-8", "EUC-CN", "GB18030"},
     CHARSET_GB18030,
     false},
    {LocaleKind::TraditionalChinese,
     false,
     "BIG5-HKSCS",
     {"UTF-8", "EUC-TW", "BIG5-HKSCS"},
     CHARSET_BIG5HKSCS,
     false},
    {LocaleKind::Other, false, "ASCII", {"UTF-8", "EUC-JP", "ASCII"}, CHARSET_OTHER, true},
    {LocaleKind::Japanese, true, "UTF-8", {"UTF-8", "EUC-JP", "SHIFT-JIS"}, CHARSET_UTF8, false},
    {LocaleKind::Korean, true, "UTF-8", {"UTF-8", "CP949", "EUC-KR"}, CHARSET_UTF8, false},
    {LocaleKind::SimplifiedChinese,
     true,
     "UTF-8",
     {"UTF-8", "EUC-CN", "GB18030"},
     CHARSET_UTF8,
     false},
    {LocaleKind::TraditionalChinese,
     true,
     "UTF-8",
     {"UTF-8", "EUC-TW", "BIG5-HKSCS"},
     CHARSET_UTF8,
     false},
    {LocaleKind::Other, true, "UTF-8", {"UTF-8", "EUC-JP", "ASCII", "LATIN1"}, CHARSET_UTF8, false},
};

// Character-set id → code in the envelope.
struct CodeRow {
  int charset;
  uint16_t code;
};
constexpr CodeRow kCodes[] = {
    {CHARSET_OTHER, 3},    {CHARSET_UTF8, 1010}, {CHARSET_SJIS, 17},
    {CHARSET_GB18030, 33}, {CHARSET_CP949, 34},  {CHARSET_BIG5HKSCS, 2026},
};

// Converts with iconv into at most `limit` bytes. A conversion stopped by the
// size limit counts as success; iconv then stops at a character boundary.
bool iconv_convert(const char *to, const char *from, std::string_view text, std::size_t limit,
                   std::string *out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(text);
  std::vector<char> output(limit + 1);
  char *in = input.data();
  std::size_t in_left = input.size();
  char *dst = output.data();
  std::size_t out_left = limit;
  constexpr auto kError = static_cast<std::size_t>(-1);
  // Convert, then flush any shift state; running out of room is success.
  bool failed = iconv(cd, &in, &in_left, &dst, &out_left) == kError ||
                iconv(cd, nullptr, nullptr, &dst, &out_left) == kError;
  bool ok = !failed || errno == E2BIG;
  iconv_close(cd);
  if (ok) out->assign(output.data(), limit - out_left);
  return ok;
}

// True when text is well-formed UTF-8 whose characters all lie in Latin-1.
bool utf8_fits_latin1(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    if ((c != 0xC2 && c != 0xC3) || i + 1 >= text.size()) return false;
    auto next = static_cast<unsigned char>(text[++i]);
    if ((next & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

LocaleKind classify_locale(const char *locale) {
  if (locale == nullptr) return LocaleKind::Other;
  for (const LocaleRow &row : kLocales)
    if (starts_with_nocase(locale, row.prefix)) return row.kind;
  return LocaleKind::Other;
}

const char *process_locale() {
  const char *locale = std::getenv("LC_CTYPE");
  return locale != nullptr ? locale : std::getenv("LANG");
}

ConvertedText convert_text(std::string_view text, std::size_t field_size, bool utf8_target,
                           LocaleKind locale) {
  ConvertedText result;
  const ConversionRow *plan = nullptr;
  for (const ConversionRow &row : kConversions)
    if (row.locale == locale && row.utf8_target == utf8_target) {
      plan = &row;
      break;
    }
  if (plan == nullptr || text.empty()) {
    if (plan != nullptr) result.charset = plan->charset;
    return result;
  }
  result.charset = plan->charset;
  for (const char *source : plan->sources) {
    if (source == nullptr) break;
    if (iconv_convert(plan->target, source, text, field_size, &result.bytes)) return result;
  }
  if (plan->latin1_fallback) {
    if (utf8_fits_latin1(text) && iconv_convert("LATIN1", "UTF-8", text, field_size, &result.bytes))
      return result;
    result.bytes.assign(text.substr(0, field_size));
    return result;
  }
  result.bytes.clear();
  return result;
}

uint16_t charset_code(int charset) {
  for (const CodeRow &row : kCodes)
    if (row.charset == charset) return row.code;
  return 3;
}

}  // namespace telv::module
