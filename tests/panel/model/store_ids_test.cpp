// Option IDs and keys, the update list, the string helpers and numbers in
// a comma-decimal locale.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstring>
#include <set>
#include <string>

#include "model-fixture.h"

using namespace telv::panel;
using telv::panel::test::Model;

namespace {

// Both sets rely on insert() reporting false for a value already present, so a repeated ID or name
// fails at the row that repeats it.
TEST(OptionIdTables, ShapesAndNamesHold) {
  std::set<int> ids;
  std::set<std::string> names;
  for (const IDInfo &row : g_IDs) {
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(std::strncmp(row.name, "ID_", 3), 0) << row.name;
  }
  // The count includes the closing null entry, and the next table closes with an ID of -1 in the
  // same way. A new row belongs before these end marks.
  EXPECT_EQ(items_table[ITEMS_TABLE_COUNT - 1], nullptr);
  EXPECT_EQ(IDKeyDevOptionTbl[IDKEY_DEV_OPTION_COUNT - 1].id, -1);
  // PPD IDs are named after their keyword unless spelled otherwise.
  const std::pair<int, const char *> named[] = {
      {17, "ID_QXCOLORMODE"},           {61, "ID_QXSPECIALPRINTINGMODE"},
      {153, "ID_QXINSLOT1MEDIATYPE"},   {313, "ID_QXSADDLEFOLDSHEETSNUM_L"},
      {1135, "ID_DEVICE_INFO_BOTTOM"},  {2011, "ID_PRINTERNAME"},
      {2508, "ID_BOTTON_EVENT_BOTTOM"}, {336, "ID_QXPRINTGRADE"}};
  for (const auto &[id, name] : named) {
    // Points into g_IDs itself, because the loop below binds by reference; it therefore stays
    // valid after the loop, and null means that the ID has no row.
    const IDInfo *row = nullptr;
    for (const IDInfo &r : g_IDs)
      if (r.id == id) row = &r;
    ASSERT_NE(row, nullptr) << id;
    EXPECT_STREQ(row->name, name);
  }
  // Gaps in the numbering: these two IDs must not be given a row.
  EXPECT_EQ(ids.count(304), 0u);
  EXPECT_EQ(ids.count(1123), 0u);
}

// The two directions are not mirror images. 2011 yields no keyword, yet "PrinterName" yields 2011.
// Keywords are matched with their case, so "userauthentication" gives -1 although
// "UserAuthentication" gives 1126.
TEST(OptionIdKeys, KeysOfIdsAndIdsOfKeys) {
  const std::pair<int, const char *> keys[] = {
      {0, nullptr},        {1, "PageSize"},    {336, "QXPrintGrade"}, {337, nullptr},
      {1004, "QXDocName"}, {1059, nullptr},    {1011, nullptr},       {2001, "QXCopies"},
      {2011, nullptr},     {2106, "position"}, {2208, "prettyprint"}, {2303, "penwidth"},
      {2501, nullptr},     {2304, nullptr}};
  for (const auto &[id, key] : keys) {
    std::string got = Model::take(kelpanIDtoKey(id));
    // A null in the table means that no keyword is returned, which take() shows as "(absent)".
    EXPECT_EQ(got, key ? key : "(absent)") << id;
  }
  const std::pair<const char *, int> ids[] = {{"Margin", 2209},
                                              {"number-up", 2005},
                                              {"UserAuthentication", 1126},
                                              {"userauthentication", -1},
                                              {"PageSize", 1},
                                              {"QXPrintGrade", 336},
                                              {"PrinterName", 2011},
                                              {"", -1}};
  for (const auto &[key, id] : ids) EXPECT_EQ(ToID(key), id) << key;
  EXPECT_EQ(ToID(nullptr), -1);
}

TEST(UpdateList, KeysBecomeIdsOnceInFirstReportedOrder) {
  // Zeroed and on the stack: the update list needs no loaded model, and no list buffer exists
  // before the first round.
  KelpanData store{};
  struct Case {
    const char *what;
    std::vector<const char *> keys;
    std::string result;
  };
  // The first row reports PageSize twice, and its ID 1 keeps the place of the first report. The
  // last row guards against comparing by prefix: QXPunch must not hide QXPuncher, so both 14 and
  // 23 appear.
  const Case cases[] = {
      {"repeated key", {"PageSize", "Duplex", "PageSize"}, "1,5"},
      {"keys without ID dropped", {"QXUIValueName", "Filter", "Reso-Scale"}, "2012,2107"},
      {"no key with ID", {"QXUIValueName"}, "(absent)"},
      {"nothing reported", {}, "(absent)"},
      {"prefix is another key", {"QXPunch", "QXPuncher"}, "14,23"},
  };
  for (const Case &c : cases) {
    // The store is shared by all cases, so each round has to begin here, or keys from the previous
    // case could leak into its result.
    InitUpdateOption(&store);
    for (const char *k : c.keys) AddUpdateOption(&store, k);
    EXPECT_EQ(Model::take(ExitUpdateOption(&store)), c.result) << c.what;
  }
  // Outside a set operation nothing is collected.
  AddUpdateOption(&store, "PageSize");
  EXPECT_EQ(Model::take(ExitUpdateOption(&store)), "(absent)");
  // The store was not made by a loader, so its buffer is released by hand; free() accepts null as
  // well.
  std::free(store.update_option);
}

TEST(StringHelpers, SprintfCopyAndConcatenate) {
  char big[512];
  std::string x300(300, 'x');
  // The result is the length without the terminator, as with the standard sprintf, so the 512-byte
  // buffer has room to spare.
  EXPECT_EQ(kelpan_util_sprintf(big, "%s", x300.c_str()), 300);
  EXPECT_EQ(std::string(big), x300);
  EXPECT_EQ(kelpan_util_sprintf(nullptr, "%d", 1), -1);
  char buf[32] = "abcdef";
  // The source starts two bytes into the destination. The standard strcpy leaves such overlap
  // undefined, so the helper must not be replaced by it.
  kelpan_util_strcpy(buf, buf + 2);  // overlapping
  EXPECT_STREQ(buf, "cdef");
  kelpan_util_strcat(buf, "gh");
  EXPECT_STREQ(buf, "cdefgh");
  EXPECT_EQ(kelpan_util_strcpy(nullptr, "a"), nullptr);
  EXPECT_EQ(Model::take(IntToChar(-42)), "-42");
  EXPECT_EQ(Model::take(ToChar(nullptr)), "(absent)");
}

// The host runs in a comma-decimal locale; the library reads and writes
// numbers as the files carry them and leaves the host's locale alone.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running; TearDown still runs, which does no harm
    // here.
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  // setlocale changes the whole process, so without this the tests that follow would run with a
  // decimal comma.
  void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocale, StoredDecimalsReadBackAsWritten) {
  // The limit of 9.5 lies above the stored shift of 2.5, so the value comes through unchanged and
  // the test is about reading alone.
  Model m("*%QXUIValue: QXMAXGutterShiftNum(9.5)\n");
  // One value is written with a comma on purpose: "3,25" has to be read as 3.25, just as the point
  // is accepted in the others.
  const std::vector<StoredOption> stored = {{"QXGutterShiftNum", "2.5"},
                                            {"QXAdjustTrimNum", "3,25"},
                                            {"QXTabShift", "1.75"},
                                            {"QXBindEdgeShift", "4.5"}};
  SetPPDStoreOption(m.store(), stored);
  EXPECT_DOUBLE_EQ(m.ppd()->gutter_shift_num_d, 2.5);
  EXPECT_DOUBLE_EQ(m.ppd()->adjust_trim_d, 3.25);
  EXPECT_DOUBLE_EQ(m.ppd()->tab_shift_d, 1.75);
  EXPECT_DOUBLE_EQ(m.ppd()->gutter_value_d, 4.5);
  // Output keeps the point even though printf in this locale would write a comma.
  EXPECT_EQ(m.get(1045), "2.500000");
  EXPECT_EQ(Model::take(DoubleToChar2(0.11)), "0.11");
  // The host's locale is what it was.
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
  EXPECT_EQ(get_comma_chg_env(), 1);
  // An array and not a pointer to a literal, because the conversion writes into the text itself.
  char text[] = "2.5";
  ConvertDecimalPoint(text);
  EXPECT_STREQ(text, "2,5");
}

