// The telv-settings main window.
#include "tools/telv-settings/settings-window.h"

#include <cups/cups.h>
#include <libintl.h>

#include <memory>

#include "panel/controller/controller.h"

namespace telv::settings {
namespace {

// Runs the main window on top of the panel controller. A combo box picks the queue, and buttons
// open its settings, save them or print a file. Handlers reach the shared WindowState through the
// "state" data of the toplevel and go through LoadPanel before calling the controller whenever
// panel_loaded is false. CreateSettingsWindow selects the first queue itself, so the first load
// happens inside it and decides whether a window is returned. Destroying the window closes the
// controller.
const char *T(const char *msgid) {
  return dgettext("libuictltelvr.1.0", msgid);
}

// Window state, owned by the window (freed when it is destroyed).
struct WindowState {
  GtkWidget *window = nullptr;
  GtkWidget *queues = nullptr;
  // Empty until the caller names a file or OnPrint gets one from the chooser; it is then kept, so
  // later prints use the same file.
  std::string file;
  // Holds the outcome of the last load; OnPrint also clears it to force a full load with a new
  // file.
  bool panel_loaded = false;
};

// Works for a widget already packed into the window; an unpacked one is its own toplevel and
// yields null.
WindowState *State(GtkWidget *w) {
  return static_cast<WindowState *>(
      g_object_get_data(G_OBJECT(gtk_widget_get_toplevel(w)), "state"));
}

// Blocks in gtk_dialog_run until the box is closed, so the strings need to live only for the call.
// They pass through "%s" because a file name may contain a percent sign.
void ShowMessage(GtkWidget *parent, GtkMessageType type, const char *text, const char *detail) {
  GtkWidget *m = gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
                                        type, GTK_BUTTONS_CLOSE, "%s", text);
  gtk_widget_set_name(m, "TelvSettingsMessage");
  if (detail != nullptr)
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(m), "%s", detail);
  gtk_dialog_run(GTK_DIALOG(m));
  gtk_widget_destroy(m);
}

// Loads the panel for the selected queue: the first time with its widgets,
// later for the new queue only.
bool LoadPanel(WindowState *s) {
  // This is an allocated copy, or null when nothing is selected.
  gchar *queue = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(s->queues));
  if (queue == nullptr) return false;
  const char *file = s->file.empty() ? nullptr : s->file.c_str();
  int ok = InitController(s->window, queue, file, s->panel_loaded ? 0 : 1);
  // If switching only the queue fails, a full load is tried before giving up. With no panel
  // loaded, the first call was already a full one and is not repeated.
  if (ok == 0 && s->panel_loaded) ok = InitController(s->window, queue, file, 1);
  s->panel_loaded = ok != 0;
  if (!s->panel_loaded)
    ShowMessage(s->window, GTK_MESSAGE_ERROR, T("The settings of this printer cannot be shown."),
                queue);
  // Freed only now because the error message shows the queue name as its detail.
  g_free(queue);
  return s->panel_loaded;
}

// Also runs for the initial selection. The result can be dropped because LoadPanel records it in
// panel_loaded.
void OnQueueChanged(GtkComboBox *combo, gpointer) {
  LoadPanel(State(GTK_WIDGET(combo)));
}

void OnSettings(GtkButton *b, gpointer) {
  WindowState *s = State(GTK_WIDGET(b));
  // After a failed queue change, a click tries the load again and opens the dialog only if that
  // works.
  if (s->panel_loaded || LoadPanel(s)) ShowDialog("MainDlg", 1);
}

// Zero means success. `done` is only the detail text of the error box: the file name when
// printing, null when saving.
void ReportSubmission(GtkWidget *window, int result, const char *done) {
  if (result == 0) return;
  ShowMessage(window, GTK_MESSAGE_ERROR, T("The print system refused the request."), done);
}

// Returns an empty string on cancel, and also when the chosen item has no local path, for which
// GTK gives a null name.
std::string ChooseFile(GtkWidget *parent) {
  GtkFileChooserNative *chooser = gtk_file_chooser_native_new(
      T("Print file"), GTK_WINDOW(parent), GTK_FILE_CHOOSER_ACTION_OPEN, T("_Print"), T("_Cancel"));
  std::string file;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (name != nullptr) file = name;
    g_free(name);
  }
  // A native chooser is a plain object, not a widget, so it is released with an unref instead of
  // gtk_widget_destroy.
  g_object_unref(chooser);
  return file;
}

void OnPrint(GtkButton *b, gpointer) {
  WindowState *s = State(GTK_WIDGET(b));
  if (s->file.empty()) {
    s->file = ChooseFile(s->window);
    if (s->file.empty()) return;
    // The store learns the file to print when it is created.
    s->panel_loaded = false;
    // With panel_loaded cleared, LoadPanel passes 1 and so does a full load that includes the
    // file.
    if (!LoadPanel(s)) return;
  }
  // Matters when the file was known beforehand but the last queue change left no panel.
  if (!s->panel_loaded && !LoadPanel(s)) return;
  // Any result other than 1 ends the action without a message and without printing.
  if (ExecJobMode() != 1) return;
  ReportSubmission(s->window, PrintFile(), s->file.c_str());
}

