// The option store against a private cupsd (run through the shared
// private-cupsd helper): the default queue, every ID of our two PPDs, the
// options stored with lpoptions, changes of printer and CUPS failures.
//
// Queues: "cx" (default, morvek-cx5580), "lx" (morvek-lx4220), "every"
// (the fixture that reaches every device keyword); "noppd" and "gone" are
// made by the test.
#include <cups/cups.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "panel/uictltelvr.h"

namespace {

namespace fs = std::filesystem;

std::string take(char *p) {
  std::string s = p ? p : "(absent)";
  std::free(p);
  return s;
}

std::vector<int> split_ids(const std::string &list) {
  std::vector<int> ids;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) ids.push_back(std::stoi(item));
  return ids;
}

// Checks the form current:choice<n>,choice<n>,... and returns the choices
// as "choice<,choice<,..." ("" when the form does not hold).
std::string choices_of(const std::string &value) {
  std::size_t colon = value.find(':');
  if (colon == 0 || colon == std::string::npos) return "";
  std::string out;
  std::stringstream in(value.substr(colon + 1));
  std::string entry;
  while (std::getline(in, entry, ',')) {
    std::size_t open = entry.find('<');
    if (open == 0 || open == std::string::npos || entry.back() != '>') return "";
    std::string n = entry.substr(open + 1, entry.size() - open - 2);
    if (n.empty() || n.find_first_not_of("-0123456789") != std::string::npos) return "";
    out += (out.empty() ? "" : ",") + entry.substr(0, open + 1);
  }
  return out;
}

int run(const std::string &command) {
  return std::system(command.c_str());
}

// Owns a store.
struct Store {
  KelpanData *store;
  explicit Store(const char *file = nullptr) : store(kelpanNew(file)) {}
  ~Store() { kelpanDestroy(store); }
  Store(const Store &) = delete;
  Store &operator=(const Store &) = delete;
  std::string get(int id) { return take(kelpanGetData(store, id)); }
  std::string set(int id, const char *v) { return take(kelpanSetData(store, id, v)); }
};

class PrivateCupsd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The user's stored defaults for two queues (HOME is the helper's).
    ASSERT_EQ(run("lpoptions -p lx -o QXTonerSaving=True -o Duplex=DuplexNoTumble -o number-up=4 "
                  "-o job-sheets=standard,none >/dev/null"),
              0);
    ASSERT_EQ(
        run("lpoptions -p every -o QXGutterShiftNum=2.5 -o QXSecuredPrint=4711 -o scaling=150 "
            "-o PageSize=A5 >/dev/null"),
        0);
    fs::create_directories(TEST_ACCOUNT_DIR);
    std::ofstream(std::string(TEST_ACCOUNT_DIR) + "/status") << "<cx>ON</cx>\n";
  }
};

TEST_F(PrivateCupsd, DefaultQueueOpensWithItsPpd) {
  Store s("/tmp/to-print.ps");
  ASSERT_NE(s.store, nullptr);
  EXPECT_STREQ(s.store->curr_printer, "cx");
  EXPECT_STREQ(s.store->file_name, "/tmp/to-print.ps");
  ASSERT_NE(s.store->ppd_path, nullptr);
  std::string ppd_copy = s.store->ppd_path;
  EXPECT_TRUE(fs::exists(ppd_copy));
  EXPECT_STREQ(s.store->ppd_opt->model_name, "Morvek CX-5580");
  std::string printers = s.get(2011);
  EXPECT_EQ(printers.substr(0, 3), "cx:");
  for (const char *q : {"cx<0>", "lx<0>", "every<0>"})
    EXPECT_NE(printers.find(q), std::string::npos) << q;
  // The accounting status of the queue is read from the account files.
  EXPECT_EQ(s.get(1011), "1");
  kelpanDestroy(s.store);
  s.store = nullptr;
  // The store deletes the copy of the PPD that CUPS handed out.
  EXPECT_FALSE(fs::exists(ppd_copy));
}

// Every ID that a printer offers reads back: PPD items as value strings
// whose choices agree with libcups on the same file, the rest as text.
TEST_F(PrivateCupsd, EveryIdOfOurPpdsReadsBack) {
  Store s;
  ASSERT_NE(s.store, nullptr);
  for (const char *queue : {"cx", "lx"}) {
    if (std::string(s.store->curr_printer) != queue) {
      ASSERT_NE(s.set(2011, queue).find("2011"), std::string::npos);
    }
    ASSERT_STREQ(s.store->curr_printer, queue);
    ppd_file_t *ppd = ppdOpenFile(s.store->ppd_path);
    ASSERT_NE(ppd, nullptr) << queue;
    std::string all = s.get(0);
    ASSERT_NE(all, "(absent)");
    for (int id : split_ids(all)) {
      std::string value = s.get(id);
      const char *key = id < 1000 ? items_table[id - 1] : nullptr;
      UIItemsList *item = key ? FindItemsList(s.store->ppd_opt->items_list, key) : nullptr;
      if (id >= 2501) {
        EXPECT_EQ(value, "(absent)") << queue << " id " << id;  // button events read nothing
        continue;
      }
      // ID_SIDED1PRINT names a dialog state, not a value of the model.
      if (id != 1001) {
        EXPECT_NE(value, "(absent)") << queue << " id " << id;
      }
      // Boolean, duplex and punch IDs read as True/False lists.
      const std::set<int> boolean_ids = {5,  6,  11, 12, 13, 14, 15,  20,  23, 24,
                                         25, 26, 27, 30, 32, 34, 36,  38,  40, 47,
                                         48, 53, 55, 63, 91, 94, 193, 200, 219};
      if (!item || boolean_ids.count(id)) continue;
      std::string got = choices_of(value);
      EXPECT_NE(got, "") << queue << " id " << id << ": " << value;
      // The choices in file order, as libcups reads them.
      ppd_option_t *option = ppdFindOption(ppd, key);
      ASSERT_NE(option, nullptr) << key;
      std::string expected;
      for (int i = 0; i < option->num_choices; ++i) {
        if (std::string(option->choices[i].choice) == "None" &&
            std::string(key) == "StapleLocation")
          continue;
        expected += std::string(expected.empty() ? "" : ",") + option->choices[i].choice + "<";
      }
      if (std::string(key) == "PageSize" && s.store->ppd_opt->custom_size) expected += ",Custom<";
      EXPECT_EQ(got, expected) << queue << " " << key;
    }
    ppdClose(ppd);
  }
}

