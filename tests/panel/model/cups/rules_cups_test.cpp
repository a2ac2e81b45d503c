// Constraints and built-in rules through the exported store API, on a queue
// of a private cupsd (run through the shared private-cupsd helper) whose PPD
// switches every built-in rule group on. A program lists the queue's option
// IDs, reads each with its disable counts, sets options and watches choices
// grey out and come back.
//
// Queue: "rules" (default), tests/panel/model/fixtures/device-rules.ppd.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "panel/uictltelvr.h"

namespace {

std::string take(char *p) {
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

std::set<int> ids_of(const std::string &list) {
  std::set<int> ids;
  std::stringstream in(list);
  std::string token;
  while (std::getline(in, token, ','))
    if (!token.empty()) ids.insert(std::stoi(token));
  return ids;
}

// The count shown for `choice` in a value string "current:c1<n>,c2<n>".
int shown_count(const std::string &value, const std::string &choice) {
  std::size_t colon = value.find(':');
  std::string list = colon == std::string::npos ? value : value.substr(colon + 1);
  std::stringstream in(list);
  std::string entry;
  while (std::getline(in, entry, ',')) {
    std::size_t open = entry.find('<');
    if (open != std::string::npos && entry.substr(0, open) == choice)
      return std::atoi(entry.c_str() + open + 1);
  }
  return -1;
}

struct Store {
  KelpanData *store = kelpanNew(nullptr);
  ~Store() { kelpanDestroy(store); }
  std::string get(int id) { return take(kelpanGetData(store, id)); }
  std::string set(int id, const char *v) { return take(kelpanSetData(store, id, v)); }
};

TEST(RulesThroughTheStore, EveryListedOptionReadsWithItsCounts) {
  Store s;
  ASSERT_NE(s.store, nullptr);
  std::set<int> ids = ids_of(s.get(ID_PPD_OPTION));
  for (const char *key : {"QXStaple", "Collate", "QXFrontPrintOn", "Resolution", "PageSize"})
    EXPECT_TRUE(ids.count(ToID(key))) << key;
  for (int id : ids) {
    if (id >= ID_DEVICE_INFO) continue;
    char *key = kelpanIDtoKey(id);
    std::string value = s.get(id);
    if (key && FindItemsList(s.store->ppd_opt->items_list, key)) {
      EXPECT_NE(value.find(':'), std::string::npos) << key << " = " << value;
      EXPECT_NE(value.find('<'), std::string::npos) << key << " = " << value;
    }
    std::free(key);
  }
}

TEST(RulesThroughTheStore, ConstraintsAndBuiltInRulesGreyOutAndRelease) {
  Store s;
  ASSERT_NE(s.store, nullptr);
  const int staple = ToID("QXStaple"), front = ToID("QXFrontPrintOn");

  // A constraint of the PPD: stapling rules out uncollated output.
  std::set<int> changed = ids_of(s.set(staple, "True"));
  EXPECT_TRUE(changed.count(ID_COLLATE));
  EXPECT_EQ(shown_count(s.get(ID_COLLATE), "False"), 1);
  changed = ids_of(s.set(staple, "False"));
  EXPECT_TRUE(changed.count(ID_COLLATE));
  EXPECT_EQ(shown_count(s.get(ID_COLLATE), "False"), 0);

  // A built-in rule: N-up rules out cover printing.
  changed = ids_of(s.set(ID_NUMBER_UP, "4 Page per Sheet"));
  EXPECT_TRUE(changed.count(front));
  EXPECT_EQ(shown_count(s.get(front), "Front"), 1);
  EXPECT_EQ(shown_count(s.get(front), "Off"), 0);
  changed = ids_of(s.set(ID_NUMBER_UP, "1 Page per Sheet"));
  EXPECT_TRUE(changed.count(front));
  EXPECT_EQ(shown_count(s.get(front), "Front"), 0);

  // A custom size the device class cannot feed from the first cassettes.
  std::free(kelpanSetValue(s.store, "QXUIConfCustomSize", "3"));
  std::free(kelpanSetValue(s.store, "QXPaperWidth", "400"));
  std::free(kelpanSetValue(s.store, "QXPaperHeight", "600"));
  s.set(ID_PAGESIZE, "Custom");
  EXPECT_EQ(GetDisableOpt(s.store->ppd_opt->items_list, "InputSlot", "Cas1"), 1);
  s.set(ID_PAGESIZE, "A4");
  EXPECT_EQ(GetDisableOpt(s.store->ppd_opt->items_list, "InputSlot", "Cas1"), 0);
}

}  // namespace
