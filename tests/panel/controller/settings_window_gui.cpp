// The telv-settings window against the private cupsd: its queue list, the
// panel loaded and reloaded as the queue changes, the settings dialog, and
// the message when there is no queue.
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
