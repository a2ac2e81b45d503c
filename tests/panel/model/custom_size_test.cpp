// Custom paper sizes: the main paper's size is clamped to the PPD's limits,
// the binding papers fall back to their default outside theirs, and sizes
// are read in the C locale and must be finite and positive.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "model-fixture.h"

namespace {

using telv::panel::test::Model;

// Sends sizes written as "Custom.WxH" through the parser, the setters for the main and binding
// papers, and the set by ID. Models are built from this one PPD text, and results are read back
// from the selected choice and from the stored width and height values. The main paper may be 216
// to 864 wide and 360 to 1296 high; the binding main paper has only a minimum width of 400 and a
// maximum height of 1000. The expected numbers in the tables below follow from these limits, so
// changing one here means changing them too.
const char *const kPpd = R"(*PPD-Adobe: "4.3"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize A3/A3: ""
*PageSize Custom/Custom: ""
*CloseUI: *PageSize
*OpenUI *QXPBindCoversheet/Cover: PickOne
*DefaultQXPBindCoversheet: A3
*QXPBindCoversheet A3/A3: ""
*QXPBindCoversheet Custom/Custom: ""
*CloseUI: *QXPBindCoversheet
*OpenUI *QXPBindMainPaper/Main Paper: PickOne
*DefaultQXPBindMainPaper: A4
*QXPBindMainPaper A4/A4: ""
*QXPBindMainPaper A3/A3: ""
*QXPBindMainPaper Custom/Custom: ""
*CloseUI: *QXPBindMainPaper
*CustomPageSize True: "pop pop pop pop pop"
*ParamCustomPageSize Width: 1 points 216 864
*ParamCustomPageSize Height: 2 points 360 1296
*%QXUIValue: QXUIBindMainMinWidth(400)
*%QXUIValue: QXUIBindMainMaxHeight(1000)
)";

// A null value becomes a marker text, as a std::string must not be built from a null pointer.
std::string ui(Model &m, const char *name) {
  const char *v = GetUIValue(m.store(), name);
  return v ? v : "(absent)";
}

TEST(CustomSize, ReadsWidthAndHeightAndCutsTheText) {
  struct Case {
    const char *text;
    int result;
    double w, h;
    const char *rest;
  } cases[] = {
      {"Custom.595.0x842.0", 0, 595.0, 842.0, "Custom"},
      {"Custom.612x792", 0, 612, 792, "Custom"},
      {"Custom.0x842", -1, 0, 0, "Custom.0x842"},
      {"Custom.-5x842", -1, 0, 0, "Custom.-5x842"},
      {"Custom.nanx842", -1, 0, 0, "Custom.nanx842"},
      {"Custom.infx842", -1, 0, 0, "Custom.infx842"},
      {"Custom.595,5x842", -1, 0, 0, "Custom.595,5x842"},
      {"Custom.595x", -1, 0, 0, "Custom.595x"},
      {"Custom595x842", -1, 0, 0, "Custom595x842"},
  };
  for (const Case &c : cases) {
    // GetCustomSize cuts the text in place, so it gets a writable copy and not the literal of the
    // table.
    std::string text = c.text;
    double w = 0, h = 0;
    EXPECT_EQ(GetCustomSize(text.data(), &w, &h), c.result) << c.text;
    // Compared as a C string because the std::string keeps its old length after the cut:
    // "Custom.612x792" must end at "Custom", while a refused text stays whole.
    EXPECT_STREQ(text.c_str(), c.rest);
    // The zeros in the refused rows only fill the table; width and height are checked for readable
    // sizes alone.
    if (c.result == 0) {
      EXPECT_DOUBLE_EQ(w, c.w) << c.text;
      EXPECT_DOUBLE_EQ(h, c.h) << c.text;
    }
  }
}

TEST(CustomSize, ReadInTheCLocaleWhateverTheHostsLocale) {
  // Copied at once, since a later setlocale call may overwrite the string it returned.
  std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  Model m(kPpd);
  std::string text = "Custom.300.5x400.25";
  double w = 0, h = 0;
  // German uses a decimal comma, so a locale-dependent read of "300.5" would stop at the dot.
  // Reading, storing and formatting all run before the locale is put back, which is why the stored
  // "300.500" also shows that the output keeps its dot.
  int result = GetCustomSize(text.data(), &w, &h);
  int set = SetCustomSize(m.store(), "Custom.300.5x400.25");
  std::string width = ui(m, "QXPaperWidth");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(result, 0);
  EXPECT_DOUBLE_EQ(w, 300.5);
  EXPECT_DOUBLE_EQ(h, 400.25);
  EXPECT_EQ(set, 0);
  EXPECT_EQ(width, "300.500");
}

TEST(CustomSize, MainPaperIsClampedToTheLimits) {
  // Each side is clamped by itself and the call still returns 0: 100x400 gets the minimum width
  // 216 but keeps its height, and 900x2000 is cut on both sides.
  struct Case {
    const char *text;
    const char *width, *height;
  } cases[] = {{"Custom.100x400", "216.000", "400.000"},
               {"Custom.900x2000", "864.000", "1296.000"},
               {"Custom.500x700", "500.000", "700.000"}};
  for (const Case &c : cases) {
    Model m(kPpd);
    EXPECT_EQ(SetCustomSize(m.store(), c.text), 0) << c.text;
    EXPECT_EQ(ui(m, "QXPaperWidth"), c.width) << c.text;
    EXPECT_EQ(ui(m, "QXPaperHeight"), c.height) << c.text;
  }
}

