// The four CUPS option sets: defaults, stored options, get and set by ID.
#include <gtest/gtest.h>

#include <string>

#include "model-fixture.h"

using namespace telv::panel;
using telv::panel::test::Model;

namespace {

// Checks the CUPS option sets of a store through their numeric IDs. The fixture gives each test a
// new Model with a one-line PPD and creates the sets on its store before the body runs. Options
// with a list read back as the current choice, a colon and the choices with their counts, the
// others as a bare value. Stored options, single sets and a reset then change that state, and the
// tests read it back.
class CupsSets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateCupsOptions(m.store()), 0); }
  Model m{"*%QXUIConfFlag: \"0\"\n"};
};

TEST_F(CupsSets, DefaultsReadBackById) {
  const std::pair<int, const char *> cases[] = {
      {2001, "1"},
      {2002, "all"},
      {2005,
       "1 Page per Sheet:1 Page per Sheet<0>,2 Page per Sheet<0>,4 Page per Sheet<0>,6 Page per "
       "Sheet<0>,"
       "9 Page per Sheet<0>,16 Page per Sheet<0>"},
      {2009,
       "none:none<0>,standard<0>,classified<0>,secret<0>,confidential<0>,topsecret<0>,unclassified<"
       "0>"},
      {2012, "None:None<0>,Image file options<0>,Text file options<0>,HP-GL/2 options<0>"},
      {2104, "100"},
      {2107, "0"},
      {2201, "10"},
      {2209, "0"},
      {2303, "1000"},
      {2013, "(absent)"},
      {2304, "(absent)"},
  };
  for (const auto &[id, value] : cases) EXPECT_EQ(m.get(id), value) << id;
}

TEST_F(CupsSets, StoredOptionsSwitchTheFilterOnlyWhenTheyChangeSomething) {
  struct Case {
    const char *what;
    std::vector<StoredOption> stored;
    std::vector<std::pair<int, std::string>> expected;
  };
  const Case cases[] = {
      {"banner pair", {{"job-sheets", "standard,none"}}, {{2009, "standard"}, {2010, "none"}}},
      {"banner alone", {{"job-sheets", "secret"}}, {{2009, "secret"}, {2010, ""}}},
      {"scaling", {{"scaling", "150"}}, {{2104, "150"}, {2107, "1"}, {2012, "Image file options"}}},
      {"scaling at its default", {{"scaling", "100"}}, {{2107, "0"}, {2012, "None"}}},
      {"margins", {{"page-top", "36"}}, {{2206, "36"}, {2209, "1"}, {2012, "Text file options"}}},
      {"cpi", {{"cpi", "12"}}, {{2201, "12"}, {2209, "0"}, {2012, "Text file options"}}},
      {"pen width", {{"penwidth", "500"}}, {{2303, "500"}, {2012, "HP-GL/2 options"}}},
      {"other name, image set", {{"hue", "20"}}, {{2101, "20"}, {2012, "Image file options"}}},
      {"unknown name", {{"no-such-option", "1"}}, {{2012, "None"}}},
  };
  for (const Case &c : cases) {
    // Each case needs a store still at its defaults, because some rows expect a flag to stay 0 or
    // the filter to stay None.
    Model fresh("");
    ASSERT_EQ(CreateCupsOptions(fresh.store()), 0);
    SetCupsStoreOption(fresh.store(), c.stored);
    for (const auto &[id, value] : c.expected) {
      std::string got = fresh.get(id);
      // Without a colon, find gives npos and substr keeps the whole value; a list such as
      // "standard:none<0>,..." is cut to "standard".
      EXPECT_EQ(got.substr(0, got.find(':')), value) << c.what << " id " << id;
    }
  }
}

TEST_F(CupsSets, SetByIdReportsWhatChanged) {
  EXPECT_EQ(m.set(2005, "4 Page per Sheet"), "2005");
  // 35 characters end just after the first count: 16 for the current choice, 1 for the colon, 16
  // for the first listed choice and 2 for "<0".
  EXPECT_EQ(m.get(2005).substr(0, 35), "4 Page per Sheet:1 Page per Sheet<0");
  EXPECT_EQ(m.set(2005, "3 Page per Sheet"), "(absent)");
  EXPECT_EQ(m.set(2012, "None"), "2012");  // reported even when unchanged
  EXPECT_EQ(m.set(2012, "Bogus"), "(absent)");
  EXPECT_EQ(m.set(2107, "2"), "2107");
  EXPECT_EQ(m.set(2209, "1"), "2209");
  EXPECT_EQ(m.set(2001, "5"), "2001");
  EXPECT_EQ(m.set(2001, nullptr), "(absent)");
  // A reset leaves the copies as they are.
  InitUpdateOption(m.store());
  // The changes are collected between InitUpdateOption and ExitUpdateOption. The flags 2107 and
  // 2209 also go back to 0 here, yet only 2005 is reported.
  ResetCupsOptions(m.store());
  EXPECT_EQ(Model::take(ExitUpdateOption(m.store())), "2005");
  EXPECT_EQ(m.get(2107), "0");
  EXPECT_EQ(m.get(2209), "0");
  EXPECT_EQ(m.get(2001), "5");
}

}  // namespace
