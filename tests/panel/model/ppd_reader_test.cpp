// The PPD reader: option groups, choices, defaults, device keyword lines,
// UI values and the four kinds of constraint lines, and unusable input.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "model-fixture.h"

using namespace telv::panel;
using telv::panel::test::choices;
using telv::panel::test::Model;
using telv::panel::test::pairs;
using telv::panel::test::read_file;

namespace {

// The fixture text is read once, while the program's static objects are being set up, and is then
// shared by the tests below. It is const, and a test that needs it builds its own Model from it,
// so a selection made in one test does not reach another.
const std::string kEvery = read_file(TEST_FIXTURES "/every-keyword.ppd");

// The expected choices are compared in order, so moving lines within a group of the fixture
// changes the results here even when the same keys remain.
TEST(PpdReaderItems, GroupsBecomeItemsInKeywordTableSpelling) {
  Model m(kEvery);
  // The lookup gives null for an item that does not exist. The ASSERT ends the test at that point,
  // before the pointer is used in the checks that follow.
  UIItemsList *page = FindItemsList(m.items(), "PageSize");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->type, UI_TYPE_PICKONE);
  EXPECT_STREQ(page->string, "Page Size");
  EXPECT_STREQ(page->default_option, "A4");
  // The vector comparison covers order as well as keys. Custom stands at the end of this list; the
  // test of size limits further down has no *CustomPageSize line and ends up without that choice.
  EXPECT_EQ(choices(m.items(), "PageSize"),
            (std::vector<std::string>{"A4Small", "A4", "A5", "Letter", "Custom"}));
  // The default names a whole keyword: A4, not A4Small that begins with it.
  ASSERT_NE(page->current_option, nullptr);
  EXPECT_STREQ(page->current_option->key, "A4");
  // One trailing blank of a choice text is dropped.
  EXPECT_STREQ(FindOptionList(m.items(), "PageSize", "Letter")->text, "US Letter");

  // "*openui *duplex" names the item as the keyword table spells it.
  UIItemsList *duplex = FindItemsList(m.items(), "Duplex");
  ASSERT_NE(duplex, nullptr);
  EXPECT_STREQ(duplex->name, "Duplex");
  EXPECT_EQ(m.ppd()->duplex_valuetype, 2);
  EXPECT_EQ(FindItemsList(m.items(), "QXTonerSaving")->type, UI_TYPE_BOOLEAN);
  // A group whose keyword the panel does not know leaves no item.
  EXPECT_EQ(FindItemsList(m.items(), "QXVendorOnly"), nullptr);
  // The parse result is the number of items, so it has to agree with the counter kept in the
  // record. QXVendorOnly is not counted; one more group with a known keyword in the fixture would
  // raise both numbers.
  EXPECT_EQ(m.ppd()->items_num, 10);
  EXPECT_EQ(m.result(), 10);
}

// The single group here has an unknown keyword and so yields no item. The list still must not be
// empty: one item named dummy, with one choice of the same name, takes the place, and the result
// is 1 rather than 0.
TEST(PpdReaderItems, FileWithoutKnownGroupGetsDummyItem) {
  Model m(
      "*PPD-Adobe: \"4.3\"\n*OpenUI *Unknown/U: PickOne\n*DefaultUnknown: A\n*Unknown A/A: "
      "\"\"\n*CloseUI: *Unknown\n");
  ASSERT_EQ(m.result(), 1);
  EXPECT_STREQ(m.items()->name, "dummy");
  EXPECT_EQ(choices(m.items(), "dummy"), std::vector<std::string>{"dummy"});
  EXPECT_EQ(m.items()->next, nullptr);
}

// A row reads its field through a function that returns text, so strings, flags, numbers and list
// lookups fit into one table and are compared in the same way.
struct DeviceCase {
  const char *what;
  std::function<std::string(PPDOptions *)> field;
  std::string expected;
};

