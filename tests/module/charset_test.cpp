// Conversion of names and notes into the printer's character set.
#include "module/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ext_test_util.h"

namespace telv::module {
namespace {

using test::hex;

struct LocaleCase {
  const char *locale;
  LocaleKind kind;
};

// Upper and lower case are treated alike. The language alone decides for Japanese, but Chinese
// also needs the region: zh_CN and zh_TW each have a kind of their own, while zh_HK falls under
// Other. A null pointer is accepted and gives Other.
TEST(Charset, ClassifiesLocalesByTheirFirstLetters) {
  const LocaleCase cases[] = {
      {"ja_JP.UTF-8", LocaleKind::Japanese},
      {"JA", LocaleKind::Japanese},
      {"ko_KR.eucKR", LocaleKind::Korean},
      {"zh_CN.GB18030", LocaleKind::SimplifiedChinese},
      {"ZH_cn", LocaleKind::SimplifiedChinese},
      {"zh_TW.Big5", LocaleKind::TraditionalChinese},
      {"zh_HK.UTF-8", LocaleKind::Other},
      {"en_US.UTF-8", LocaleKind::Other},
      {"C", LocaleKind::Other},
      {"", LocaleKind::Other},
      {nullptr, LocaleKind::Other},
  };
  for (const auto &c : cases)
    EXPECT_EQ(classify_locale(c.locale), c.kind) << (c.locale ? c.locale : "(null)");
}

// Changes the environment of the test process itself and leaves both variables unset at the end.
TEST(Charset, LcCtypeWinsOverLang) {
  setenv("LANG", "ko_KR.UTF-8", 1);
  setenv("LC_CTYPE", "ja_JP.UTF-8", 1);
  EXPECT_STREQ(process_locale(), "ja_JP.UTF-8");
  unsetenv("LC_CTYPE");
  EXPECT_STREQ(process_locale(), "ko_KR.UTF-8");
  unsetenv("LANG");
  // With neither variable set the result is null, which classify_locale accepts.
  EXPECT_EQ(process_locale(), nullptr);
}

// `field` is the room in bytes for the converted text, and `utf8` asks for UTF-8 output in place
// of the locale's own character set.
struct ConvertCase {
  const char *name;
  std::string text;
  std::size_t field;
  bool utf8;
  LocaleKind locale;
  std::string expected_hex;
  uint16_t code;
};

TEST(Charset, ConvertsByLocaleAndTarget) {
  const std::string nihon = "\xe6\x97\xa5\xe6\x9c\xac";     // 日本 in UTF-8
  const std::string nihon_euc = "\xc6\xfc\xcb\xdc";         // 日本 in EUC-JP
  const std::string hanguk = "\xed\x95\x9c\xea\xb5\xad";    // 한국
  const std::string zhongwen = "\xe4\xb8\xad\xe6\x96\x87";  // 中文
  const std::string cafe_utf8 = "caf\xc3\xa9";
  const std::string cafe_latin1 = "caf\xe9";
  // The same word is given once in UTF-8 and once in EUC-JP, and both must yield identical output,
  // so the source encoding has to be recognised from the bytes. In the same way a lone E9 is not
  // valid UTF-8 and is read as Latin-1: it is copied as it is, or becomes C3 A9 for UTF-8 output.
  // Empty text still gets the code of its locale's character set, 17 for Japanese.
  const ConvertCase cases[] = {
      {"ja utf-8 to sjis", nihon, 32, false, LocaleKind::Japanese, "93 fa 96 7b", 17},
      {"ja euc-jp to sjis", nihon_euc, 32, false, LocaleKind::Japanese, "93 fa 96 7b", 17},
      {"ja utf-8 kept", nihon, 32, true, LocaleKind::Japanese, "e6 97 a5 e6 9c ac", 1010},
      {"ja euc-jp to utf-8", nihon_euc, 32, true, LocaleKind::Japanese, "e6 97 a5 e6 9c ac", 1010},
      {"ko to cp949", hanguk, 32, false, LocaleKind::Korean, "c7 d1 b1 b9", 34},
      {"zh_CN to gb18030", zhongwen, 32, false, LocaleKind::SimplifiedChinese, "d6 d0 ce c4", 33},
      {"zh_TW to big5-hkscs", zhongwen, 32, false, LocaleKind::TraditionalChinese, "a4 a4 a4 e5",
       2026},
      {"ascii", "abc", 32, false, LocaleKind::Other, "61 62 63", 3},
      {"utf-8 latin text to latin1", cafe_utf8, 32, false, LocaleKind::Other, "63 61 66 e9", 3},
      {"latin1 text copied", cafe_latin1, 32, false, LocaleKind::Other, "63 61 66 e9", 3},
      {"latin1 text to utf-8", cafe_latin1, 32, true, LocaleKind::Other, "63 61 66 c3 a9", 1010},
      {"japanese text in other locale as utf-8", nihon, 32, true, LocaleKind::Other,
       "e6 97 a5 e6 9c ac", 1010},
      {"empty", "", 32, false, LocaleKind::Japanese, "", 17},
  };
  for (const auto &c : cases) {
    ConvertedText out = convert_text(c.text, c.field, c.utf8, c.locale);
    // Compared as hex text, so that a failure prints readable bytes.
    EXPECT_EQ(hex(test::bytes_of(out.bytes)), c.expected_hex) << c.name;
    EXPECT_EQ(charset_code(out.charset), c.code) << c.name;
  }
}

TEST(Charset, CutsAtTheFieldSizeWithoutSplittingCharacters) {
  std::string many_nichi;
  // Makes 60 bytes of UTF-8, which would be 40 bytes in Shift-JIS, so neither form fits a field of
  // 32.
  for (int i = 0; i < 20; ++i) many_nichi += "\xe6\x97\xa5";  // 日 × 20
  // Two bytes per character in Shift-JIS: exactly 16 characters fit.
  EXPECT_EQ(convert_text(many_nichi, 32, false, LocaleKind::Japanese).bytes.size(), 32u);
  // Three bytes per character in UTF-8: 10 characters, 30 bytes.
  ConvertedText utf8 = convert_text(many_nichi, 32, true, LocaleKind::Japanese);
  // An eleventh character would need 33 bytes, so the last two bytes of the field stay unused.
  EXPECT_EQ(utf8.bytes, many_nichi.substr(0, 30));
  EXPECT_EQ(convert_text(std::string(40, 'x'), 32, false, LocaleKind::Other).bytes,
            std::string(32, 'x'));
  // The limit comes from the argument and is not fixed at 32.
  EXPECT_EQ(convert_text(std::string(200, 'd'), 128, false, LocaleKind::Other).bytes.size(), 128u);
}

TEST(Charset, TextTheLocaleCannotHoldGivesAnEmptyField) {
  // Hangul has no Shift-JIS form, and is no valid EUC-JP or Shift-JIS either.
  EXPECT_EQ(convert_text("\xed\x95\x9c", 32, false, LocaleKind::Japanese).bytes, "");
}

TEST(Charset, CodesOfTheCharacterSetIds) {
  // Pairs each internal id with the number that charset_code returns for it.
  const std::pair<int, uint16_t> cases[] = {{CHARSET_OTHER, 3},  {CHARSET_UTF8, 1010},
                                            {CHARSET_SJIS, 17},  {CHARSET_GB18030, 33},
                                            {CHARSET_CP949, 34}, {CHARSET_BIG5HKSCS, 2026}};
  for (const auto &[id, code] : cases) EXPECT_EQ(charset_code(id), code) << id;
}

}  // namespace
}  // namespace telv::module
