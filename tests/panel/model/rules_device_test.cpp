// The built-in device rules, one case per line: a set-up of UI values, CUPS
// options and choices, the counts it must give, and a change that must
// release them again.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rules-fixture.h"

using namespace telv::panel;
using namespace telv::panel::test;

namespace {

// One change: a UI value, a CUPS option by ID, or a choice.
struct Act {
  // The kind decides which fields run() reads: Ui and Choice use key and value, Cups uses id,
  // value and absent. The helpers below fill the struct by position, so the order of the fields
  // must not change.
  enum Kind { Ui, Cups, Choice } kind;
  std::string key;
  std::string value;
  int id = 0;
  bool absent = false;  // set with no value at all
};
Act ui(const char *name, const char *value) {
  return {Act::Ui, name, value};
}
// The key stays empty because kelpanSetData finds its target by number alone.
Act cups(int id, const char *value) {
  return {Act::Cups, "", value, id};
}
Act choose(const char *key, const char *choice) {
  return {Act::Choice, key, choice};
}
// A value the device reports (brands, profiles), set by its ID.
Act device(int id, const char *value) {
  // A null value cannot be held in a std::string, so it is stored as an empty text with absent
  // set. That keeps "no value" apart from "empty value", and run() turns it back into a null
  // pointer.
  return {Act::Cups, "", value ? value : "", id, value == nullptr};
}
// The rule cases use these two as opposites: the brand with SHAPE:2 disables interleaf sheets
// while paper is selected by type, and the one with SHAPE:0 releases them.
const char *const kEnvelopeBrand = "ID:2,NAME:ENVELOPE,WEIGHT:90,SURFACE:0,SHAPE:2,COLOR:0";
const char *const kPlainBrand = "ID:1,NAME:PLAIN,WEIGHT:80,SURFACE:0,SHAPE:0,COLOR:0";

// Both kelpan setters return an allocated change list that belongs to the caller. The cases look
// only at the counts, so the list is freed at once.
void run(KelpanData *store, const Act &a) {
  switch (a.kind) {
    case Act::Ui:
      std::free(kelpanSetValue(store, a.key.c_str(), a.value.c_str()));
      break;
    case Act::Cups:
      std::free(kelpanSetData(store, a.id, a.absent ? nullptr : a.value.c_str()));
      break;
    case Act::Choice:
      // This variant applies the choice without moving other items, as the revert step of the
      // property test also relies on. The choices named in a set-up thus stay as the case made
      // them.
      UpdatePPDDataForCancel(store, a.key.c_str(), a.value.c_str());
      break;
  }
}

// The steps of the set-up run in the order written, and the counts are exact, so an entry of 0 is
// a real check that a rule does not reach that choice.
struct RuleCase {
  const char *name;
  // The value replaces the store's ui_conf_flag, whose bits switch groups of built-in rules on and
  // off.
  int flag;
  std::vector<Act> setup;
  // "Key/Choice" -> count after the set-up; "profile:Key/Choice" names a
  // choice of the device-reported profile items.
  std::map<std::string, int> counts;
  std::vector<Act> release;  // after these every count above is 0
};

// All eight low bits are set. A case clears one of them to show its group resting: kAll & ~16 is
// 239 and stops the output profile group. The cases with flag 0 cover rules that work without any
// of these bits.
const int kAll = 255;

// Most cases pair a set-up that triggers a rule with one change that ends it. Under class 3, a
// custom page of 400 by 600 gives Cas1 and Cas2 one mark; widening it to 500 while Custom is
// current takes both back, so a size change must undo the marks of the old size first. A count of
// 2, as for DuplexFront under class 19, means that the rule marks the choice twice and must
// release it twice. Cases with an empty release list expect zeros from the start.
const std::vector<RuleCase> kCases = {
    {"custom size class 3 outside its box disables Cas1 and Cas2",
     kAll,
     {ui("QXUIConfCustomSize", "3"), ui("QXPaperWidth", "400"), ui("QXPaperHeight", "600"),
      choose("PageSize", "Custom")},
     {{"InputSlot/Cas1", 1}, {"InputSlot/Cas2", 1}, {"InputSlot/Cas3", 0}},
     {choose("PageSize", "A4")}},
    {"the same with the custom size bit clear does nothing",
     kAll & ~2,
     {ui("QXUIConfCustomSize", "3"), ui("QXPaperWidth", "400"), ui("QXPaperHeight", "600"),
      choose("PageSize", "Custom")},
     {{"InputSlot/Cas1", 0}, {"InputSlot/Cas2", 0}},
     {}},
    {"custom size class 1 too long disables duplex and Cas2 to Cas4",
     kAll,
     {ui("QXUIConfCustomSize", "1"), ui("QXPaperWidth", "600"), ui("QXPaperHeight", "1300"),
      choose("PageSize", "Custom")},
     {{"Duplex/True", 1},
      {"InputSlot/Cas1", 0},
      {"InputSlot/Cas2", 1},
      {"InputSlot/Cas3", 1},
      {"InputSlot/Cas4", 1}},
     {ui("QXUIConfCustomSize", "0")}},
    {"a width change while Custom is current moves the marks with it",
     kAll,
     {ui("QXUIConfCustomSize", "3"), ui("QXPaperWidth", "400"), ui("QXPaperHeight", "600"),
      choose("PageSize", "Custom"), ui("QXPaperWidth", "500")},
     {{"InputSlot/Cas1", 0}, {"InputSlot/Cas2", 0}},
     {}},
    {"class 4 beyond 1296 points also disables 1200 dpi",
     kAll,
     {ui("QXUIConfCustomSize", "4"), ui("QXPaperWidth", "600"), ui("QXPaperHeight", "1400"),
      choose("PageSize", "Custom")},
     {{"InputSlot/Cas1", 1},
      {"InputSlot/Cas2", 1},
      {"QXDuplex/True", 1},
      {"QXFeedCustomHorizontally/True", 1},
      {"Resolution/1200", 1}},
     {choose("PageSize", "Letter")}},
    {"class 14 narrow paper disables the lower cassettes and duplex",
     kAll,
     {ui("QXUIConfCustomSize", "14"), ui("QXPaperWidth", "300"), ui("QXPaperHeight", "600"),
      choose("PageSize", "Custom")},
     {{"InputSlot/Cas1", 0},
      {"InputSlot/Cas2", 1},
      {"InputSlot/Cas4", 1},
      {"QXDuplex/True", 1},
      {"InputSlot/Auto", 0},
      {"Resolution/1200", 0}},
     {ui("QXPaperWidth", "595.2"), ui("QXPaperHeight", "842")}},
    {"class 18 inside either box disables output adjustment off",
     kAll,
     {ui("QXUIConfCustomSize", "18"), ui("QXPaperWidth", "500"), ui("QXPaperHeight", "800"),
      choose("PageSize", "Custom")},
     {{"QXOutputAdjustment/False", 1}},
     {ui("QXPaperWidth", "700")}},
    {"class 19 counts each mention of the duplex choices",
     kAll,
     {ui("QXUIConfCustomSize", "19"), ui("QXPaperWidth", "600"), ui("QXPaperHeight", "1300"),
      choose("PageSize", "Custom")},
     {{"QXDuplex/DuplexFront", 2},
      {"QXDuplex/DuplexBack", 2},
      {"MediaType/ENVELOPE", 1},
      {"MediaType/ENVELOPEH", 1},
      {"Resolution/1200", 1}},
     {ui("QXElongateMinHeight", "2000"), ui("QXPaperHeight", "1000")}},
    {"paper source class 1, wide paper in a cassette cannot feed sideways",
     kAll,
     {ui("QXUIConfInputSlot", "1"), ui("QXPaperWidth", "700"), ui("QXPaperHeight", "600"),
      choose("InputSlot", "Cas1")},
     {{"QXFeedCustomHorizontally/True", 1}, {"QXFeedCustomHorizontally/False", 0}},
     {ui("QXPaperWidth", "300"), ui("QXPaperHeight", "300")}},
    {"paper source class 2, manual feed of a narrow sheet",
     kAll,
     {ui("QXUIConfInputSlot", "2"), ui("QXPaperWidth", "300"), ui("QXPaperHeight", "700"),
      choose("InputSlot", "Manual")},
     {{"QXDuplex/True", 1}, {"QXFeedCustomHorizontally/True", 1}},
     {ui("QXUIConfInputSlot", "0")}},
    {"duplex class 2 with a narrow sheet",
     kAll,
     {ui("QXUIConfQXDuplex", "2"), ui("QXPaperWidth", "450"), ui("QXPaperHeight", "600"),
      choose("QXDuplex", "True")},
     {{"QXFeedCustomHorizontally/True", 1}, {"InputSlot/Cas2", 1}, {"InputSlot/Cas4", 1}},
     {choose("QXDuplex", "False")}},
    {"interleaf paper with copies and no collation",
     kAll,
     {cups(ID_QXCOPIES, "3"), choose("Collate", "False")},
     {{"QXPaperSelection/Interleaf", 1}},
     {cups(ID_QXCOPIES, "1")}},
    {"interleaf paper is released by collating",
     kAll,
     {cups(ID_QXCOPIES, "3"), choose("Collate", "False")},
     {{"QXPaperSelection/Interleaf", 1}},
     {choose("Collate", "True")}},
    {"N-up against inserts and cover printing",
     kAll,
     {cups(ID_NUMBER_UP, "4 Page per Sheet")},
     {{"QXFrontPrintOn/Front", 1},
      {"QXFrontPrintOn/Both", 1},
      {"QXFrontPrintOn/Off", 0},
      {"QXBackPrintOn/Back", 1},
      {"QXBackPrintOn/Off", 0},
      {"QXInsertSheet/True", 1}},
     {cups(ID_NUMBER_UP, "1 Page per Sheet")}},
    {"landscape output on bond paper cannot be stapled",
     kAll,
     {cups(2006, "4"), cups(ID_NUMBER_UP, "1 Page per Sheet"), choose("QXSelectBy", "PaperType"),
      choose("MediaType", "BOND")},
     {{"QXStaple/True", 1}},
     {cups(ID_NUMBER_UP, "2 Page per Sheet")}},
    {"landscape stapling rule released by plain paper",
     kAll,
     {cups(2006, "4"), choose("QXSelectBy", "PaperType"), choose("MediaType", "HEAVY2")},
     {{"QXStaple/True", 1}},
     {choose("MediaType", "PLAIN")}},
    {"perceptual RGB matching disables every reported output profile",
     kAll,
     {device(1062, "P1,P2"), choose("QXRGBMatchingMethod", "Perceptual")},
     {{"profile:QXOutputProfile/P1", 1},
      {"profile:QXOutputProfile/P2", 1},
      {"QXOutputProfile/P1", 0},
      {"QXOutputProfile/Default", 0}},
     {choose("QXRGBMatchingMethod", "Saturation")}},
    {"the output profile group with its bit clear does nothing",
     kAll & ~16,
     {device(1062, "P1"), choose("QXRGBMatchingMethod", "Perceptual")},
     {{"profile:QXOutputProfile/P1", 0}},
     {}},
    {"matching on the monitor disables the reported monitor profiles",
     kAll,
     {device(1059, "M1,M2"), choose("QXMatchingMode", "Monitor")},
     {{"profile:QXMonitorProfile/M1", 1},
      {"profile:QXMonitorProfile/M2", 1},
      {"profile:QXImageMonitorProfile/M1", 1},
      {"QXMonitorProfile/Off", 0}},
     {choose("QXMatchingMode", "Printer")}},
    {"the monitor profile group with its bit clear does nothing",
     kAll & ~32,
     {device(1059, "M1"), choose("QXMatchingMode", "Monitor")},
     {{"profile:QXMonitorProfile/M1", 0}},
     {}},
    {"without reported profiles the profile groups and the line-text rule rest",
     kAll,
     {choose("QXRGBMatchingMethod", "Perceptual"), choose("QXMatchingMode", "Monitor"),
      choose("QXOutputProfile", "Off")},
     {{"QXOutputProfile/Off", 0}, {"QXMonitorProfile/Off", 0}, {"QXPrioritizeLineText/True", 0}},
     {}},
    {"a reported output profile disables line-text priority except False",
     0,
     {device(1062, "P1"), choose("QXOutputProfile", "P1")},
     {{"QXPrioritizeLineText/True", 1},
      {"QXPrioritizeLineText/Auto", 1},
      {"QXPrioritizeLineText/False", 0}},
     {choose("QXOutputProfile", "Default")}},
    {"the line-text rule also follows the PPD's own output profiles",
     0,
     {device(1062, "P1"), choose("QXOutputProfile", "Off")},
     {{"QXPrioritizeLineText/True", 1}, {"QXPrioritizeLineText/Auto", 1}},
     {device(1062, nullptr), choose("QXOutputProfile", "Default")}},
    {"an insert-shaped brand while selecting by type disables interleaf sheets",
     0,
     {choose("QXSelectBy", "PaperType"), device(1050, kEnvelopeBrand)},
     {{"QXInterleafSheet/True", 1}, {"QXInterleafSheet/False", 0}},
     {device(1050, kPlainBrand)}},
    {"the brand rule ends with selection by source",
     0,
     {device(1050, kEnvelopeBrand), choose("QXSelectBy", "PaperType")},
     {{"QXInterleafSheet/True", 1}},
     {choose("QXSelectBy", "PaperSource")}},
    {"the current brand follows a media type set by its ID",
     0,
     {choose("QXSelectBy", "PaperType"), device(2, "ENVELOPE")},
     {{"QXInterleafSheet/True", 1}},
     {device(2, "BOND")}},
};

// The count of "Key/Choice", or of "profile:Key/Choice" among the profile
// items; -1 when there is no such choice.
int count_named(KelpanData *store, std::string name) {
  UIItemsList *items = store->ppd_opt->items_list;
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The name was passed by value, which lets the 8 characters of "profile:" be cut off without
  // touching the caller's text.
  if (name.rfind("profile:", 0) == 0) {
    name.erase(0, 8);
    items = store->ppd_opt->profile_items;
  }
  // The name is split at its first slash: "profile:QXOutputProfile/P1" has lost its prefix by now
  // and gives the key QXOutputProfile and the choice P1, looked up among the profile items.
  std::string key = name.substr(0, name.find('/'));
  std::string opt = name.substr(name.find('/') + 1);
  // An unknown choice gives -1, so a misspelt name in the table fails even where the expected
  // count is 0.
  return GetDisableOpt(items, key.c_str(), opt.c_str());
}

// The class adds nothing to the gtest base; it gives the table test its suite name and parameter
// type. The plain TESTs further down share the name but do not derive from it.
class DeviceRules : public ::testing::TestWithParam<RuleCase> {};

// Each case gets a store of its own, since marks and choices left by one case would alter the
// counts of the next.
TEST_P(DeviceRules, SetUpGivesTheCountsAndTheReleaseTakesThemBack) {
  const RuleCase &c = GetParam();
  Store store = load_store(fixture("device-rules.ppd"));
  ASSERT_TRUE(store);
  // load_store has already built the counts under the flag read from the PPD. After the flag is
  // replaced, the counts are reset and built again from the current choices; without the reset,
  // the old marks would remain under the new ones.
  store->ppd_opt->ui_conf_flag = c.flag;
  ResetUIDisable(store.get());
  AllUpdatePPDData(store.get());
  for (const Act &a : c.setup) run(store.get(), a);
  for (const auto &[choice, n] : c.counts) EXPECT_EQ(count_named(store.get(), choice), n) << choice;
  // Without release steps there is nothing to take back, and the check for zero below would only
  // repeat the one above.
  if (c.release.empty()) return;
  for (const Act &a : c.release) run(store.get(), a);
  // The same names are checked again, those expected at 0 before included, so a release that takes
  // away too much shows up as a negative count.
  for (const auto &[choice, n] : c.counts)
    EXPECT_EQ(count_named(store.get(), choice), 0) << choice << " after release";
}

// gtest finds this function through the type of its argument, so it has to stay in the namespace
// of RuleCase. A failure then shows the case's sentence instead of the raw bytes of the struct.
void PrintTo(const RuleCase &c, std::ostream *out) {
  *out << c.name;
}

// The tests are numbered by their place in the table, so a case inserted in the middle shifts the
// numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Table, DeviceRules, ::testing::ValuesIn(kCases));

// MarkDisableFeedCustom: sideways feeding of a wide sheet is never
// possible; mode "False" also disables feeding it upright.
TEST(DeviceRules, FeedCustomMarksByWidthAndMode) {
  // A sheet wider than high marks True in both modes: 600 by 400 gives 1 and 0. Otherwise mode
  // "False" marks the choice False and "Both" marks neither. The square sheet of 500 by 500 falls
  // on that second side, which fixes the comparison as strictly wider.
  struct {
    double width, height;
    const char *mode;
    int on_true, on_false;
  } const cases[] = {
      {600, 400, "Both", 1, 0},  {600, 400, "False", 1, 0}, {400, 600, "Both", 0, 0},
      {400, 600, "False", 0, 1}, {500, 500, "False", 0, 1},
  };
  for (const auto &c : cases) {
    Store store = load_store(fixture("device-rules.ppd"));
    ASSERT_TRUE(store);
    // With the flag at 0, the counts reset and no rebuild after it, the marks seen below come from
    // the one direct call.
    store->ppd_opt->ui_conf_flag = 0;
    ResetUIDisable(store.get());
    MarkDisableFeedCustom(store.get(), "QXFeedCustomHorizontally", c.mode, +1, c.width, c.height);
    EXPECT_EQ(count_of(store.get(), "QXFeedCustomHorizontally", "True"), c.on_true)
        << c.width << "x" << c.height << " " << c.mode;
    EXPECT_EQ(count_of(store.get(), "QXFeedCustomHorizontally", "False"), c.on_false)
        << c.width << "x" << c.height << " " << c.mode;
  }
}

// A rule that disables the current choice moves the item off it, and the
// change list names the items whose counts changed.
TEST(DeviceRules, DisablingTheCurrentChoiceMovesTheItem) {
  Store store = load_store(fixture("device-rules.ppd"));
  ASSERT_TRUE(store);
  // Front has to be current before the N-up change, or the rule would have no choice to move the
  // item away from.
  UpdatePPDDataForCancel(store.get(), "QXFrontPrintOn", "Front");
  std::string changed = set(store.get(), ID_NUMBER_UP, "4 Page per Sheet");
  EXPECT_EQ(current(store.get(), "QXFrontPrintOn"), "Off");
  // The exact list is left open; it is enough that the change is reported, because an empty list
  // would tell the caller that nothing needs redrawing.
  EXPECT_NE(changed, "");
  // The mark on Front stays after the item has moved to Off. It belongs to the N-up setting and
  // not to the choice that was current.
  EXPECT_EQ(count_of(store.get(), "QXFrontPrintOn", "Front"), 1);
}

// A profile the device reports again keeps the marks of the rules on it:
// the marks go with the replaced choices and come back on the new ones.
TEST(DeviceRules, ProfilesReportedAgainKeepTheirMarks) {
  Store store = load_store(fixture("device-rules.ppd"));
  ASSERT_TRUE(store);
  // The matching method is chosen before any profile has been reported, so the rule has to mark
  // choices that arrive later.
  UpdatePPDData(store.get(), "QXRGBMatchingMethod", "Perceptual");
  set(store.get(), 1062, "P1,P2");
  ASSERT_EQ(count_named(store.get(), "profile:QXOutputProfile/P1"), 1);
  set(store.get(), 1062, "P1,P3");
  // P1 is in both reports and P3 only in the second, yet both must count exactly 1. A P1 at 2
  // would mean that the mark was added again without the old one being taken off.
  for (const char *p : {"profile:QXOutputProfile/P1", "profile:QXOutputProfile/P3"})
    EXPECT_EQ(count_named(store.get(), p), 1) << p;
  // Ending the rule must bring the new choices to 0, which shows that the marks put on at the
  // second report are the ones being released.
  UpdatePPDData(store.get(), "QXRGBMatchingMethod", "Saturation");
  for (const char *p : {"profile:QXOutputProfile/P1", "profile:QXOutputProfile/P3"})
    EXPECT_EQ(count_named(store.get(), p), 0) << p;
}

}  // namespace