TEST(CustomSize, SameSizeTwiceChangesNothingAndOtherPaperClearsIt) {
  Model m(kPpd);
  ASSERT_EQ(SetCustomSize(m.store(), "Custom.500x700"), 0);
  // The result 1 means the size is already set, even when spelled with other decimals; -1 means
  // unreadable, and the stored size then stays.
  EXPECT_EQ(SetCustomSize(m.store(), "Custom.500.000x700.000"), 1);
  EXPECT_EQ(SetCustomSize(m.store(), "Custom.abcx700"), -1);
  EXPECT_EQ(ui(m, "QXPaperWidth"), "500.000");
  EXPECT_EQ(SetCustomSize(m.store(), "A4"), 0);
  EXPECT_EQ(ui(m, "QXPaperWidth"), "0.0");
  EXPECT_EQ(ui(m, "QXPaperHeight"), "0.0");
}

TEST(CustomSize, BindingPaperOutsideItsLimitsFallsBackToTheDefault) {
  struct Case {
    const char *value, *choice, *width, *height;
  } cases[] = {{"Custom.500x800", "Custom", "500.000", "800.000"},
               {"Custom.500x1100", "A4", "0.0", "0.0"},
               {"Custom.300x800", "A4", "0.0", "0.0"},
               {"Custom.junk", "A4", "0.0", "0.0"},
               {"A3", "A3", "0", "0"}};
  for (const Case &c : cases) {
    Model m(kPpd);
    // Starting from A3 tells a fallback from no change: a size outside the limits must end at the
    // PPD default A4. Width 300 is not raised to 400 as it would be for the main paper.
    UpdatePPDData(m.store(), "QXPBindMainPaper", "A3");
    UpdateBindCover(m.store(), "QXPBindMainPaper", c.value);
    EXPECT_STREQ(FindCurrOpt(m.items(), "QXPBindMainPaper"), c.choice) << c.value;
    // "0.0" is what a fallback writes, while the A3 row expects the "0" that was there before,
    // since no custom size had to be cleared.
    EXPECT_EQ(ui(m, "QXBindMainPaperWidth"), c.width) << c.value;
    EXPECT_EQ(ui(m, "QXBindMainPaperHeight"), c.height) << c.value;
  }
  // A plain choice after a custom size clears the stored size.
  Model m(kPpd);
  UpdateBindCover(m.store(), "QXPBindMainPaper", "Custom.500x800");
  UpdateBindCover(m.store(), "QXPBindMainPaper", "A3");
  EXPECT_EQ(ui(m, "QXBindMainPaperWidth"), "0.0");
}

// The paper size set by its ID: a custom size selects "Custom" and stores
// the size; the same size again changes nothing and reports nothing.
TEST(CustomSize, PageSizeByIdStoresTheSizeAndIgnoresTheSameSize) {
  // One model serves all steps, so their order matters: 500x900 is reported again in the last step
  // only because A3 cleared it in between.
  Model m(kPpd);
  const std::string page_size = std::to_string(ID_PAGESIZE);
  struct Step {
    const char *value;
    bool reported;
    const char *choice, *width, *height;
  } steps[] = {
      {"Custom.500x700", true, "Custom", "500.000", "700.000"},
      {"Custom.500.0x700.0", false, "Custom", "500.000", "700.000"},
      {"Custom.500x900", true, "Custom", "500.000", "900.000"},
      {"A3", true, "A3", "0.0", "0.0"},
      {"Custom.500x900", true, "Custom", "500.000", "900.000"},
  };
  for (const Step &s : steps) {
    std::string changed = m.set(ID_PAGESIZE, s.value);
    EXPECT_EQ(changed.find(page_size) != std::string::npos, s.reported)
        << s.value << ": " << changed;
    EXPECT_STREQ(FindCurrOpt(m.items(), "PageSize"), s.choice) << s.value;
    EXPECT_EQ(ui(m, "QXPaperWidth"), s.width) << s.value;
    EXPECT_EQ(ui(m, "QXPaperHeight"), s.height) << s.value;
  }
}

// The binding papers set by their IDs, each within its own limits.
TEST(CustomSize, BindingPapersByIdUseTheirOwnLimits) {
  // The cover row, 300x1100, would break both limits of the binding main paper, so its acceptance
  // shows that those limits are not applied to the cover.
  struct Case {
    int id;
    const char *item, *value, *choice, *width_name, *width;
  } cases[] = {
      {139, "QXPBindMainPaper", "Custom.500x800", "Custom", "QXBindMainPaperWidth", "500.000"},
      {139, "QXPBindMainPaper", "Custom.500x1100", "A4", "QXBindMainPaperWidth", "0.0"},
      // The cover has no limits of its own.
      {137, "QXPBindCoversheet", "Custom.300x1100", "Custom", "QXBindCoverPaperWidth", "300.000"},
  };
  for (const Case &c : cases) {
    Model m(kPpd);
    // For the main paper, A3 differs from the default A4, so the refused 500x1100 has to change
    // the choice visibly.
    UpdatePPDData(m.store(), c.item, "A3");
    m.set(c.id, c.value);
    EXPECT_STREQ(FindCurrOpt(m.items(), c.item), c.choice) << c.id << " " << c.value;
    EXPECT_EQ(ui(m, c.width_name), c.width) << c.id << " " << c.value;
  }
}

}  // namespace
