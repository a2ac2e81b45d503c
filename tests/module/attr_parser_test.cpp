// The module's attribute-string reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "module/attr-parser.h"

using telv::module::mask_ranges;
using telv::module::parse_module_attributes;
using telv::module::TextRange;

namespace {

// Holds its own copy of an entry's text, so a test can look at it after the option list has been
// freed.
struct Stored {
  std::string value;
  int mode;
};

// Copies the parsed list into a map and frees the list before returning. The map drops the list
// order, and when a key occurs twice the entry nearer the tail wins. The parser's return value
// goes to `count` when the caller passes one.
std::map<std::string, Stored> parse(const std::string &text, int *count = nullptr) {
  option_list *head = nullptr;
  int n = parse_module_attributes(&head, text.c_str());
  if (count != nullptr) *count = n;
  std::map<std::string, Stored> out;
  for (option_list *e = head; e != nullptr; e = e->next) out[e->key] = {e->value, e->mode};
  option_list_free(head);
  return out;
}

// Whole maps are compared, so an unexpected extra entry fails a case just as a missing one does.
TEST(AttrParserTest, StoredEntries) {
  struct Case {
    std::string text;
    std::map<std::string, std::string> expected;
  };
  // An inch is 25.4 mm, but the stored form depends on the key: "1" becomes "25" for
  // QXBindEdgeShift, "25.4" for QXShiftFrLongEdge and "50.0" for QXShiftPositionMax. Conversion
  // needs QXUSType to be true, and that key may also follow the length, as in
  // "QXBindEdgeShift=1;QXUSType= True". In the counted cases "x;y=z" is exactly 5 characters, so
  // its ";" and "=" belong to the value; a count of 99 runs past the end, and the value takes all
  // the remaining text.
  const Case cases[] = {
      // Without a prefix the string is read in updf mode.
      {"MediaSize=iso_a4_210x297mm", {{"PageSize", "A4"}}},
      {"MediaSize=na_index-4x6_4x6in", {{"PageSize", "4x6in"}}},
      {"MediaSize=iso_b5_176x250mm", {{"PageSize", "Envelope_B5"}}},
      {"MediaSize=custom_x_450x320mm", {{"PageSize", "SRA3"}}},
      {"MediaSize=custom_5x3in", {{"PageSize", "Index_3x5"}}},
      {"MediaSize=custom_8.5x11in", {}},
      {"MediaSize=custom_x_450x320cm", {}},
      {"MediaPageRotation=90", {{"Orientation", "90"}}},
      {"ps:MediaPageRotation=90;MediaSize=iso_a4_210x297mm",
       {{"MediaPageRotation", "90"}, {"MediaSize", "iso_a4_210x297mm"}}},
      {"ps:A=1;updf:MediaPageRotation=180", {{"A", "1"}, {"Orientation", "180"}}},
      {" Key =  value ", {{"Key ", "value "}}},
      {"A=1;;B=2", {{"A", "1"}, {";B", "2"}}},
      // Counted values may hold ";".
      {"QXDocName=a;b;QXDocNameLen=3", {{"QXDocName", "a;b"}, {"QXDocNameLen", "3"}}},
      {"QXUsrNameLen=5;QXUsrName=x;y=z;C=1",
       {{"QXUsrNameLen", "5"}, {"QXUsrName", "x;y=z"}, {"C", "1"}}},
      {"QXJobNote=abc;QXJobNoteLen=99", {{"QXJobNote", "abc;QXJobNoteLen=99"}}},
      {"QXDocName=a;b", {{"QXDocName", "a"}}},  // "b" alone has no "="
      // US units.
      {"QXUSType=True;QXBindEdgeShift=1", {{"QXUSType", "True"}, {"QXBindEdgeShift", "25"}}},
      {"QXUSType=True;QXMaxGutter=2", {{"QXUSType", "True"}, {"QXMaxGutter", "50"}}},
      {"QXUSType=True;QXMaxGutter=1", {{"QXUSType", "True"}, {"QXMaxGutter", "30"}}},
      {"QXUSType=True;QXShiftFrLongEdge=1", {{"QXUSType", "True"}, {"QXShiftFrLongEdge", "25.4"}}},
      {"QXUSType=True;qxshiftbkshortedge=-1",
       {{"QXUSType", "True"}, {"qxshiftbkshortedge", "-25.4"}}},
      {"QXUSType=True;QXShiftPositionMax=1",
       {{"QXUSType", "True"}, {"QXShiftPositionMax", "50.0"}}},
      {"QXUSType=true;QXGutterShiftNum=0.1", {{"QXUSType", "true"}, {"QXGutterShiftNum", "2.54"}}},
      {"QXUSType=True;QXGutterShiftNum=0", {{"QXUSType", "True"}, {"QXGutterShiftNum", "0.00"}}},
      {"QXUSType=True;QXUITrimValMax=1", {{"QXUSType", "True"}, {"QXUITrimValMax", "19.9"}}},
      {"QXUSType=True;QXUITrimValMax=0.1", {{"QXUSType", "True"}, {"QXUITrimValMax", "10.2"}}},
      {"QXUSType=True;QXModelMethod2=32;QXUITrimValMax=1",
       {{"QXUSType", "True"}, {"QXModelMethod2", "32"}, {"QXUITrimValMax", "25.4"}}},
      {"QXUSType=False;QXBindEdgeShift=1", {{"QXUSType", "False"}, {"QXBindEdgeShift", "1"}}},
      {"QXBindEdgeShift=1;QXUSType= True", {{"QXUSType", "True"}, {"QXBindEdgeShift", "25"}}},
      // Numbers from the job that no millimetre count can hold saturate.
      {"QXUSType=True;QXBindEdgeShift=1e30",
       {{"QXUSType", "True"}, {"QXBindEdgeShift", "2147483647"}}},
      {"QXUSType=True;QXBindEdgeShift=-inf",
       {{"QXUSType", "True"}, {"QXBindEdgeShift", "-2147483647"}}},
      {"QXUSType=True;QXBindEdgeShift=nan", {{"QXUSType", "True"}, {"QXBindEdgeShift", "0"}}},
      {"QXUSType=True;QXMaxGutter=1e30", {{"QXUSType", "True"}, {"QXMaxGutter", "30"}}},
  };
  for (const Case &c : cases) {
    auto stored = parse(c.text);
    std::map<std::string, std::string> values;
    // Drops the modes, which ModesAndCounts checks separately.
    for (const auto &[k, v] : stored) values[k] = v.value;
    EXPECT_EQ(values, c.expected) << c.text;
  }
}

// A converted length is stored whole, however many digits it needs.
TEST(AttrParserTest, HugeUsLengthsAreStoredWhole) {
  for (const char *key : {"QXShiftFrLongEdge", "QXGutterShiftNum"}) {
    // 1e100 inches are 2.54e101 mm, a number with 102 digits before the decimal point, hence the
    // size check against 100 below.
    std::string text = std::string("QXUSType=True;") + key + "=1e100";
    auto stored = parse(text);
    // Must stop the test here if the key is missing, because at() below would throw.
    ASSERT_EQ(stored.count(key), 1u) << key;
    const std::string &value = stored.at(key).value;
    EXPECT_GT(value.size(), 100u) << key;
    // Compares a ratio, since an absolute tolerance means nothing at this magnitude. A value that
    // lost even one digit at its end would be off by about a factor of ten.
    EXPECT_NEAR(std::strtod(value.c_str(), nullptr) / 2.54e101, 1.0, 1e-9) << key;
  }
}

TEST(AttrParserTest, ModesAndCounts) {
  int count = 0;
  auto stored = parse("updf:MediaSize=iso_a4_210x297mm;Resolution=600", &count);
  EXPECT_EQ(count, 2);
  // The updf prefix gives mode 1 and holds past the ";", so Resolution gets it too. The ps prefix
  // below gives mode 0.
  EXPECT_EQ(stored["PageSize"].mode, 1);
  EXPECT_EQ(stored["Resolution"].mode, 1);
  // The closing ";" does not start a third entry.
  stored = parse("ps:A=1;B=2;", &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(stored["A"].mode, 0);
  // An untranslatable MediaSize is counted but not stored.
  parse("MediaSize=bogus", &count);
  EXPECT_EQ(count, 1);
  parse("", &count);
  EXPECT_EQ(count, 0);
  // A tail without "=" adds nothing and the parser stops at the end.
  stored = parse("A=1;   ", &count);
  EXPECT_EQ(count, 1);
  stored = parse("A=1;junk", &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(stored.size(), 1u);
  option_list *head = nullptr;
  // A null text or a null list pointer returns -1, which callers can tell from the 0 of an empty
  // string.
  EXPECT_EQ(parse_module_attributes(&head, nullptr), -1);
  EXPECT_EQ(parse_module_attributes(nullptr, "A=1"), -1);
}

TEST(AttrParserTest, SecretValuesAreMaskedInTheLogText) {
  const std::string text = "QXJobUser=bob;QXUserPassword=hunter2;QXPin=1234;QXPinLen=4;X=1";
  option_list *head = nullptr;
  std::vector<TextRange> secrets;
  // The ranges refer to positions in `text`, so the masking below has to run on the same string
  // that was parsed.
  ASSERT_EQ(parse_module_attributes(&head, text.c_str(), &secrets), 5);
  option_list_free(head);
  // Each secret turns into eight asterisks whatever its length, so "hunter2" and "1234" look
  // alike. QXPinLen is masked as well, because its value would tell how long the PIN is.
  EXPECT_EQ(mask_ranges(text, secrets),
            "QXJobUser=bob;QXUserPassword=********;QXPin=********;QXPinLen=********;X=1");
  EXPECT_TRUE(telv::module::is_secret_key("s_password"));
  EXPECT_FALSE(telv::module::is_secret_key("QXDocName"));
}

}  // namespace
