// Conversion of names and notes into the printer's character set. The source
// encoding is guessed from the job module's locale (LC_CTYPE, else LANG): the
// encodings that locale's users are likely to type are tried in turn.
#ifndef TELV_MODULE_CHARSET_H
#define TELV_MODULE_CHARSET_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace telv::module {

// Character-set ids of converted texts.
enum CharsetId : int {
  CHARSET_OTHER = 0,  // ASCII or Latin-1
  CHARSET_UTF8 = 2,
  CHARSET_SJIS = 3,
  CHARSET_GB18030 = 8,
  CHARSET_CP949 = 9,
  CHARSET_BIG5HKSCS = 10,
};

// Locale families that choose the conversion.
enum class LocaleKind { Japanese, Korean, SimplifiedChinese, TraditionalChinese, Other };

struct ConvertedText {
  std::string bytes;  // converted text, at most the field size
  int charset = CHARSET_OTHER;
};

// Classifies a locale name ("ja_JP.UTF-8" → Japanese); null or unknown → Other.
LocaleKind classify_locale(const char *locale);

// The locale of the process: LC_CTYPE, or LANG when LC_CTYPE is unset.
const char *process_locale();

// Converts `text` for the printer: into at most `field_size` bytes, never
// splitting a character. `utf8_target` selects UTF-8 output (bit 27 of
// model_method). When no conversion succeeds the result is empty.
ConvertedText convert_text(std::string_view text, std::size_t field_size, bool utf8_target,
                           LocaleKind locale);

// The code written into a text value for a character-set id (3 for unknown ids).
uint16_t charset_code(int charset);

}  // namespace telv::module

#endif