void OnSave(GtkButton *b, gpointer) {
  WindowState *s = State(GTK_WIDGET(b));
  if (!s->panel_loaded && !LoadPanel(s)) return;
  ReportSubmission(s->window, SavePrinterData(), nullptr);
}

// Runs when the user closes the window and also when CreateSettingsWindow destroys it after a
// failed first load.
void OnDestroy(GtkWidget *, gpointer) {
  CloseController();
}

// Handlers are connected with null user data, which is why they look up the window state through
// State().
GtkWidget *Button(const char *label, GCallback handler) {
  GtkWidget *b = gtk_button_new_with_mnemonic(label);
  g_signal_connect(b, "clicked", handler, nullptr);
  return b;
}

}  // namespace

const char *NoQueueMessage() {
  return T("No printer queue was found.");
}

std::vector<std::string> ListQueues() {
  cups_dest_t *dests = nullptr;
  int n = cupsGetDests(&dests);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    // Instances share the name of their queue, so keeping them would list that name twice.
    if (dests[i].instance != nullptr) continue;
    // Index 0 is what the window selects when no queue is asked for: a, b (default), c becomes b,
    // a, c. If the default is an instance, it was skipped above and the CUPS order stands.
    if (dests[i].is_default)
      names.insert(names.begin(), dests[i].name);
    else
      names.push_back(dests[i].name);
  }
  cupsFreeDests(n, dests);
  return names;
}

GtkWidget *CreateSettingsWindow(GtkApplication *app, const std::vector<std::string> &queues,
                                const std::string &queue, const std::string &file) {
  if (queues.empty()) {
    ShowMessage(nullptr, GTK_MESSAGE_ERROR, NoQueueMessage(),
                T("Add a printer queue, or start the CUPS scheduler, and try again."));
    return nullptr;
  }
  GtkWidget *window = app ? gtk_application_window_new(app) : gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, kWindowName);
  gtk_window_set_title(GTK_WINDOW(window), T("Printer settings"));
  gtk_container_set_border_width(GTK_CONTAINER(window), 12);

  auto *state = std::make_unique<WindowState>().release();
  state->window = window;
  state->file = file;
  // The window owns the raw pointer from here on; the callback wraps it in a unique_ptr again only
  // to delete it.
  g_object_set_data_full(G_OBJECT(window), "state", state, [](gpointer p) {
    std::unique_ptr<WindowState>(static_cast<WindowState *>(p));
  });

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 12);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  GtkWidget *label = gtk_label_new_with_mnemonic(T("_Printer:"));
  gtk_widget_set_halign(label, GTK_ALIGN_END);
  state->queues = gtk_combo_box_text_new();
  gtk_widget_set_name(state->queues, "Queue_combo");
  gtk_widget_set_hexpand(state->queues, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), state->queues);
  // A queue name that is empty or not in the list leaves the first entry selected.
  int active = 0;
  for (size_t i = 0; i < queues.size(); ++i) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(state->queues), queues[i].c_str());
    if (queues[i] == queue) active = static_cast<int>(i);
  }
  gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), state->queues, 1, 0, 1, 1);

  GtkWidget *buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  GtkWidget *settings = Button(T("_Settings…"), G_CALLBACK(OnSettings));
  gtk_widget_set_name(settings, "Settings_button");
  GtkWidget *save = Button(T("Save as _defaults"), G_CALLBACK(OnSave));
  gtk_widget_set_name(save, "Save_button");
  GtkWidget *print = Button(T("P_rint…"), G_CALLBACK(OnPrint));
  gtk_widget_set_name(print, "Print_button");
  gtk_container_add(GTK_CONTAINER(buttons), settings);
  gtk_container_add(GTK_CONTAINER(buttons), save);
  gtk_container_add(GTK_CONTAINER(buttons), print);
  // Must precede gtk_widget_grab_default below, which needs a widget that can be the default.
  gtk_widget_set_can_default(print, TRUE);
  gtk_grid_attach(GTK_GRID(grid), buttons, 0, 1, 2, 1);
  gtk_container_add(GTK_CONTAINER(window), grid);
  g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), nullptr);

  gtk_widget_show_all(window);
  gtk_widget_grab_default(print);
  // Selecting the queue loads the panel for it.
  g_signal_connect(state->queues, "changed", G_CALLBACK(OnQueueChanged), nullptr);
  // Because the handler is already connected, this call runs OnQueueChanged before it returns, and
  // panel_loaded is then up to date for the test below.
  gtk_combo_box_set_active(GTK_COMBO_BOX(state->queues), active);
  if (!state->panel_loaded) {
    // LoadPanel has already told the user why. The state must not be used after this, since it
    // goes away with the window.
    gtk_widget_destroy(window);
    return nullptr;
  }
  return window;
}

}  // namespace telv::settings
