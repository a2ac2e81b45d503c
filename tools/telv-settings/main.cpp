// telv-settings: edit the settings of a TELV printer queue, print a file with
// them, or store them as the queue's defaults.
//
//   telv-settings [-P printer] [file]
#include <libintl.h>

#include <clocale>
#include <string>

#include "tools/telv-settings/settings-window.h"

namespace {

struct Options {
  gchar *printer = nullptr;
  gchar **files = nullptr;
};

Options g_options;

void OnActivate(GtkApplication *app, gpointer) {
  std::string queue = g_options.printer ? g_options.printer : "";
  std::string file = (g_options.files && g_options.files[0]) ? g_options.files[0] : "";
  if (!file.empty() && !g_path_is_absolute(file.c_str())) {
    gchar *cwd = g_get_current_dir();
    gchar *abs = g_build_filename(cwd, file.c_str(), nullptr);
    file = abs;
    g_free(abs);
    g_free(cwd);
  }
  telv::settings::CreateSettingsWindow(app, telv::settings::ListQueues(), queue, file);
}

}  // namespace

int main(int argc, char **argv) {
  // The program (not the panel library) chooses the locale.
  std::setlocale(LC_ALL, "");
  GtkApplication *app = gtk_application_new("org.telv.Settings", G_APPLICATION_NON_UNIQUE);
  const GOptionEntry entries[] = {
      {"printer", 'P', 0, G_OPTION_ARG_STRING, &g_options.printer, "Printer queue", "PRINTER"},
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &g_options.files, nullptr, "[FILE]"},
      {}};
  g_application_add_main_option_entries(G_APPLICATION(app), entries);
  g_signal_connect(app, "activate", G_CALLBACK(OnActivate), nullptr);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  g_free(g_options.printer);
  g_strfreev(g_options.files);
  return status;
}
