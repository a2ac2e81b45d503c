// The panel on a Wayland display (headless Weston): the main dialog and the
// secured-print prompt open and close without any X11-only call; a call that
// needs X11 shows up as a GTK or GDK critical, which the test collects.
#include <cstring>
#include <string>
#include <vector>

#include "tests/panel/controller/panel-fixture.h"

namespace {

using namespace telv::panel::test;

std::vector<std::string> g_criticals;

void Collect(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer) {
  // A headless compositor has no seat, and GTK asks for its keyboard when a
  // window gains focus; that complaint is about the test compositor.
  if (std::strstr(message, "gdk_seat_get_keyboard") != nullptr) return;
  g_criticals.push_back(std::string(domain ? domain : "") + ": " + message);
}

class WaylandTest : public PanelTest {
 protected:
  void SetUp() override {
    for (const char *domain : {"Gdk", "Gtk", "GLib-GObject", "GLib"})
      g_log_set_handler(domain,
                        static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                        Collect, nullptr);
    PanelTest::SetUp();
  }
  void TearDown() override {
    PanelTest::TearDown();
    EXPECT_TRUE(g_criticals.empty()) << g_criticals.front();
  }
};

TEST_F(WaylandTest, DialogsRunOnWayland) {
  ASSERT_STREQ(G_OBJECT_TYPE_NAME(gdk_display_get_default()), "GdkWaylandDisplay");
  ASSERT_EQ(Init(kColourQueue, "/tmp/report.pdf"), 1);

  GtkWidget *main = W("MainDlg");
  bool main_seen = false;
  guint dog = ArmWatchdog(30, "main dialog on wayland");
  WhenShown(main, [&] {
    main_seen = true;
    GtkNotebook *nb = GTK_NOTEBOOK(W("MainNotebook"));
    gtk_notebook_set_current_page(nb, 2);
    DrainMainLoop();
    gtk_button_clicked(GTK_BUTTON(W("MainOK_button")));
  });
  ShowDialog("MainDlg", 1);
  DisarmWatchdog(dog);
  EXPECT_TRUE(main_seen);

  Set(28, "secured");
  ASSERT_EQ(Current(28), "secured");
  GtkWidget *prompt = W("IdPassWdDlg");
  dog = ArmWatchdog(30, "secured-print prompt on wayland");
  WhenShown(prompt, [&] {
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(prompt)));
    gtk_entry_set_text(GTK_ENTRY(W("ID_entry")), "user");
    gtk_entry_set_text(GTK_ENTRY(W("PassWd_entry")), "1234");
    gtk_button_clicked(GTK_BUTTON(W("IdPassWdOK_button")));
  });
  EXPECT_EQ(ExecJobMode(), 1);
  DisarmWatchdog(dog);
}

}  // namespace
