// Initialisation failures: a missing, garbled or empty description, a missing
// or garbled UI file, and no scheduler leave the controller closed and
// return 0; a good initialisation afterwards works from a clean state.
#include <cups/cups.h>
#include <glib/gstdio.h>

#include <string>

#include "panel/controller/xml-binding.h"
#include "tests/panel/controller/panel-fixture.h"

namespace {

using namespace telv::panel::test;

const std::string kGood = TELV_PANEL_DATA_DIR_FOR_TESTS;
// The folder that this test's library variant reads its data files from.
const std::string kScratch = TELV_PANEL_SCRATCH_DIR;

const char *const kFiles[] = {"func_config_telv.xml", "kelpan_telv.ui", "common_telv.res",
                              "TLX4220.res", "TCX5580.res"};

void InstallGoodFiles() {
  g_mkdir_with_parents(kScratch.c_str(), 0755);
  for (const char *f : kFiles) {
    gchar *text = nullptr;
    gsize len = 0;
    ASSERT_TRUE(g_file_get_contents((kGood + "/" + f).c_str(), &text, &len, nullptr)) << f;
    ASSERT_TRUE(g_file_set_contents((kScratch + "/" + f).c_str(), text, len, nullptr)) << f;
    g_free(text);
  }
}

void Replace(const char *file, const char *text) {
  std::string path = kScratch + "/" + file;
  if (text == nullptr)
    g_unlink(path.c_str());
  else
    g_file_set_contents(path.c_str(), text, -1, nullptr);
}

class InitFailureTest : public PanelTest {
 protected:
  void ExpectClosed() {
    EXPECT_EQ(g_kelpan_data, nullptr);
    EXPECT_EQ(g_kelpan_xml, nullptr);
    EXPECT_EQ(g_config_file_data, nullptr);
    EXPECT_EQ(g_topwidget_list, nullptr);
    EXPECT_EQ(g_notebook_list, nullptr);
    EXPECT_EQ(g_load_func, nullptr);
    EXPECT_EQ(g_libxml_info, nullptr);
  }
};

TEST_F(InitFailureTest, BrokenDataFilesLeaveTheControllerClosed) {
  struct Case {
    const char *what;
    const char *file;
    const char *text;  // null: the file is missing
  };
  const Case cases[] = {
      {"description missing", "func_config_telv.xml", nullptr},
      {"description garbled", "func_config_telv.xml", "<configuration><function name="},
      {"description empty", "func_config_telv.xml", "<?xml version=\"1.0\"?><configuration/>"},
      {"description of something else", "func_config_telv.xml", "<settings><a/></settings>"},
      {"UI file missing", "kelpan_telv.ui", nullptr},
      {"UI file garbled", "kelpan_telv.ui",
       "<interface><object class=\"GtkDialog\" id=\"x\"></interface>"},
      {"UI file with an unknown class", "kelpan_telv.ui",
       "<interface><object class=\"NoSuchWidgetClass\" id=\"x\"/></interface>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    InstallGoodFiles();
    Replace(c.file, c.text);
    EXPECT_EQ(Init(kColourQueue), 0);
    ExpectClosed();
  }
  // Missing key-text files only leave values untranslated.
  InstallGoodFiles();
  Replace("common_telv.res", nullptr);
  Replace("TCX5580.res", "not xml");
  ASSERT_EQ(Init(kColourQueue), 1);
  EXPECT_EQ(NameToTextByName("Duplex_None"), nullptr);
  CloseController();
  ExpectClosed();

  InstallGoodFiles();
  ASSERT_EQ(Init(kColourQueue), 1);
  EXPECT_STREQ(NameToTextByName("Duplex_None"), "Off");
  // The printer's own list is found under its PC file name.
  EXPECT_STREQ(NameToTextByName("Collate_StapleCollate"), "Staple (collate)");
  EXPECT_NE(g_kelpan_xml, nullptr);
}

TEST_F(InitFailureTest, NoSchedulerMeansNoStore) {
  InstallGoodFiles();
  cupsSetServer("/nonexistent/cups.sock");
  EXPECT_EQ(Init(kColourQueue), 0);
  ExpectClosed();
  cupsSetServer(nullptr);
  EXPECT_EQ(Init(kColourQueue), 1);
}

TEST_F(InitFailureTest, ReinitialisationNeedsAFirstInitialisation) {
  InstallGoodFiles();
  EXPECT_EQ(Init(kColourQueue, nullptr, 0), 0);
  ExpectClosed();
}

TEST_F(InitFailureTest, CloseAndInitialiseAgainRepeatedly) {
  InstallGoodFiles();
  for (const char *queue : {kColourQueue, kMonoQueue, kColourQueue}) {
    ASSERT_EQ(Init(queue), 1) << queue;
    // A second full initialisation replaces the first without a close.
    ASSERT_EQ(Init(queue), 1) << queue;
    CloseController();
    ExpectClosed();
    CloseController();  // closing twice is harmless
  }
}

}  // namespace