TEST(PpdReaderDeviceKeywords, EveryKeywordReachesItsField) {
  Model m(kEvery);
  // A null pointer becomes "(absent)", since a std::string must not be built from null. This also
  // keeps a field that was not set apart from one that holds an empty text.
  auto s = [](const char *p) { return std::string(p ? p : "(absent)"); };
  auto n = [](long v) { return std::to_string(v); };
  // The functions hold s and n by reference, so the table must not outlive this test body.
  // Fractions are lost in the cast to long; the trim row therefore multiplies by ten first, and a
  // default of 3.5 reads as 35.
  const DeviceCase cases[] = {
      {"model name", [&](PPDOptions *r) { return s(r->model_name); }, "Testmaker Every Keyword"},
      {"print language", [&](PPDOptions *r) { return n(r->printer_type); }, "1"},
      {"colour device", [&](PPDOptions *r) { return n(r->color_mode); }, "1"},
      {"job accounting", [&](PPDOptions *r) { return n(r->job_account->support_jobaccount); }, "1"},
      {"user authentication", [&](PPDOptions *r) { return n(r->job_account->support_userauth); },
       "1"},
      {"bw accounting", [&](PPDOptions *r) { return n(r->job_account->show_disable_bw); }, "1"},
      {"secured print", [&](PPDOptions *r) { return n(r->job_account->support_secured); }, "1"},
      {"mail box",
       [&](PPDOptions *r) {
         // Two checks share this row: a lookup in a null list gives null, hence "(absent)", and
         // the mail box line has stored "True" in the UI values. Joined they give "(absent)True".
         return s(GetUIValue(nullptr, "x")) +
                s(FindUIValueList(r->uivalue, "EnableQXMailBox")->value);
       },
       "(absent)True"},
      {"select by", [&](PPDOptions *r) { return n(r->selectby); }, "1"},
      {"max box", [&](PPDOptions *r) { return n(r->max_boxid); }, "99"},
      {"max doc name", [&](PPDOptions *r) { return n(r->max_docname); }, "32"},
      {"max copies", [&](PPDOptions *r) { return n(r->max_copies); }, "999"},
      {"max gutter",
       [&](PPDOptions *r) {
         // The gutter limit is kept twice, as a whole number and as a floating-point one. Both
         // must be filled from the same line, hence 50/50.
         return n(r->max_gutter_value) + "/" + n(static_cast<long>(r->max_gutter_value_d));
       },
       "50/50"},
      {"media list", [&](PPDOptions *r) { return n(r->list_mediatype); }, "3"},
      {"page size list", [&](PPDOptions *r) { return n(r->list_pagesize); }, "4"},
      {"icon", [&](PPDOptions *r) { return n(r->icon_pictid); }, "7"},
      {"finish flag", [&](PPDOptions *r) { return n(r->enable_finish); }, "2"},
      {"input flag", [&](PPDOptions *r) { return n(r->enable_input); }, "5"},
      {"quality type", [&](PPDOptions *r) { return n(r->enable_quality); }, "6"},
      {"ui conf flag", [&](PPDOptions *r) { return n(r->ui_conf_flag); }, "192"},
      {"booklet offset", [&](PPDOptions *r) { return n(r->booklet_offset); }, "1"},
      {"custom size", [&](PPDOptions *r) { return n(r->custom_size); }, "1"},
      {"us type", [&](PPDOptions *r) { return n(r->us_type); }, "1"},
      {"input slot table", [&](PPDOptions *r) { return n(r->inputslot_tbl); }, "2"},
      {"shift type", [&](PPDOptions *r) { return n(r->shift_start_type); }, "1"},
      {"job note", [&](PPDOptions *r) { return n(r->job_note != nullptr); }, "1"},
      {"driver root", [&](PPDOptions *r) { return s(r->drv_root_path); }, "/opt/testmaker"},
      {"special print list", [&](PPDOptions *r) { return n(r->list_special_print_mode); }, "9"},
      {"pc file name", [&](PPDOptions *r) { return s(r->pcfilename); }, "TSTEVERY"},
      {"manufacturer", [&](PPDOptions *r) { return s(r->manufacturer); }, "Testmaker"},
      {"nickname", [&](PPDOptions *r) { return s(r->nickname); }, "Testmaker Every Keyword, 1.0"},
      {"pdl type", [&](PPDOptions *r) { return s(r->pdl_type); }, "TELV"},
      {"icon path", [&](PPDOptions *r) { return s(r->printer_icon_path); },
       "/opt/testmaker/icon.png"},
      {"account name, first line wins", [&](PPDOptions *r) { return s(r->account_name); }, "first"},
      {"duplex table", [&](PPDOptions *r) { return n(r->tbl_duplex); }, "1"},
      {"protected value",
       [&](PPDOptions *r) {
         return s(FindUIValueList(r->uivalue, "QX_Prot_DisableCustomRect")->value);
       },
       "Landscape"},
      {"trim default", [&](PPDOptions *r) { return n(static_cast<long>(r->adjust_trim_d * 10)); },
       "35"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports all wrong fields, and the
  // row's label tells which they are.
  for (const DeviceCase &c : cases) EXPECT_EQ(c.field(m.ppd()), c.expected) << c.what;
}

// The number is taken from the quoted part of the line: "999" in quotes gives 999, while the bare
// 999 gives 0.
TEST(PpdReaderDeviceKeywords, UnquotedNumbersReadAsZero) {
  const std::pair<const char *, int> cases[] = {{"*QXMaxCopies: 999", 0},
                                                {"*QXMaxCopies: \"999\"", 999}};
  for (const auto &[line, expected] : cases) {
    // The keyword line is the whole file, with no header and no option group, so device keywords
    // are read independently of both.
    Model m(std::string(line) + "\n");
    EXPECT_EQ(m.ppd()->max_copies, expected) << line;
  }
}

TEST(PpdReaderUiValues, ValuesFlagsAndCustomSizeLimits) {
  Model m(kEvery);
  UIValueList *v = FindUIValueList(m.ppd()->uivalue, "qxmaxguttershiftnum");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->value, "20.5");
  EXPECT_EQ(v->flag, 1);
  EXPECT_EQ(FindUIValueList(m.ppd()->uivalue, "EnableQXOffsetNum")->flag, 0);
  // A line that ends before its ")" adds nothing.
  EXPECT_EQ(FindUIValueList(m.ppd()->uivalue, "QXUnterminated"), nullptr);
  // The first five values are split out of the two *ParamCustomPageSize lines. With the numbers
  // written out in the next test, "Width: 1 points 216 864" gives the unit points, the minimum 216
  // and the maximum 864. QXPaperWidth starts at 0, before a custom size is chosen.
  const std::pair<const char *, const char *> limits[] = {
      {"QXUIMinWidth", "216"},   {"QXUIMaxWidth", "864"},    {"QXUIMinHeight", "360"},
      {"QXUIMaxHeight", "1296"}, {"QXUISizeUnit", "points"}, {"QXPaperWidth", "0"}};
  for (const auto &[name, value] : limits) {
    UIValueList *l = FindUIValueList(m.ppd()->uivalue, name);
    ASSERT_NE(l, nullptr) << name;
    EXPECT_STREQ(l->value, value) << name;
  }
  // The first definition of a name wins.
  EXPECT_EQ(AddUIValueList(m.ppd(), "EnableQXOffsetNum", "False", 0), 1);
  // The call above returned 1 because the name was already in the list. The second look makes sure
  // that "False" did not replace the stored "True".
  EXPECT_STREQ(FindUIValueList(m.ppd()->uivalue, "EnableQXOffsetNum")->value, "True");
}

TEST(PpdReaderUiValues, SizeLimitsWithoutTrueCustomPageSizeAreDropped) {
  // Both size lines are complete, but the text has no *CustomPageSize line. The limits depend on
  // that announcement and not on their own lines alone.
  Model m(
      "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*CloseUI: "
      "*PageSize\n"
      "*ParamCustomPageSize Width: 1 points 216 864\n*ParamCustomPageSize Height: 2 points 360 "
      "1296\n");
  for (const char *name :
       {"QXUIMinWidth", "QXUIMaxWidth", "QXUIMinHeight", "QXUIMaxHeight", "QXUISizeUnit"})
    EXPECT_EQ(FindUIValueList(m.ppd()->uivalue, name), nullptr) << name;
  EXPECT_EQ(choices(m.items(), "PageSize"), std::vector<std::string>{"A4"});
}

// A *UIConstraints line hangs its second pair on the choice named first and leaves the second
// choice untouched. A rule meant to work both ways therefore needs two lines.
TEST(PpdReaderConstraints, EachLineActsInItsOwnDirection) {
  Model m(kEvery);
  EXPECT_EQ(pairs(FindOptionList(m.items(), "PageSize", "A5")->uiconst),
            std::vector<std::string>{"QXFinisher=Staple"});
  // Choices of other keywords never constrain the paper size.
  EXPECT_EQ(FindOptionList(m.items(), "QXFinisher", "None")->uiconst, nullptr);
  EXPECT_EQ(pairs(FindOptionList(m.items(), "QXPuncher", "None")->uiconst),
            std::vector<std::string>{"QXPunch=Left"});
  // A first key without choice has no effect.
  for (UIOptionList *o = FindItemsList(m.items(), "Duplex")->opt_lists; o; o = o->next)
    EXPECT_EQ(o->uiconst, nullptr);
}

// QXPunch is a prefix of QXPuncher, and the longer name is defined first. A comparison over the
// length of the shorter word would stop at the wrong item and put the constraint there.
TEST(PpdReaderConstraints, KeysMatchWholeKeywords) {
  // QXPunch must not be taken for QXPuncher, nor the other way round.
  Model m(
      "*OpenUI *QXPuncher: PickOne\n*DefaultQXPuncher: None\n*QXPuncher None/N: \"\"\n*CloseUI: "
      "*QXPuncher\n"
      "*OpenUI *QXPunch: PickOne\n*DefaultQXPunch: None\n*QXPunch None/N: \"\"\n*QXPunch Left/L: "
      "\"\"\n"
      "*CloseUI: *QXPunch\n*UIConstraints: *QXPunch Left *QXPuncher None\n");
  EXPECT_EQ(pairs(FindOptionList(m.items(), "QXPunch", "Left")->uiconst),
            std::vector<std::string>{"QXPuncher=None"});
  EXPECT_EQ(FindOptionList(m.items(), "QXPuncher", "None")->uiconst, nullptr);
}

TEST(PpdReaderConstraints, MakerRulesGoToEveryCondition) {
  Model m(kEvery);
  // A rule with several conditions is stored once on each condition's choice, and that copy lists
  // the other conditions still to be met. Here mono waits for DuplexTumble, and below DuplexTumble
  // waits for mono, so the rule is found whichever is selected last.
  UIExtRule *mono = FindOptionList(m.items(), "QXColorMode", "mono")->uiconflict;
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(pairs(mono->conditions), std::vector<std::string>{"Duplex=DuplexTumble"});
  EXPECT_EQ(pairs(mono->targets), std::vector<std::string>{"QXPunch=Left"});
  UIExtRule *tumble = FindOptionList(m.items(), "Duplex", "DuplexTumble")->uiconflict;
  ASSERT_NE(tumble, nullptr);
  EXPECT_EQ(pairs(tumble->conditions), std::vector<std::string>{"QXColorMode=mono"});

  // Rules that change a default have their own list, uichgdef. With no further condition the list
  // of conditions is null, and mono alone is enough to trigger the target.
  UIExtRule *change = FindOptionList(m.items(), "QXColorMode", "mono")->uichgdef;
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->conditions, nullptr);
  EXPECT_EQ(pairs(change->targets), std::vector<std::string>{"QXTonerSaving=True"});

  UIExtRule *cups = FindOptionList(m.items(), "MediaType", "OHP")->uiconflict;
  ASSERT_NE(cups, nullptr);
  EXPECT_EQ(cups->conditions, nullptr);
  EXPECT_EQ(pairs(cups->targets), std::vector<std::string>{"Duplex=DuplexNoTumble"});
}

