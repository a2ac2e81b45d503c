// Setting options by ID: the composite setters as one table (set-up,
// change, the choices it must leave and the items it must report), values
// from outside that must be refused, and the faults this model guards
// against (rule cycles, spelling of rule texts, items whose every choice is
// disabled, the bounded multi-punch value).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rules-fixture.h"

using namespace telv::panel;
using namespace telv::panel::test;

namespace {

// A step of a set-up: kelpanSetData(id, value), or a plain selection when
// `key` is given.
struct Prep {
  // Stays unread when key is set, which is why pick() can fill it with 0.
  int id;
  const char *value;
  // The switch between the two kinds of step: null sends value to the setter for id, anything else
  // makes value the choice to select under this keyword.
  const char *key = nullptr;
};
Prep pick(const char *key, const char *choice) {
  return {0, choice, key};
}

// One row of the table. The steps in prep run first, in order, on a store loaded for this row
// alone; then id is set to value, and both checks look at the result of that last change.
struct SetterCase {
  const char *name;
  std::vector<Prep> prep;
  int id;
  const char *value;
  // Items not named here are not compared, so a row lists just the ones its rule is about.
  std::map<std::string, std::string> currents;  // item -> choice afterwards
  // A lower bound when it has entries: further IDs in the change list are accepted. An empty
  // vector is stricter and demands that nothing at all is reported.
  std::vector<const char *> reported;           // keys the change list must name
};

// Turns a change list such as "1,5" into {1, 5}, dropping order and repeats, so the rows test
// membership alone. An empty list gives an empty set; a token that does not begin with a number
// makes std::stoi throw and fails the test.
std::set<int> ids_of(const std::string &list) {
  std::set<int> ids;
  std::stringstream in(list);
  std::string token;
  while (std::getline(in, token, ','))
    if (!token.empty()) ids.insert(std::stoi(token));
  return ids;
}

// Rows without prep show the starting choices of setters.ppd. For 161 the refused "zz" leaves
// "0200", so that is where the other version rows start too: "0150" falls between two choices and
// lands on "0100", "0050" is below all and also gives "0100", and "0400" is above all and gives
// "0300". The punch rows build on each other in the same way: Holes2 is selected, switching 14 off
// shows Off, and switching it on again must bring Holes2 back.
const std::vector<SetterCase> kSetters = {
    {"duplex on leaves booklet",
     {{6, "true"}},
     5,
     "true",
     {{"Duplex", "True"}, {"Booklet", "None"}},
     {"Duplex"}},
    {"booklet on turns duplex off",
     {{5, "true"}},
     6,
     "true",
     {{"Booklet", "Left"}, {"Duplex", "False"}},
     {"Booklet", "Duplex"}},
    {"booklet off clears the saddle finishing",
     {{207, "Fold + Trim"}, {6, "true"}},
     6,
     "false",
     {{"Booklet", "None"},
      {"QXVfolding", "False"},
      {"QXVfoldingTrimming", "False"},
      {"QXTrimming", "False"}},
     {"Booklet", "QXVfolding"}},
    {"saddle stitch leaves the fold as it was",
     {{207, "Fold Only"}},
     207,
     "Saddle Stitch",
     {{"QXVfolding", "True"}, {"QXSaddleStitch", "True"}, {"QXTrimming", "False"}},
     {"QXSaddleStitch"}},
    {"fold, stitch and trim",
     {},
     207,
     "fold + saddle stitch + trim",
     {{"QXVfolding", "True"},
      {"QXSaddleStitch", "True"},
      {"QXVfoldingTrimming", "False"},
      {"QXTrimming", "True"}},
     {"QXVfolding", "QXTrimming"}},
    {"unknown saddle label turns all four off",
     {{207, "Fold + Trim"}},
     207,
     "Something",
     {{"QXVfolding", "False"}, {"QXVfoldingTrimming", "False"}, {"QXTrimming", "False"}},
     {"QXVfolding"}},
    {"fold label selects its fold only",
     {{251, "Z-fold"}},
     251,
     "C-fold",
     {{"QXCfolding", "True"}, {"QXZfolding", "None"}},
     {"QXCfolding", "QXFoldDetail"}},
    {"unknown fold label selects none",
     {{251, "C-fold"}},
     251,
     "Spiral",
     {{"QXCfolding", "None"}, {"QXZfolding", "None"}},
     {"QXFoldDetail"}},
    {"fold detail goes to the current fold's setting",
     {{251, "C-fold"}},
     253,
     "Outside",
     {{"QXCfoldSetting", "Outside"}},
     {"QXCfoldSetting"}},
    {"function version between two choices takes the lower",
     {},
     161,
     "0150",
     {{"QXSpecID", "0100"}},
     {"QXSpecID"}},
    {"function version below all takes the smallest",
     {},
     161,
     "0050",
     {{"QXSpecID", "0100"}},
     {"QXSpecID"}},
    {"function version above all takes the largest",
     {},
     161,
     "0400",
     {{"QXSpecID", "0300"}},
     {"QXSpecID"}},
    {"function version that is no number changes nothing",
     {},
     161,
     "zz",
     {{"QXSpecID", "0200"}},
     {}},
    {"mono turns colour matching off",
     {},
     17,
     "mono",
     {{"QXColorMode", "mono"}, {"QXMatchingMethod", "None"}},
     {"QXColorMode", "QXMatchingMethod"}},
    {"colour brings matching back to its default",
     {{17, "mono"}},
     17,
     "color",
     {{"QXColorMode", "color"}, {"QXMatchingMethod", "Photo"}},
     {"QXMatchingMethod"}},
    {"punch on punches at the binding edge",
     {{7, "Right"}},
     14,
     "true",
     {{"QXPunch", "Right"}},
     {"QXPunch"}},
    {"punch off keeps the multi-punch choice aside",
     {pick("QXMultiPunch", "Holes2"), {14, "true"}},
     14,
     "false",
     {{"QXPunch", "None"}, {"QXMultiPunch", "Off"}},
     {"QXPunch", "QXMultiPunch"}},
    {"punch on again restores the multi-punch choice",
     {pick("QXMultiPunch", "Holes2"), {14, "true"}, {14, "false"}},
     14,
     "true",
     {{"QXPunch", "Left"}, {"QXMultiPunch", "Holes2"}},
     {"QXPunch", "QXMultiPunch"}},
    {"a new binding edge moves the punch with it",
     {{14, "true"}},
     7,
     "Top",
     {{"BindEdge", "Top"}, {"QXPunch", "Top"}},
     {"BindEdge", "QXPunch"}},
    {"an edge the multi-punch forbids turns punching off first",
     {pick("QXMultiPunch", "Holes4"), {14, "true"}},
     7,
     "Top",
     {{"BindEdge", "Top"}, {"QXPunch", "None"}, {"QXMultiPunch", "Off"}},
     {"QXPunch", "BindEdge"}},
    {"collating without staples drops the staple location",
     {pick("Collate", "Staple"), pick("StapleLocation", "TopLeft")},
     9,
     "False",
     {{"Collate", "False"}, {"StapleLocation", "None"}},
     {"StapleLocation"}},
    {"print style two-sided",
     {{6, "true"}},
     252,
     "2-sided Printing",
     {{"Duplex", "True"}, {"Booklet", "None"}},
     {"Duplex", "Booklet"}},
    {"print style booklet",
     {{5, "true"}},
     252,
     "Booklet Printing",
     {{"Duplex", "False"}, {"Booklet", "Left"}},
     {"Duplex", "Booklet"}},
    {"print style one-sided",
     {{5, "true"}, {207, "Fold Only"}},
     252,
     "1-sided Printing",
     {{"Duplex", "False"}, {"Booklet", "None"}, {"QXVfolding", "False"}},
     {"Duplex", "QXVfolding"}},
    {"the one-sided switch turns duplex and booklet off",
     {{5, "true"}},
     1001,
     "TRUE",
     {{"Duplex", "False"}, {"Booklet", "None"}},
     {"Duplex"}},
    {"a new paper size returns options to their defaults but keeps the equipment",
     {pick("QXCopySetNumbering", "On"), pick("QXFinisher", "Staple"), pick("QXPuncher", "None")},
     1,
     "A3",
     {{"PageSize", "A3"},
      {"QXCopySetNumbering", "Off"},
      {"QXFinisher", "Staple"},
      {"QXPuncher", "None"}},
     {"PageSize", "QXCopySetNumbering"}},
};

// Carries just the row type for TEST_P. The plain TEST cases under the same name do not derive
// from it, and they run once each, outside the table.
class Setters : public ::testing::TestWithParam<SetterCase> {};

TEST_P(Setters, LeaveTheChoicesAndReportTheItems) {
  const SetterCase &c = GetParam();
  Store store = load_store(fixture("setters.ppd"));
  ASSERT_TRUE(store);
  // The order counts: in the multi-punch rows the choice has to be selected before 14 is switched
  // on and off, or there would be nothing to put aside.
  for (const Prep &p : c.prep) {
    if (p.key)
      UpdatePPDData(store.get(), p.key, p.value);
    else
      set(store.get(), p.id, p.value);
  }
  // Only the list returned by this last change is kept; whatever the preparing steps reported is
  // dropped, so a row cannot pass on a report made during its set-up.
  std::set<int> changed = ids_of(set(store.get(), c.id, c.value));
  for (const auto &[key, choice] : c.currents)
    EXPECT_EQ(current(store.get(), key.c_str()), choice) << key;
  // The list carries numbers, so each keyword goes through ToID first. A keyword without an ID
  // becomes -1 and fails here unless the list holds -1 too.
  for (const char *key : c.reported)
    EXPECT_TRUE(changed.count(ToID(key))) << key << " not reported";
  // Without this check a row with no expected keys would pass whatever was reported, as the loop
  // above has nothing to run over.
  if (c.reported.empty()) {
    EXPECT_TRUE(changed.empty());
  }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// SetterCase. With it a failing row shows its name rather than a dump of the struct's bytes.
void PrintTo(const SetterCase &c, std::ostream *out) {
  *out << c.name;
}

// The generated tests are numbered by their place in the table, so a row put in the middle shifts
// the numbers of those after it; a filter by number then picks another row.
INSTANTIATE_TEST_SUITE_P(Table, Setters, ::testing::ValuesIn(kSetters));

// These calls count as no change only while the fixture starts with A4 and color. A null value is
// likewise expected to give an empty list, not an error.
TEST(Setters, TheCurrentChoiceInAnyCaseChangesNothing) {
  Store store = load_store(fixture("setters.ppd"));
  ASSERT_TRUE(store);
  EXPECT_EQ(set(store.get(), ID_PAGESIZE, "a4"), "");
  EXPECT_EQ(set(store.get(), ID_QXCOLORMODE, "COLOR"), "");
  EXPECT_EQ(set(store.get(), ID_PAGESIZE, nullptr), "");
}

// Device values from the dialog: numbers that do not parse, do not fit or
// are not finite leave the value as it was and report nothing.
TEST(Setters, DeviceValuesRefuseBadNumbers) {
  // Where a value is refused, shown is the starting value: "abc" for 1021 reads back as "1", and
  // "nan" for 1047 as "12.700000". 1035 differs for a number out of range: it is limited, not
  // refused, so "45" reads back as "30" and "-45" as "-30". Text around the number matters too: "
  // 7 " is taken as 7, but "12abc" is refused as a whole.
  struct {
    int id;
    const char *value;
    const char *shown;  // kelpanGetData afterwards
  } const cases[] = {
      {1021, "12", "12"},
      {1021, " 7 ", "7"},
      {1021, "abc", "1"},
      {1021, "12abc", "1"},
      {1021, "", "1"},
      {1021, "99999999999", "1"},
      {1096, "-3", "-3"},
      {1047, "3.5", "3.500000"},
      {1047, "nan", "12.700000"},
      {1047, "inf", "12.700000"},
      {1047, "1e400", "12.700000"},
      {1047, "2,5", "12.700000"},
      {1035, "45", "30"},
      {1035, "-45", "-30"},
      {1035, "x", "0"},
      {1037, "49", "49"},
      {1007, "1e20", "0"},
      {1007, "4", "4"},
  };
  for (const auto &c : cases) {
    // A new store for each case, since a value accepted by the previous one would otherwise be
    // read back as the starting value of the next.
    Store store = load_store(fixture("setters.ppd"));
    ASSERT_TRUE(store);
    // The list is empty for accepted values as well, "12" for 1021 among them, so it cannot tell
    // acceptance from refusal; the read-back below does that.
    EXPECT_EQ(set(store.get(), c.id, c.value), "") << c.id << " " << c.value;
    EXPECT_EQ(take(kelpanGetData(store.get(), c.id)), c.shown)
        << c.id << " = \"" << c.value << "\"";
  }
}

// A ring of constraints and change-default rules stops, says so once on
// stderr, and leaves counts that a rebuild confirms.
TEST(RuleFaults, CyclesStopAndAreReportedOnce) {
  Store store = load_store(fixture("rules-cycle.ppd"));
  ASSERT_TRUE(store);
  ::testing::internal::CaptureStderr();
  set(store.get(), ID_QXCOLORMODE, "mono");
  // Capturing began after the load and ends here, so messages from loading or from the rebuild
  // further down are not counted.
  std::string err = ::testing::internal::GetCapturedStderr();
  std::size_t first = err.find("form a cycle");
  EXPECT_NE(first, std::string::npos) << err;
  // The search resumes one character after the first hit. If there was none, npos + 1 wraps to 0
  // and the whole text is searched again without a hit, so only the check above fails.
  EXPECT_EQ(err.find("form a cycle", first + 1), std::string::npos) << err;
  // The counts as the step-by-step updates left them. They are taken before the reset, because the
  // rebuild below works on the same store.
  auto live = counts(store.get());
  // Resetting comes before recounting from the current choices; a count that the interrupted cycle
  // added or withdrew once too often then shows up as a difference.
  ResetUIDisable(store.get());
  AllUpdatePPDData(store.get());
  EXPECT_EQ(counts(store.get()), live);
}

// Rule texts spelled in another case than the keywords act and are
// withdrawn like the keywords.
TEST(RuleFaults, RuleTextsInAnotherCaseAreWithdrawn) {
  Store store = load_store(fixture("rules-rich.ppd"));
  ASSERT_TRUE(store);
  UIOptionList *ohp = FindOptionList(store->ppd_opt->items_list, "MediaType", "OHP");
  ASSERT_NE(ohp, nullptr);
  // Compares with the case-sensitive strcmp on purpose: the constraint must be held in the
  // spelling of the keywords themselves, not in that of the rule text.
  bool spelled = false;
  for (UIConstList *c = ohp->uiconst; c; c = c->next)
    spelled =
        spelled || (std::strcmp(c->key, "QXPunch") == 0 && std::strcmp(c->option, "Left") == 0);
  EXPECT_TRUE(spelled);
  UpdatePPDDataForCancel(store.get(), "MediaType", "OHP");
  EXPECT_EQ(count_of(store.get(), "QXPunch", "Left"), 1);
  // Moving from OHP to Plain has to take back exactly what OHP added, so the count goes from 1 to
  // 0.
  UpdatePPDDataForCancel(store.get(), "MediaType", "Plain");
  EXPECT_EQ(count_of(store.get(), "QXPunch", "Left"), 0);
  // A rule whose participants are spelled twice counts each participant once.
  UpdatePPDDataForCancel(store.get(), "InputSlot", "Cas1");
  UpdatePPDDataForCancel(store.get(), "PageSize", "A3");
  // Two participants, Cas1 and A3, give 2; counting the repeated spellings would give more.
  EXPECT_EQ(count_of(store.get(), "QXStaple", "True"), 2);
  UpdatePPDDataForCancel(store.get(), "PageSize", "A4");
  // Cas1 is still selected here, yet its share is gone as well: the rule holds only while both
  // participants are chosen.
  EXPECT_EQ(count_of(store.get(), "QXStaple", "True"), 0);
}

// An item whose every choice is disabled returns to its default; the old
// choice's own constraints are withdrawn with it.
TEST(RuleFaults, AllDisabledItemReturnsToDefaultWithoutLeftovers) {
  Store store = load_store(fixture("rules-rich.ppd"));
  ASSERT_TRUE(store);
  UpdatePPDDataForCancel(store.get(), "StapleLocation", "TopLeft");
  // Proves that TopLeft does disable this choice, so that the 0 at the end means withdrawn and not
  // merely never set.
  EXPECT_EQ(count_of(store.get(), "QXFinisher", "None"), 1);
  UpdatePPDDataForCancel(store.get(), "QXStaple", "True");
  UpdatePPDDataForCancel(store.get(), "Collate", "False");
  // The default itself is disabled too, so the return to None below is the fallback for an item
  // with no free choice, not a move to a choice that is still allowed.
  EXPECT_GT(count_of(store.get(), "StapleLocation", "None"), 0);
  SetDefaultOptIfAllOptConflict(store.get());
  EXPECT_EQ(current(store.get(), "StapleLocation"), "None");
  EXPECT_EQ(count_of(store.get(), "QXFinisher", "None"), 0);
}

// The multi-punch choice is kept in a 16-byte field, cut to fit.
TEST(RuleFaults, LongMultiPunchKeywordIsCutToItsField) {
  Store store = load_store(fixture("setters.ppd"));
  ASSERT_TRUE(store);
  // The keyword has 24 characters. With a 16-byte field, 15 of them fit beside the terminator,
  // which leaves "HolesForTheLong".
  UpdatePPDData(store.get(), "QXMultiPunch", "HolesForTheLongestBinder");
  set(store.get(), 14, "true");
  set(store.get(), 14, "false");
  // strnlen keeps the read inside the field even if the terminator were missing; the text would
  // then be 16 characters long and the comparison would fail.
  EXPECT_EQ(std::string(store->ppd_opt->multi_punch,
                        strnlen(store->ppd_opt->multi_punch, MULTIPUNCH_SIZE)),
            std::string("HolesForTheLongestBinder").substr(0, MULTIPUNCH_SIZE - 1));
  EXPECT_EQ(current(store.get(), "QXMultiPunch"), "Off");
}

// The paper sources offered for inserted sheets (1121) and tab sheets
// (1122): those no installed equipment rules out (a source disabled for
// another reason stays offered), for tab sheets also not ruled out by tab
// sheets; the default source comes first when it is offered.
TEST(Setters, InsertSourcesLeaveOutWhatTheEquipmentRulesOut) {
  // In shown, the part before the colon is the source that comes first and the rest is the list on
  // offer. With None, Cas3 is not offered, so a default of Cas3 gives way to Auto. For 1122 Cas1
  // is missing even with Deck, so a default of Cas1 gives way to Auto there as well.
  struct Case {
    const char *src_option;
    const char *default_source;
    int id;
    const char *shown;
  } cases[] = {
      {"None", "Cas2", 1121, "Cas2:Auto,Cas1,Cas2"},
      {"None", "Cas2", 1122, "Cas2:Auto,Cas2"},
      {"Deck", "Cas2", 1121, "Cas2:Auto,Cas1,Cas2,Cas3"},
      {"None", "Cas3", 1121, "Auto:Auto,Cas1,Cas2"},
      {"Deck", "Cas1", 1122, "Auto:Auto,Cas2,Cas3"},
  };
  for (const Case &c : cases) {
    Store store = load_store(fixture("insert-sources.ppd"));
    ASSERT_TRUE(store);
    UpdatePPDData(store.get(), "QXSrcOption", c.src_option);
    UIItemsList *slot = FindItemsList(store->ppd_opt->items_list, "QXInsertInputSlot");
    // Overwrites the default in the loaded model, so one fixture serves all the defaults. It has
    // to happen before the read below, which works out the leading source from it.
    set_text(&slot->default_option, c.default_source);
    EXPECT_EQ(take(kelpanGetData(store.get(), c.id)), c.shown)
        << c.src_option << ", default " << c.default_source << ", " << c.id;
  }
  Store without = load_store(fixture("device-rules.ppd"));
  ASSERT_TRUE(without);
  // Here the result is a null pointer, not an empty text or a list with Auto alone, so a caller
  // has to test for it.
  EXPECT_EQ(MakeEnableInsertPosPaperSource(without.get(), 0), nullptr);
}

}  // namespace
