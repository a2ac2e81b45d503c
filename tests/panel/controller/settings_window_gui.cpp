// The telv-settings window against the private cupsd: its queue list, the
// panel loaded and reloaded as the queue changes, the settings dialog, and
// the message when there is no queue.
#include <cups/cups.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/panel/controller/panel-fixture.h"
#include "tools/telv-settings/settings-window.h"

namespace {

using namespace telv::panel::test;
using telv::settings::CreateSettingsWindow;
using telv::settings::ListQueues;

GtkWidget *FindNamed(GtkWidget *root, const char *name) {
  if (std::strcmp(gtk_widget_get_name(root), name) == 0) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList *children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget *found = nullptr;
  for (GList *c = children; c && !found; c = c->next) found = FindNamed(GTK_WIDGET(c->data), name);
  g_list_free(children);
  return found;
}

GtkWidget *MappedToplevel(const char *name) {
  GList *tops = gtk_window_list_toplevels();
  GtkWidget *found = nullptr;
  for (GList *t = tops; t && !found; t = t->next)
    if (gtk_widget_get_mapped(GTK_WIDGET(t->data)) &&
        std::strcmp(gtk_widget_get_name(GTK_WIDGET(t->data)), name) == 0)
      found = GTK_WIDGET(t->data);
  g_list_free(tops);
  return found;
}

bool PageShown(const char *grid) {
  return gtk_widget_get_visible(GTK_WIDGET(gtk_builder_get_object(g_kelpan_xml, grid))) != FALSE;
}

TEST(SettingsWindow, ListsTheSchedulersQueuesDefaultFirst) {
  EXPECT_EQ(ListQueues(), (std::vector<std::string>{kMonoQueue, kColourQueue}));
}

TEST(SettingsWindow, ChoosingAQueueLoadsItsPanel) {
  GtkWidget *window = CreateSettingsWindow(nullptr, ListQueues(), kColourQueue, "");
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(gtk_widget_get_name(window), "TelvSettingsWindow");
  EXPECT_TRUE(PageShown("grid_Finishing"));

  GtkWidget *queues = FindNamed(window, "Queue_combo");
  ASSERT_NE(queues, nullptr);
  gtk_combo_box_set_active(GTK_COMBO_BOX(queues), 0);  // mono
  EXPECT_FALSE(PageShown("grid_Finishing"));
  char *printer = GetData2(ID_PRINTERNAME);
  EXPECT_STREQ(printer, kMonoQueue);
  std::free(printer);

  GtkWidget *dlg = GTK_WIDGET(gtk_builder_get_object(g_kelpan_xml, "MainDlg"));
  bool shown = false;
  guint dog = ArmWatchdog(30, "settings dialog");
  WhenShown(dlg, [&] {
    shown = true;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dlg)), kMonoQueue);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dlg)), GTK_WINDOW(window));
    gtk_button_clicked(GTK_BUTTON(gtk_builder_get_object(g_kelpan_xml, "MainCancel_button")));
  });
  gtk_button_clicked(GTK_BUTTON(FindNamed(window, "Settings_button")));
  DisarmWatchdog(dog);
  EXPECT_TRUE(shown);

  gtk_widget_destroy(window);
  EXPECT_EQ(g_kelpan_data, nullptr) << "closing the window closes the panel";
}