// The change list names the items by ID: 22 is QXFinisher and 1 is PageSize. It holds the item
// whose choice was disabled as well as the one that was set.
TEST(PpdReaderConstraints, SelectingAChoiceMarksAndReportsItsTargets) {
  Model m(kEvery);
  EXPECT_EQ(GetDisableOpt(m.items(), "QXFinisher", "Staple"), 0);
  EXPECT_EQ(m.set(1, "A5"), "22,1");
  EXPECT_EQ(GetDisableOpt(m.items(), "QXFinisher", "Staple"), 1);
  // The text is the current choice, a colon, then the choices with their disable counts in angle
  // brackets. Staple shows 1 because A5 is selected.
  EXPECT_EQ(m.get(22), "None:None<0>,Staple<1>");
  // Choice keys are compared with regard to case, so "a5" changes nothing. A5 stays current, which
  // is why the step to A4 below still has a mark to release and reports 22 again.
  EXPECT_EQ(m.set(1, "a5"), "(absent)");
  EXPECT_EQ(m.set(1, "A4"), "22,1");
  EXPECT_EQ(GetDisableOpt(m.items(), "QXFinisher", "Staple"), 0);
}

TEST(PpdReaderConstraints, ConflictRuleCountsEveryParticipant) {
  Model m(kEvery);
  // QXColorMode mono and Duplex DuplexTumble together disable QXPunch Left;
  // the uninstalled puncher disables it once already.
  const int base = GetDisableOpt(m.items(), "QXPunch", "Left");
  EXPECT_EQ(base, 1);
  m.set(17, "mono");
  EXPECT_EQ(GetDisableOpt(m.items(), "QXPunch", "Left"), base);
  UpdatePPDData(m.store(), "Duplex", "DuplexTumble");
  // Both copies of the rule now have their conditions met, and each adds one mark: 1 from the
  // puncher plus 2 makes 3. Leaving mono must take back both marks, or the count would drift with
  // repeated changes.
  EXPECT_EQ(GetDisableOpt(m.items(), "QXPunch", "Left"), base + 2);
  UpdatePPDData(m.store(), "QXColorMode", "color");
  EXPECT_EQ(GetDisableOpt(m.items(), "QXPunch", "Left"), base);
}

