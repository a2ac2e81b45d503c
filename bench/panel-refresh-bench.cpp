// Time from a user's change in the settings panel (the widget's signal
// emitted) to every affected widget refreshed, in real GTK. The change is a
// paper-size pick, which the panel answers by refreshing every option
// widget; the queue's PPD is generated with 300 options.
//
//   panel-refresh-bench --write-ppd FILE      writes the generated PPD
//   panel-refresh-bench QUEUE [ROUNDS]        measures on a queue of it
//
// Run through bench/panel-refresh-bench.sh (private cupsd and Xvfb).
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench-ppd.h"
#include "panel/controller/controller.h"
#include "panel/uictltelvr.h"

namespace {

// 300 options: the model's keywords first (page size, media type, duplex ...),
// five choices each, and a constraint from every tenth option to the next.
std::string MakePpd(int options) {
  const std::vector<std::string> names = telvbench::ppd_option_names(options);
  std::string ppd =
      telvbench::make_ppd_text(names, "*%QXPrintLang: TELV4\n*QXMaxCopies: \"999\"\n", false);
  // Page size C4 forbids a choice of every other option: a change that
  // touches many options.
  for (int i = 1; i < options; ++i)
    ppd += "*UIConstraints: *" + names[0] + " C4 *" + names[i] + " C3\n";
  return ppd;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-ppd") {
    std::ofstream(argv[2]) << MakePpd(300);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s QUEUE [ROUNDS] | --write-ppd FILE\n", argv[0]);
    return 2;
  }
  int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  GtkWidget *host = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(host, "TelvSettingsWindow");
  if (InitController(host, argv[1], nullptr, 1) != 1) {
    std::fprintf(stderr, "the panel did not start for %s\n", argv[1]);
    return 1;
  }
  GtkComboBox *combo = GTK_COMBO_BOX(gtk_builder_get_object(g_kelpan_xml, "PaperSize_combo"));
  int entries = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), nullptr);
  if (entries < 2) {
    std::fprintf(stderr, "the paper-size combo has %d entries\n", entries);
    return 1;
  }
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    // Alternate between the constraining choice and another one; the refresh
    // runs inside the signal emission.
    int target = r % 2 == 0 ? entries - 1 : 0;
    auto start = std::chrono::steady_clock::now();
    gtk_combo_box_set_active(combo, target);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
  std::printf("| change | rounds | median ms | p99 ms |\n|---|---|---|---|\n");
  std::printf("| paper size, 300-option PPD | %d | %.3f | %.3f |\n", rounds, Percentile(ms, 0.5),
              Percentile(ms, 0.99));
  CloseController();
  gtk_widget_destroy(host);
  return 0;
}
