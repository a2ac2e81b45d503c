// Key-text lists: lookup order, accepted and refused files, replaced keys,
// PC file names that must not leave the data folder, and translation.
#include "panel/controller/keytext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "panel/controller/xml-binding.h"
#include "tests/panel/controller/temp-dir.h"

namespace {

using telv::panel::test::TempDir;

// Writes key-text files into a temporary folder, loads them with InitKeyTextList and checks what
// NameToTextByName finds. This helper wraps items in a complete document, and its root name can be
// changed to test that rule. The loaded lists are global state: each InitKeyTextList replaces the
// earlier ones, and the fixture frees them before it unbinds libxml.
std::string List(const std::string &items, const char *root = "KeyTextList") {
  return std::string("<?xml version=\"1.0\"?>\n<") + root + ">" + items + "</" + root + ">\n";
}

class KeyTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(BindLibxml(nullptr), 0); }
  void TearDown() override {
    FreeResource();
    UnbindLibxml();
  }
  TempDir dir_;
};

TEST_F(KeyTextTest, ModelListComesBeforeCommonList) {
  dir_.Write("common_telv.res", List("<Item key=\"both\">common</Item>"
                                     "<Item key=\"common-only\">from common</Item>"));
  dir_.Write("MODEL.PPD.res", List("<Item key=\"both\">model</Item>"));
  // The printer's file is found by appending ".res" to the PC file name, here "MODEL.PPD.res".
  InitKeyTextList(dir_.path().c_str(), "MODEL.PPD");
  EXPECT_STREQ(NameToTextByName("both"), "model");
  EXPECT_STREQ(NameToTextByName("common-only"), "from common");
  EXPECT_EQ(NameToTextByName("absent"), nullptr);
  EXPECT_EQ(NameToTextByName(nullptr), nullptr);

  // Another printer without a file of its own sees the common texts only.
  InitKeyTextList(dir_.path().c_str(), "OTHER.PPD");
  // The key had the text "model" before, so this also shows that the earlier printer's list is
  // gone after loading again.
  EXPECT_STREQ(NameToTextByName("both"), "common");
  FreeResource();
  EXPECT_EQ(NameToTextByName("both"), nullptr);
}

TEST_F(KeyTextTest, FileFormatRules) {
  struct Case {
    const char *what;
    std::string file;
    const char *key;
    const char *expected;  // null: no text
  };
  // The cases share one file name and almost all use key "k", so a list left over from the case
  // before would show up as a wrong text.
  const Case cases[] = {
      {"root spelled in lower case", List("<item key=\"k\">v</item>", "keytextlist"), "k", "v"},
      {"comment before the root", "<!-- c --><KeyTextList><Item key=\"k\">v</Item></KeyTextList>",
       "k", nullptr},
      {"other root element", List("<Item key=\"k\">v</Item>", "Texts"), "k", nullptr},
      {"later item replaces earlier", List("<Item key=\"k\">old</Item><Item key=\"k\">new</Item>"),
       "k", "new"},
      {"item without key skipped", List("<Item>v</Item><Item key=\"k\">w</Item>"), "k", "w"},
      {"item without content skipped", List("<Item key=\"k\"></Item>"), "k", nullptr},
      {"other elements ignored", List("<Other key=\"k\">v</Other>"), "k", nullptr},
      {"garbled file", "<KeyTextList><Item key=\"k\">v</Item>", "k", nullptr},
      {"entities are not expanded from files",
       "<?xml version=\"1.0\"?><!DOCTYPE KeyTextList [<!ENTITY e SYSTEM \"/etc/hostname\">]>"
       "<KeyTextList><Item key=\"k\">&e;</Item></KeyTextList>",
       "k", nullptr},
  };
  for (const Case &c : cases) {
    dir_.Write("common_telv.res", c.file);
    // A null PC file name loads the common list alone.
    InitKeyTextList(dir_.path().c_str(), nullptr);
    const char *text = NameToTextByName(c.key);
    if (c.expected == nullptr)
      EXPECT_EQ(text, nullptr) << c.what << ": " << text;
    else
      EXPECT_STREQ(text, c.expected) << c.what;
  }
}

TEST_F(KeyTextTest, PcFileNamesThatLeaveTheDataFolderAreRefused) {
  // The data folder is dir/data; a file beside it must stay unreachable.
  dir_.Write("data/common_telv.res", List(""));
  dir_.Write("outside.res", List("<Item key=\"k\">outside</Item>"));
  dir_.Write("data/sub/inner.res", List("<Item key=\"k\">inner</Item>"));
  // This is the file that the name ".." yields once ".res" is appended, so the refusal of ".." is
  // not just a missing file.
  dir_.Write("data/...res", List("<Item key=\"k\">dots</Item>"));
  std::string data = dir_.path() + "/data";
  // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
  const std::string long_name(300, 'A');
  // "sub/inner" stays below the data folder and its file exists, yet it is refused too: a name may
  // not contain a folder part.
  const char *const refused[] = {"../outside", "sub/inner", "..", ".", "", long_name.c_str()};
  for (const char *name : refused) {
    InitKeyTextList(data.c_str(), name);
    // The common list is empty, so any text found here could only come from a file that should
    // have been refused.
    EXPECT_EQ(NameToTextByName("k"), nullptr) << '"' << name << '"';
  }
  // A folder named like a key-text file is not read either.
  dir_.Write("data/DIR.res/x", "");
  InitKeyTextList(data.c_str(), "DIR");
  EXPECT_EQ(NameToTextByName("k"), nullptr);
}

#ifdef TELV_PANEL_DATA_DIR_FOR_TESTS
TEST_F(KeyTextTest, ShippedTextsAreTranslatedThroughThePanelCatalogue) {
  // The host chooses the locale; the library only reads it.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  InitKeyTextList(TELV_PANEL_DATA_DIR_FOR_TESTS, "TCX5580");
  EXPECT_STREQ(NameToTextByName("Duplex_None"), "Aus");
  EXPECT_STREQ(NameToTextByName("QXColorMode_mono"), "Schwarzweiß");
  std::setlocale(LC_ALL, "C");
  // The lists are not loaded again after the locale change, so the translation follows the locale
  // in force at the lookup.
  EXPECT_STREQ(NameToTextByName("Duplex_None"), "Off");
  EXPECT_STREQ(NameToTextByName("QXColorMode_mono"), "Black and white");
}
#endif

}  // namespace
