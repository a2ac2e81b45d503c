// Draws the panel's dialogs into PNG files so that a person can look at them:
// the main dialog with every shown notebook page and every sub-dialog, for
// each queue of the private cupsd and each language given.
//
//   panel-screenshots OUTDIR QUEUE... -- LOCALE...
#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "panel/controller/controller.h"
#include "tests/panel/controller/gtk-harness.h"

namespace {

using namespace telv::panel::test;

GtkWidget *W(const char *name) {
  return GTK_WIDGET(gtk_builder_get_object(g_kelpan_xml, name));
}

int g_written = 0;

void Save(GtkWidget *window, const std::string &path) {
  DrainMainLoop();
  if (DrawToPng(window, path)) {
    ++g_written;
    std::printf("%s\n", path.c_str());
  } else {
    std::fprintf(stderr, "could not draw %s\n", path.c_str());
  }
}

// Shows `dialog`, lets `draw` run while it is open, then cancels it.
void WhileOpen(const char *dialog, std::function<void(GtkWidget *)> draw) {
  GtkWidget *w = W(dialog);
  guint dog = ArmWatchdog(60, dialog);
  WhenShown(w, [w, dialog, draw] {
    draw(w);
    HideDialog(dialog, 0);
  });
  ShowDialog(dialog, 1);
  DisarmWatchdog(dog);
}

void Shoot(GtkWidget *host, const std::string &out, const std::string &queue,
           const std::string &lang) {
  if (InitController(host, queue.c_str(), nullptr, 1) != 1) {
    std::fprintf(stderr, "the panel did not start for %s\n", queue.c_str());
    return;
  }
  std::string prefix = out + "/" + queue + "-" + lang + "-";
  WhileOpen("MainDlg", [&](GtkWidget *dlg) {
    GtkNotebook *nb = GTK_NOTEBOOK(W("MainNotebook"));
    for (int i = 0; i < gtk_notebook_get_n_pages(nb); ++i) {
      GtkWidget *page = gtk_notebook_get_nth_page(nb, i);
      if (!gtk_widget_get_visible(page)) continue;
      gtk_notebook_set_current_page(nb, i);
      std::string name = gtk_widget_get_name(page);
      Save(dlg, prefix + "main-" + name.substr(name.find('_') + 1) + ".png");
    }
  });
  // After a constraining change: duplex off greys out the binding edge.
  WhileOpen("MainDlg", [&](GtkWidget *dlg) {
    GtkComboBox *duplex = GTK_COMBO_BOX(W("Duplex_combo"));
    GtkTreeModel *model = gtk_combo_box_get_model(duplex);
    int n = gtk_tree_model_iter_n_children(model, nullptr);
    for (int i = 0; i < n; ++i) {
      gtk_combo_box_set_active(duplex, i);
      if (!gtk_widget_get_sensitive(W("BindEdge_combo"))) break;
    }
    GtkNotebook *nb = GTK_NOTEBOOK(W("MainNotebook"));
    int page = gtk_notebook_page_num(nb, W("grid_PageSetup"));
    if (page >= 0) gtk_notebook_set_current_page(nb, page);
    Save(dlg, prefix + "main-PageSetup-duplex-off.png");
  });
  for (const char *sub : {"JobAccountDlg", "UserAuthenticationDlg", "IdPassWdDlg"})
    WhileOpen(sub, [&](GtkWidget *dlg) { Save(dlg, prefix + sub + ".png"); });
  CloseController();
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> queues, locales;
  bool after = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--")
      after = true;
    else
      (after ? locales : queues).push_back(a);
  }
  if (argc < 3 || queues.empty() || locales.empty()) {
    std::fprintf(stderr, "usage: %s OUTDIR QUEUE... -- LOCALE...\n", argv[0]);
    return 2;
  }
  std::string why;
  if (!StartDisplay(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  g_mkdir_with_parents(argv[1], 0755);
  GtkWidget *host = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(host, "TelvSettingsWindow");
  gtk_widget_show(host);
  for (const std::string &locale : locales) {
    // This program is the host: it chooses the language before the panel
    // builds its widgets.
    if (std::setlocale(LC_ALL, locale.c_str()) == nullptr) {
      std::fprintf(stderr, "locale %s is not installed\n", locale.c_str());
      continue;
    }
    std::string lang = locale.substr(0, locale.find_first_of("_.@"));
    for (const std::string &q : queues) Shoot(host, argv[1], q, lang);
  }
  gtk_widget_destroy(host);
  StopDisplay();
  return g_written > 0 ? 0 : 1;
}
