// A panel host for tests: a main window named like the description's main
// parent, the controller initialised for a queue of the private cupsd, and
// helpers to read widgets and drive the described dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "panel/controller/controller.h"
#include "tests/panel/controller/gtk-harness.h"

namespace telv::panel::test {

// Queues that the test's private cupsd offers (see tests.cmake).
inline constexpr const char *kMonoQueue = "mono";
inline constexpr const char *kColourQueue = "colour";

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(host_, "TelvSettingsWindow");
    gtk_widget_show(host_);
  }
  void TearDown() override {
    CloseController();
    gtk_widget_destroy(host_);
    DrainMainLoop();
  }

  int Init(const char *queue, const char *file = nullptr, int load = 1) {
    return InitController(host_, queue, file, load);
  }

  static GtkWidget *W(const char *name) {
    GObject *o = g_kelpan_xml ? gtk_builder_get_object(g_kelpan_xml, name) : nullptr;
    return o ? GTK_WIDGET(o) : nullptr;
  }

  // Sets an option in the store, as a handler would.
  static void Set(int id, const char *value) { std::free(kelpanSetData(g_kelpan_data, id, value)); }

  static std::string Current(int id) {
    char *v = GetData2(id);
    std::string s = v ? v : "";
    std::free(v);
    return s;
  }

  GtkWidget *host_ = nullptr;
};

}  // namespace telv::panel::test
