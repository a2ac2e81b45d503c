// Start-up time of the settings panel: InitController + ShowDialog until the
// main dialog is first drawn, beside the floor of the same run: libcups
// fetching and opening the PPD plus GtkBuilder loading the same UI file and
// drawing the same dialog. Prints one line per queue with the medians.
//
//   panel-startup UI_FILE RUNS QUEUE...
#include <cups/cups.h>
#include <cups/ppd.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "panel/controller/controller.h"
#include "tests/panel/controller/gtk-harness.h"

namespace {

using namespace telv::panel::test;

// Records the time of a window's first drawn frame.
struct FirstFrame {
  gint64 at = 0;
  gulong handler = 0;
  GtkWidget *window = nullptr;
  FirstFrame(GtkWidget *w) : window(w) {
    handler = g_signal_connect_after(
        w, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *, gpointer d) -> gboolean {
          auto *f = static_cast<FirstFrame *>(d);
          if (f->at == 0) f->at = g_get_monotonic_time();
          return FALSE;
        }),
        this);
  }
  ~FirstFrame() { g_signal_handler_disconnect(window, handler); }
  FirstFrame(const FirstFrame &) = delete;
  FirstFrame &operator=(const FirstFrame &) = delete;
};

double PanelRun(GtkWidget *host, const char *queue) {
  gint64 start = g_get_monotonic_time();
  if (InitController(host, queue, nullptr, 1) != 1) return -1;
  GtkWidget *dlg = GTK_WIDGET(gtk_builder_get_object(g_kelpan_xml, "MainDlg"));
  gint64 drawn = 0;
  {
    FirstFrame frame(dlg);
    WhenReady([&frame] { return frame.at != 0; },
              [&] {
                drawn = frame.at;
                HideDialog("MainDlg", 0);
              });
    ShowDialog("MainDlg", 1);
  }
  CloseController();
  return (drawn - start) / 1000.0;
}

// The floor is defined by libcups's own PPD API, deprecated or not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
double FloorRun(const char *queue, const char *ui_file) {
  gint64 start = g_get_monotonic_time();
  const char *ppd_file = cupsGetPPD(queue);
  if (ppd_file == nullptr) return -1;
  ppd_file_t *ppd = ppdOpenFile(ppd_file);
  if (ppd != nullptr) {
    ppdMarkDefaults(ppd);
    ppdClose(ppd);
  }
  unlink(ppd_file);
  GtkBuilder *b = gtk_builder_new();
  if (gtk_builder_add_from_file(b, ui_file, nullptr) == 0) return -1;
  GtkWidget *dlg = GTK_WIDGET(gtk_builder_get_object(b, "MainDlg"));
  gint64 drawn = 0;
  {
    FirstFrame frame(dlg);
    gtk_widget_show(dlg);
    while (frame.at == 0) gtk_main_iteration_do(TRUE);
    drawn = frame.at;
  }
  GSList *objects = gtk_builder_get_objects(b);
  for (GSList *o = objects; o; o = o->next)
    if (GTK_IS_WINDOW(o->data)) gtk_widget_destroy(GTK_WIDGET(o->data));
  g_slist_free(objects);
  g_object_unref(b);
  return (drawn - start) / 1000.0;
}
#pragma GCC diagnostic pop

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s UI_FILE RUNS QUEUE...\n", argv[0]);
    return 2;
  }
  std::string why;
  if (!StartDisplay(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  int runs = std::max(1, std::atoi(argv[2]));
  GtkWidget *host = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(host, "TelvSettingsWindow");
  gtk_widget_show(host);
  std::printf("| queue | panel median ms | floor median ms | ratio |\n|---|---|---|---|\n");
  int status = 0;
  for (int q = 3; q < argc; ++q) {
    std::vector<double> panel, floor;
    // One warm-up of each, then alternate so both see the same machine state.
    PanelRun(host, argv[q]);
    FloorRun(argv[q], argv[1]);
    for (int i = 0; i < runs; ++i) {
      panel.push_back(PanelRun(host, argv[q]));
      floor.push_back(FloorRun(argv[q], argv[1]));
    }
    double p = Median(panel), f = Median(floor);
    if (p < 0 || f < 0) status = 1;
    std::printf("| %s | %.1f | %.1f | %.2f |\n", argv[q], p, f, f > 0 ? p / f : 0.0);
  }
  gtk_widget_destroy(host);
  StopDisplay();
  return status;
}