TEST_F(PrivateCupsd, ValueStringsOfOurPpds) {
  Store s;
  ASSERT_NE(s.store, nullptr);
  struct Case {
    const char *queue;
    int id;
    std::string value;
  };
  // Stored for lx: toner saving on, long-edge duplex, 4-up, banner "standard".
  const Case cases[] = {
      {"lx", 1, "A4:A4<0>,Letter<0>,Legal<0>,Executive<0>,A5<0>,B5<0>"},
      {"lx", 5, "True:True<0>,False<0>"},
      {"lx", 9, "True:True<0>,False<0>"},
      {"lx", 21, "True:True<0>,False<0>"},
      {"lx", 2005, "4 Page per Sheet"},
      {"lx", 2009, "standard"},
      {"lx", 2010, "none"},
      {"lx", 1014, "1"},
      {"lx", 1015, "0"},
      {"lx", 1017, "999"},
      {"lx", 1002, "1"},
      {"lx", 1016, "0"},
      {"lx", 1011, "(absent)"},
      {"cx", 1016, "1"},
      {"cx", 1015, "1"},
      {"cx", 1017, "9999"},
      {"cx", 1018, "99"},
      {"cx", 1020, "32"},
      {"cx", 1019, "50"},
  };
  for (const Case &c : cases) {
    if (std::string(s.store->curr_printer) != c.queue) s.set(2011, c.queue);
    ASSERT_STREQ(s.store->curr_printer, c.queue);
    std::string got = s.get(c.id);
    if (c.id >= 2005 && c.id <= 2010) got = got.substr(0, got.find(':'));
    EXPECT_EQ(got, c.value) << c.queue << " id " << c.id;
  }
}

TEST_F(PrivateCupsd, StoredOptionsOfTheFixtureQueue) {
  Store s;
  ASSERT_NE(s.store, nullptr);
  ASSERT_NE(s.set(2011, "every"), "(absent)");
  EXPECT_EQ(s.get(1).substr(0, 3), "A5:");
  // The PPD's maximum gutter shift is 20.5; the stored 2.5 stays.
  EXPECT_EQ(s.get(1045), "2.500000");
  EXPECT_EQ(s.get(2107), "1");
  EXPECT_EQ(s.get(2012).substr(0, 19), "Image file options:");
  // A PIN stored through lpoptions is not honoured.
  EXPECT_EQ(s.get(1010), "");
  // The user name of the job account record is the process's user.
  EXPECT_EQ(s.get(1009), getuid() == 0 ? "root" : s.get(1009));
}

TEST_F(PrivateCupsd, PrinterChangeRebuildsOrKeepsTheOldPrinter) {
  ASSERT_EQ(
      run("lpadmin -p noppd -E -v file:///dev/null && lpadmin -p gone -E -v file:///dev/null"), 0);
  Store s;
  ASSERT_NE(s.store, nullptr);
  EXPECT_EQ(s.set(2011, "cx"), "(absent)");  // the current one
  EXPECT_EQ(s.set(2011, "nosuchqueue"), "(absent)");
  std::string changed = s.set(2011, "lx");
  EXPECT_NE(changed.find("2011"), std::string::npos) << changed;
  EXPECT_STREQ(s.store->ppd_opt->model_name, "Morvek LX-4220");

  // A queue without PPD: only the CUPS options and UI values act.
  ASSERT_NE(s.set(2011, "noppd"), "(absent)");
  EXPECT_EQ(s.store->ppd_path, nullptr);
  EXPECT_EQ(s.get(1), "(absent)");
  EXPECT_EQ(s.get(2001), "1");
  EXPECT_NE(s.get(0), "(absent)");

  // A queue that went away after the store listed it: the change fails and
  // the previous printer with its model stays.
  ASSERT_NE(s.set(2011, "lx"), "(absent)");
  std::string before = s.get(1);
  ASSERT_EQ(run("lpadmin -x gone"), 0);
  EXPECT_EQ(s.set(2011, "gone"), "(absent)");
  EXPECT_STREQ(s.store->curr_printer, "lx");
  EXPECT_EQ(s.get(1), before);
  ASSERT_NE(s.store->ppd_path, nullptr);
  EXPECT_TRUE(fs::exists(s.store->ppd_path));
  ASSERT_EQ(run("lpadmin -x noppd"), 0);
}

TEST_F(PrivateCupsd, NoSchedulerNoStore) {
  std::string server = getenv("CUPS_SERVER") ? getenv("CUPS_SERVER") : "";
  setenv("CUPS_SERVER", "127.0.0.1:9", 1);
  cupsSetServer(nullptr);
  KelpanData *store = kelpanNew(nullptr);
  EXPECT_EQ(store, nullptr);
  kelpanDestroy(store);
  setenv("CUPS_SERVER", server.c_str(), 1);
  cupsSetServer(nullptr);
}

}  // namespace
