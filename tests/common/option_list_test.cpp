// Option lists and the attribute-string parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/option-list.h"

namespace {

// Frees a whole list from its head. option_list_add can put a new node in front, so the owning
// pointer must hold the head as it stands after the last add.
struct ListDeleter {
  void operator()(option_list *head) const { option_list_free(head); }
};

// A copy of one node that compares by content. Mode is 1 for entries read under the updf: prefix
// and 0 under ps: or no prefix.
struct Entry {
  std::string key;
  std::string value;
  int mode;
  bool operator==(const Entry &) const = default;
};

// Used by the test framework when a comparison fails; the quotes make blanks visible, as in 'Key
// '.
std::ostream &operator<<(std::ostream &os, const Entry &e) {
  return os << "{'" << e.key << "', '" << e.value << "', " << e.mode << "}";
}

// The list from head to tail.
std::vector<Entry> entries(const option_list *head) {
  std::vector<Entry> out;
  // Building the strings needs a non-null key and value in each node.
  for (; head != nullptr; head = head->next) out.push_back({head->key, head->value, head->mode});
  return out;
}

TEST(OptionList, AddReplacesWithoutCaseAndMarksChanged) {
  option_list *raw = nullptr;
  ASSERT_EQ(option_list_add(&raw, "A", "1", 0), 0);
  std::unique_ptr<option_list, ListDeleter> list(raw);
  ASSERT_EQ(option_list_add(&raw, "a", "2", 1), 0);
  // The second add may have changed raw, so the owner lets go of its old pointer before taking the
  // current head. A plain reset(raw) with an unchanged head would free the list and then keep the
  // dangling pointer.
  list.release();
  list.reset(raw);

  // The first spelling of the key stays, while value and mode come from the second call.
  ASSERT_EQ(entries(raw), (std::vector<Entry>{{"A", "2", 1}}));
  // Starts at a value the checks don't expect, so a call that left it unset would fail the test.
  int16_t changed = -1;
  char *value = option_list_get_value(raw, "A", &changed);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "2");
  EXPECT_EQ(changed, 1);
  // The returned string belongs to the caller and is released with free, separately from the list.
  std::free(value);

  option_list_clear_flg(raw);
  changed = -1;
  value = option_list_get_value(raw, "a", &changed);
  EXPECT_EQ(changed, 0);
  std::free(value);
}

TEST(OptionList, NewEntriesGoInFront) {
  option_list *raw = nullptr;
  option_list_add(&raw, "First", "1", 0);
  option_list_add(&raw, "Second", "2", 0);
  std::unique_ptr<option_list, ListDeleter> list(raw);
  EXPECT_EQ(entries(raw), (std::vector<Entry>{{"Second", "2", 0}, {"First", "1", 0}}));
}

TEST(OptionList, MissingArgumentsLeaveTheListAlone) {
  option_list *raw = nullptr;
  option_list_add(&raw, "K", "v", 0);
  std::unique_ptr<option_list, ListDeleter> list(raw);
  // Comparing the head as well as the contents also catches a list that was rebuilt with equal
  // entries.
  option_list *before = raw;

  EXPECT_EQ(option_list_add(&raw, nullptr, "x", 0), -1);
  EXPECT_EQ(option_list_add(&raw, "K", nullptr, 0), -1);
  EXPECT_EQ(option_list_add(nullptr, "K", "x", 0), -1);
  EXPECT_EQ(option_list_change_value(raw, "K", nullptr, 0), -1);
  EXPECT_EQ(parse_option(&raw, nullptr), -1);
  EXPECT_EQ(parse_option(nullptr, "A=1"), -1);
  EXPECT_EQ(raw, before);
  EXPECT_EQ(entries(raw), (std::vector<Entry>{{"K", "v", 0}}));

  EXPECT_EQ(option_list_get_value(nullptr, "K", nullptr), nullptr);
  EXPECT_EQ(option_list_get_value(raw, nullptr, nullptr), nullptr);
  // A key that is not in the list is no error: the result is 0, whereas a missing value gives -1.
  EXPECT_EQ(option_list_change_value(raw, "Other", "x", 0), 0);
}

// The count is kept apart from the list because parse_option also counts an entry that it reads
// but does not store.
struct ParseCase {
  const char *input;
  int count;
  std::vector<Entry> list;  // head first
};

void PrintTo(const ParseCase &c, std::ostream *os) {
  *os << "'" << c.input << "'";
}

class ParseOption : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseOption, ReadsEntries) {
  const ParseCase &c = GetParam();
  option_list *raw = nullptr;
  int count = parse_option(&raw, c.input);
  // Ownership is taken only after parsing, when raw has reached its final head.
  std::unique_ptr<option_list, ListDeleter> list(raw);
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(entries(raw), c.list);
}