TEST(StoredOptions, DeviceValuesAndLimits) {
  Model m(telv::panel::test::read_file(TEST_FIXTURES "/every-keyword.ppd"));
  // 99 exceeds the limit in the fixture and comes back as 20.5. The numbers arrive as text and are
  // converted, and "True" becomes 1.
  const std::vector<StoredOption> stored = {
      {"QXGutterShiftNum", "99"}, {"QXStartingNumber", "5"},  {"QXUsrName", "alice"},
      {"QXSecuredPrint", "1234"}, {"QXMailBox", "7"},         {"QXJobExecMode", "store"},
      {"QXDocName", "report"},    {"QXJobNote", "note text"}, {"QXDisableJobAccountingBW", "True"}};
  SetPPDStoreOption(m.store(), stored);
  // Lowered to the maximum gutter shift of the PPD.
  EXPECT_DOUBLE_EQ(m.ppd()->gutter_shift_num_d, 20.5);
  EXPECT_EQ(m.ppd()->startnum_value, 5);
  EXPECT_EQ(m.ppd()->job_account->box_num, 7);
  EXPECT_EQ(m.ppd()->job_account->disable_bw, 1);
  EXPECT_EQ(m.get(1041), "note text");
  // A secured-print PIN is never taken from the stored options.
  EXPECT_STREQ(m.ppd()->job_account->secured_passwd, "");
}

TEST(StoredOptions, NothingForRecordsThePrinterLacks) {
  // The model has PageSize and nothing else, so the user name and the job note find no record to
  // go into.
  Model m(
      "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*PageSize A5/A5: "
      "\"\"\n"
      "*CloseUI: *PageSize\n");
  SetPPDStoreOption(m.store(), {{"QXUsrName", "alice"}, {"QXJobNote", "x"}, {"PageSize", "A5"}});
  // The records are not created on demand, so code that reads them has to allow for null.
  EXPECT_EQ(m.ppd()->job_account, nullptr);
  EXPECT_EQ(m.ppd()->job_note, nullptr);
  // Shows that the options without a record do not stop the rest: PageSize comes last in the list
  // and still moves from A4 to A5.
  EXPECT_EQ(m.get(1), "A5:A4<0>,A5<0>");
}

}  // namespace