TEST(PpdReaderConstraints, ChangeDefaultRulesSelectTheirTargetsUntilDeleted) {
  Model m(kEvery);
  EXPECT_STREQ(FindCurrOpt(m.items(), "QXTonerSaving"), "False");
  EXPECT_EQ(m.set(17, "mono"), "17,21");
  EXPECT_STREQ(FindCurrOpt(m.items(), "QXTonerSaving"), "True");
  m.set(17, "color");
  // Toner saving is put back by hand, so that the last check can tell whether selecting mono moved
  // it again after the rules were deleted.
  m.set(21, "False");
  kelpanDeleteChangeDefault(m.store());
  EXPECT_EQ(m.set(17, "mono"), "17");
  EXPECT_STREQ(FindCurrOpt(m.items(), "QXTonerSaving"), "False");
}

// Files that are not what a PPD should be: the reader finishes with a
// clear result.
TEST(PpdReaderBadInput, UnusableFilesGiveAResultWithoutCrash) {
  // The default is named before any choice has been read, and it is the last of the ten thousand,
  // so it can be resolved only once the group's choices are known.
  std::string ten_thousand = "*OpenUI *MediaType: PickOne\n*DefaultMediaType: M9999\n";
  for (int i = 0; i < 10000; ++i)
    ten_thousand += "*MediaType M" + std::to_string(i) + "/Media " + std::to_string(i) + ": \"\"\n";
  ten_thousand += "*CloseUI: *MediaType\n";
  std::string binary;
  // The factor is odd, so 256 steps in a row produce each byte value once, NUL, newline and quote
  // among them. The 4096 bytes repeat that pattern 16 times and are the same in every run.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xFF));
  // The 9 characters kept after the match are "*PageSize", so the text ends on a keyword without a
  // choice. The marker has to stay in the fixture: find would otherwise return npos, and adding 9
  // wraps round to 8.
  std::string truncated = kEvery.substr(0, kEvery.find("*PageSize A5/A5") + 9);
  struct Case {
    const char *what;
    std::string text;
    int items;
    int page_size_choices;
  };
  // The row with NUL bytes passes an explicit length, because a string built from the bare literal
  // would end at the first NUL. In the row without CloseUI, the next OpenUI still begins a second
  // item.
  const Case cases[] = {
      {"empty", "", 1, 0},
      {"binary", binary, 1, 0},
      {"NUL bytes",
       std::string(
           "*OpenUI *PageSize: PickOne\n*PageSize A4/A\0 4: \"\"\n*PageSize\0 A5/A5: \"\"\n", 62),
       1, 1},
      {"1 MB line",
       "*OpenUI *PageSize: PickOne\n*PageSize A4/" + std::string(1 << 20, 'x') + ": \"\"\n", 1, 1},
      {"OpenUI without CloseUI",
       "*OpenUI *PageSize: PickOne\n*PageSize A4/A4: \"\"\n*OpenUI *Duplex: PickOne\n*Duplex "
       "None/N: \"\"\n",
       2, 1},
      {"truncated (custom size announced before the cut)", truncated, 1, 3},
      {"ten thousand choices", ten_thousand, 1, 0},
  };
  for (const Case &c : cases) {
    Model m(c.text);
    EXPECT_EQ(m.result(), c.items) << c.what;
    EXPECT_EQ(static_cast<int>(choices(m.items(), "PageSize").size()), c.page_size_choices)
        << c.what;
  }
  Model many(ten_thousand);
  EXPECT_EQ(FindItemsList(many.items(), "MediaType")->num_options, 10000);
  EXPECT_STREQ(FindCurrOpt(many.items(), "MediaType"), "M9999");
  std::string list = many.get(2);
  // The first 16 characters are enough to show that the default is current and that the choices
  // keep the order of the file, starting at M0.
  EXPECT_EQ(list.substr(0, 16), "M9999:M0<0>,M1<0");
  Model longline("*OpenUI *PageSize: PickOne\n*PageSize A4/" + std::string(1 << 20, 'x') +
                 ": \"\"\n");
  // The text must have its full length of 1048576 characters, so no fixed line buffer may cut it.
  EXPECT_EQ(std::strlen(FindOptionList(longline.items(), "PageSize", "A4")->text),
            std::size_t{1} << 20);
}

// A path that cannot be opened gives -1, while a null path gives 1. A caller that tests for a
// negative result, as load_store does, takes only the first as a failure.
TEST(PpdReaderBadInput, MissingFileFailsParse) {
  PPDOptions record{};
  EXPECT_EQ(ParsePPD(&record, "/nonexistent/telv-panel.ppd"), -1);
  EXPECT_EQ(ParsePPD(&record, nullptr), 1);
}

}  // namespace