// A key runs to the first "=" and a value to the next ";", so "A;B=1" has the key "A;B" and
// "A=x=y" the value "x=y". Blanks are skipped before a key or value but kept behind it, and a
// blank after a mode prefix stays in the key. Under updf:, MediaSize becomes PageSize with a
// translated value and MediaPageRotation becomes Orientation; other spellings, or the same names
// in mode 0, pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseOption,
    ::testing::Values(
        ParseCase{"A=1;B=2", 2, {{"B", "2", 0}, {"A", "1", 0}}},
        ParseCase{"A=1;", 1, {{"A", "1", 0}}}, ParseCase{"", 0, {}},
        ParseCase{" Key =  value ", 1, {{"Key ", "value ", 0}}},
        ParseCase{"A;B=1", 1, {{"A;B", "1", 0}}},
        ParseCase{"A=1;;B=2", 2, {{";B", "2", 0}, {"A", "1", 0}}},
        ParseCase{"A=", 1, {{"A", "", 0}}}, ParseCase{"\t\nA=x=y", 1, {{"A", "x=y", 0}}},
        // Entries without "=" at the end of the string are dropped, never
        // read past the terminating zero.
        ParseCase{"A=1;junk", 1, {{"A", "1", 0}}}, ParseCase{"A=1; ", 1, {{"A", "1", 0}}},
        ParseCase{"novalue", 0, {}}, ParseCase{"ps:", 0, {}},
        // Mode prefixes carry over until the next one; case-sensitive.
        ParseCase{"updf:MediaSize=iso_a4_210x297mm;Resolution=600",
                  2,
                  {{"Resolution", "600", 1}, {"PageSize", "A4", 1}}},
        ParseCase{"updf:X=1;ps:Y=2", 2, {{"Y", "2", 0}, {"X", "1", 1}}},
        ParseCase{"UPDF:X=1", 1, {{"UPDF:X", "1", 0}}}, ParseCase{"updf: X=1", 1, {{" X", "1", 1}}},
        ParseCase{"updf:MediaPageRotation=90", 1, {{"Orientation", "90", 1}}},
        ParseCase{"ps:MediaPageRotation=90", 1, {{"MediaPageRotation", "90", 0}}},
        ParseCase{"updf:mediasize=iso_a4_210x297mm", 1, {{"mediasize", "iso_a4_210x297mm", 1}}},
        ParseCase{"MediaSize=iso_a4_210x297mm", 1, {{"MediaSize", "iso_a4_210x297mm", 0}}}));

struct MediaCase {
  const char *media;
  const char *page_size;  // nullptr: nothing stored
};

void PrintTo(const MediaCase &c, std::ostream *os) {
  *os << c.media;
}

class MediaSize : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaSize, TranslatesToPageSize) {
  const MediaCase &c = GetParam();
  // The prefix is needed because media names are translated only in updf mode; without it the
  // entry would be stored as MediaSize.
  std::string input = std::string("updf:MediaSize=") + c.media;
  option_list *raw = nullptr;
  EXPECT_EQ(parse_option(&raw, input.c_str()), 1);  // counted whether stored or not
  std::unique_ptr<option_list, ListDeleter> list(raw);
  if (c.page_size == nullptr) {
    // The streamed text is evaluated only when the check fails, so raw is then non-null and
    // front() has an element to return.
    EXPECT_EQ(raw, nullptr) << "stored " << entries(raw).front();
  } else {
    EXPECT_EQ(entries(raw), (std::vector<Entry>{{"PageSize", c.page_size, 1}}));
  }
}

// A name part may stand between "custom_" and the size, as in custom_min_162x114mm. Width and
// height are not swapped to find a match: 450x320 is SRA3, but 320x450 has no row. For 19x13in, 19
// * 25.4 + 0.5 = 483.1 gives 483 and 13 * 25.4 + 0.5 = 330.7 gives 330. The unit must be exactly
// "mm" or "in", and the twenty-digit width, too large for 64 bits, must not wrap round into a
// match.
INSTANTIATE_TEST_SUITE_P(
    Tables, MediaSize,
    ::testing::Values(
        MediaCase{"iso_a3_297x420mm", "A3"}, MediaCase{"na_letter_8.5x11in", "Letter"},
        MediaCase{"na_number-10_4.125x9.5in", "Com10"}, MediaCase{"na_arch-b_12x18in", "12x18"},
        MediaCase{"jpn_chou40_90x225mm", "jenv_chou40"},
        MediaCase{"ISO_A4_210x297mm", nullptr},  // names match case-sensitively
        MediaCase{"iso_a4_210x297mm ", nullptr},
        // Custom sizes in millimetres, compared as the rows stand.
        MediaCase{"custom_x_450x320mm", "SRA3"},
        MediaCase{"custom_297x1200mm", "LongSheet_297x1200"},
        MediaCase{"custom_320x450mm", nullptr}, MediaCase{"custom_min_162x114mm", "jenv_you2"},
        // Inches: n -> trunc(n * 25.4 + 0.5); "8.5" reads as 8.
        MediaCase{"custom_8.5x11in", nullptr},  // 203 x 279
        MediaCase{"custom_19x13in", nullptr},   // 483 x 330, one off the 13x19 row
        MediaCase{"custom_12x18in", nullptr},   // no inch row in the millimetre table
        MediaCase{"custom_450x320cm", nullptr}, MediaCase{"custom_450x320mmx", nullptr},
        MediaCase{"custom_450x320", nullptr}, MediaCase{"custom_450xmm", nullptr},
        MediaCase{"custom_450320mm", nullptr}, MediaCase{"custom450x320mm", nullptr},
        MediaCase{"custom_99999999999999999999x320mm", nullptr},
        MediaCase{"other_450x320mm", nullptr}));

}  // namespace
