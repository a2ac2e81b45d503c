// The PPD reader against libcups on PPD files that none of us wrote: every
// file that ppdc generates from the driver files Debian ships. For every
// item the reader knows, its choices (keywords, order, texts) and default
// must agree with ppdOpenFile / ppdFindOption / ppdMarkDefaults, and every
// constraint line libcups reads must be in the model unless the reader's
// rules drop it by design (named below).
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model-fixture.h"

using namespace telv::panel;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> generated_ppds() {
  std::vector<std::string> files;
  if (!fs::exists(TEST_PPDC_DIR)) return files;
  for (const auto &e : fs::recursive_directory_iterator(TEST_PPDC_DIR))
    if (e.path().extension() == ".ppd") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Reads a file as the store does, without the constraint marks, so that
// defaults are those of the file.
struct RawModel {
  PPDOptions *r = static_cast<PPDOptions *>(std::calloc(1, sizeof(PPDOptions)));
  int result;
  explicit RawModel(const std::string &path) {
    init_ppd_defaults(r);
    r->items_list = static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
    result = ParsePPD(r, path.c_str());
    ResetCurrOption(r->items_list);
  }
  ~RawModel() { FreePPDOptions(r); }
};

bool has_entry(UIOptionList *choice, const char *key, const char *option) {
  for (UIConstList *c = choice ? choice->uiconst : nullptr; c; c = c->next)
    if (equal_ci(c->key, key) && equal_ci(c->option ? c->option : "", option)) return true;
  return false;
}

TEST(LibcupsComparison, ChoicesDefaultsAndConstraintsAgree) {
  std::vector<std::string> files = generated_ppds();
  if (files.empty()) GTEST_SKIP() << "no generated PPD files in " << TEST_PPDC_DIR;
  EXPECT_GE(files.size(), 100u);
  int items_compared = 0, constraints_compared = 0, files_with_constraints = 0;
  std::map<std::string, int> dropped_by_design;
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    ppd_file_t *ppd = ppdOpenFile(path.c_str());
    ASSERT_NE(ppd, nullptr) << ppdErrorString(ppdLastError(nullptr));
    ppdMarkDefaults(ppd);
    RawModel model(path);
    ASSERT_GE(model.result, 1);

    for (UIItemsList *item = model.r->items_list; item; item = item->next) {
      if (std::string(item->name) == "dummy") continue;
      ppd_option_t *option = ppdFindOption(ppd, item->name);
      ASSERT_NE(option, nullptr) << item->name;
      std::vector<std::string> ours, theirs;
      for (UIOptionList *o = item->opt_lists; o; o = o->next) {
        // The reader adds a Custom choice for a custom page size; libcups
        // lists it as a choice of its own too.
        ours.push_back(std::string(o->key) + "/" + o->text);
      }
      for (int i = 0; i < option->num_choices; ++i)
        theirs.push_back(std::string(option->choices[i].choice) + "/" + option->choices[i].text);
      EXPECT_EQ(ours, theirs) << item->name;
      ppd_choice_t *marked = ppdFindMarkedChoice(ppd, item->name);
      ASSERT_NE(item->current_option, nullptr) << item->name;
      if (marked) {
        EXPECT_STREQ(item->current_option->key, marked->choice) << item->name;
      }
      EXPECT_STREQ(item->default_option, option->defchoice) << item->name;
      EXPECT_STREQ(item->string ? item->string : "", option->text) << item->name;
      ++items_compared;
    }

    if (ppd->num_consts > 0) ++files_with_constraints;
    for (int i = 0; i < ppd->num_consts; ++i) {
      const ppd_const_t &c = ppd->consts[i];
      UIItemsList *first = FindItemsList(model.r->items_list, c.option1);
      UIItemsList *second = FindItemsList(model.r->items_list, c.option2);
      std::string what =
          std::string(c.option1) + " " + c.choice1 + " -> " + c.option2 + " " + c.choice2;
      if (!first || !second) {
        ++dropped_by_design["a key that is not a known option"];
        continue;
      }
      if (!*c.choice1) {
        ++dropped_by_design["first key without choice"];
        continue;
      }
      if (std::string(c.option2) == "PageSize" && std::string(c.option1) != "PageSize" &&
          std::string(c.option1) != "QXDeviceType") {
        ++dropped_by_design["other keywords never constrain PageSize"];
        EXPECT_FALSE(has_entry(FindOptions(first->opt_lists, c.choice1), c.option2, c.choice2))
            << what;
        continue;
      }
      EXPECT_TRUE(has_entry(FindOptions(first->opt_lists, c.choice1), c.option2, c.choice2))
          << what;
      ++constraints_compared;
    }
    ppdClose(ppd);
  }
  std::cout << files.size() << " files, " << items_compared << " items, " << files_with_constraints
            << " files with constraints, " << constraints_compared << " constraints compared\n";
  for (const auto &[why, count] : dropped_by_design)
    std::cout << "dropped by design (" << why << "): " << count << "\n";
  EXPECT_GT(items_compared, 0);
  EXPECT_GT(constraints_compared, 0);
}

}  // namespace