// Output of a command of the test's own.
std::string Output(const char *command) {
  std::string out;
  FILE *f = popen(command, "r");
  if (f == nullptr) return out;
  char buffer[1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  pclose(f);
  return out;
}

// Jobs the scheduler holds for `queue`, with their titles.
std::vector<std::string> JobTitles(const char *queue) {
  cups_job_t *jobs = nullptr;
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  std::vector<std::string> titles;
  for (int i = 0; i < count; ++i) titles.emplace_back(jobs[i].title ? jobs[i].title : "");
  cupsFreeJobs(count, jobs);
  return titles;
}

// Print... with a file given submits it to the scheduler with the panel's
// options; Save as defaults stores them for every client.
TEST(SettingsWindow, PrintAndSaveReachTheScheduler) {
  GtkWidget *window = CreateSettingsWindow(nullptr, ListQueues(), kMonoQueue, TELV_TEST_PS_FILE);
  ASSERT_NE(window, nullptr);
  std::free(kelpanSetData(g_kelpan_data, ToID("QXTonerSaving"), "True"));
  size_t before = JobTitles(kMonoQueue).size();

  gtk_button_clicked(GTK_BUTTON(FindNamed(window, "Print_button")));
  std::vector<std::string> titles = JobTitles(kMonoQueue);
  ASSERT_EQ(titles.size(), before + 1) << "Print... submitted no job";
  std::string file = TELV_TEST_PS_FILE;
  EXPECT_EQ(titles.back(), file.substr(file.rfind('/') + 1));

  gtk_button_clicked(GTK_BUTTON(FindNamed(window, "Save_button")));
  EXPECT_NE(Output("lpoptions -p mono").find("QXTonerSaving=True"), std::string::npos);
  gtk_widget_destroy(window);
}

// Secured print of a given file: the document name the prompt offers, and the
// one the job carries, is the file's own name without its folders; the data
// name kinds switch to "use the file name".
TEST(SettingsWindow, SecuredPrintOfAFileCarriesItsName) {
  const std::string file = TELV_TEST_PS_FILE;
  const std::string base = file.substr(file.rfind('/') + 1);
  GtkWidget *window = CreateSettingsWindow(nullptr, ListQueues(), kColourQueue, file.c_str());
  ASSERT_NE(window, nullptr);
  JobAccount *account = g_kelpan_data->ppd_opt->job_account;
  ASSERT_NE(account, nullptr) << "the colour printer keeps accounts";
  // No accounting prompt before the secured-print one.
  account->show_account = 0;
  account->use_userauth = 0;
  // The store holds the name as soon as the panel is loaded for the file.
  char *name = GetData2(1008);
  EXPECT_STREQ(name, base.c_str());
  std::free(name);
  EXPECT_EQ(GetDataInt(1004, -1), 1);
  EXPECT_EQ(GetDataInt(1076, -1), 1);

  std::free(kelpanSetData(g_kelpan_data, ToID("QXJobExecMode"), "secured"));
  auto get = [](const char *n) { return GTK_WIDGET(gtk_builder_get_object(g_kelpan_xml, n)); };
  std::string offered;
  bool doc_name_shown = false;
  guint dog = ArmWatchdog(30, "secured-print prompt");
  WhenShown(get("IdPassWdDlg"), [&] {
    doc_name_shown = gtk_widget_get_visible(get("DocName_entry")) != FALSE;
    offered = gtk_entry_get_text(GTK_ENTRY(get("DocName_entry")));
    gtk_entry_set_text(GTK_ENTRY(get("ID_entry")), "42");
    gtk_entry_set_text(GTK_ENTRY(get("PassWd_entry")), "1234");
    gtk_button_clicked(GTK_BUTTON(get("IdPassWdOK_button")));
  });
  // The submission itself needs the account folder that the printing tests
  // prepare; here a refusal's message is only closed.
  bool done = false;
  WhenReady([&] { return done || MappedToplevel("TelvSettingsMessage") != nullptr; },
            [&] {
              if (done) return;
              gtk_dialog_response(GTK_DIALOG(MappedToplevel("TelvSettingsMessage")),
                                  GTK_RESPONSE_CLOSE);
            });
  gtk_button_clicked(GTK_BUTTON(FindNamed(window, "Print_button")));
  done = true;
  DrainMainLoop();
  DisarmWatchdog(dog);
  EXPECT_TRUE(doc_name_shown);
  EXPECT_EQ(offered, base);
  name = GetData2(1008);
  EXPECT_STREQ(name, base.c_str()) << "accepting the prompt keeps the document name";
  std::free(name);
  gtk_widget_destroy(window);
}

TEST(SettingsWindow, NoQueueGivesAClearMessage) {
  bool told = false;
  guint dog = ArmWatchdog(30, "no-queue message");
  WhenReady([] { return MappedToplevel("TelvSettingsMessage") != nullptr; },
            [&] {
              GtkWidget *m = MappedToplevel("TelvSettingsMessage");
              gchar *text = nullptr;
              g_object_get(m, "text", &text, nullptr);
              EXPECT_STREQ(text, telv::settings::NoQueueMessage());
              g_free(text);
              told = true;
              gtk_dialog_response(GTK_DIALOG(m), GTK_RESPONSE_CLOSE);
            });
  EXPECT_EQ(CreateSettingsWindow(nullptr, {}, "", ""), nullptr);
  DisarmWatchdog(dog);
  EXPECT_TRUE(told);
}

}  // namespace
