// Dialogs: showing and closing described dialogs in nested main loops, their
// buttons, and the identity prompts before a job is printed.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/controller/controller-private.h"
#include "panel/controller/widgets.h"

namespace telv::panel {
namespace {

// An open dialog and the nested loop that ShowDialog runs for it. Each dialog
// has its own loop, so closing one never ends another's loop or the host's.
struct OpenDialog {
  GtkWidget *window;
  GMainLoop *loop;
};

std::vector<OpenDialog> &OpenDialogs() {
  static std::vector<OpenDialog> open;
  return open;
}

OpenDialog *FindOpen(const GtkWidget *window) {
  for (OpenDialog &d : OpenDialogs())
    if (d.window == window) return &d;
  return nullptr;
}

// An entry the user can fill that holds no text. An insensitive entry (the
// name of an authenticated user, for instance) is never required.
bool EntryIsEmpty(const char *name) {
  GtkWidget *w = BuilderWidget(name);
  if (w == nullptr || !GTK_IS_ENTRY(w) || !gtk_widget_is_sensitive(w)) return false;
  const char *text = gtk_entry_get_text(GTK_ENTRY(w));
  return text == nullptr || *text == '\0';
}

// Entries that must hold text before a dialog may be accepted.
bool RequiredEntriesFilled(const char *dialog) {
  static const struct {
    const char *dialog;
    const char *entries[2];
  } kRequired[] = {{"IdPassWdDlg", {"PassWd_entry", "ID_entry"}},
                   {"JobAccountDlg", {"JobAccountID_entry", nullptr}},
                   {"UserAuthenticationDlg", {"UserAuthenticationUserName_entry", nullptr}}};
  for (const auto &row : kRequired) {
    if (std::strcmp(row.dialog, dialog) != 0) continue;
    for (const char *entry : row.entries)
      if (entry != nullptr && EntryIsEmpty(entry)) return false;
  }
  return true;
}

// A window to be transient for: only a real, shown top-level window.
GtkWindow *UsableParent(GtkWidget *candidate) {
  if (candidate == nullptr) return nullptr;
  GtkWidget *top = gtk_widget_get_toplevel(candidate);
  if (!GTK_IS_WINDOW(top) || !gtk_widget_get_visible(top)) return nullptr;
  return GTK_WINDOW(top);
}

// Selects the first shown page of the first described notebook.
void ShowFirstPage() {
  if (g_notebook_list == nullptr) return;
  auto *entry = static_cast<NotebookEntry *>(g_notebook_list->data);
  GtkWidget *w = BuilderWidget(entry->name);
  if (w == nullptr || !GTK_IS_NOTEBOOK(w)) return;
  GtkNotebook *nb = GTK_NOTEBOOK(w);
  for (int i = 0; i < gtk_notebook_get_n_pages(nb); ++i) {
    if (gtk_widget_get_visible(gtk_notebook_get_nth_page(nb, i))) {
      gtk_notebook_set_current_page(nb, i);
      return;
    }
  }
}

void PrepareDescribedDialog(DescSpecial *special, GtkWidget *window, int mode) {
  special->accept = mode;
  GtkWindow *parent = nullptr;
  if (g_main_dlg_name != nullptr && special->parent != nullptr &&
      g_ascii_strcasecmp(special->parent, g_main_dlg_name) == 0) {
    std::string printer = CurrentValue(ID_PRINTERNAME);
    if (GTK_IS_WINDOW(window)) gtk_window_set_title(GTK_WINDOW(window), printer.c_str());
    parent = UsableParent(g_main_dlg);
    ShowFirstPage();
  } else {
    parent = UsableParent(BuilderWidget(special->parent));
    if (parent == nullptr) parent = UsableParent(g_main_dlg);
    if (GTK_IS_WINDOW(window)) gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  }
  if (GTK_IS_WINDOW(window)) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
}

// Button and window handlers; the data is the dialog's name in the description.
void OnOkClicked(GtkWidget *, gpointer name) {
  HideDialog(static_cast<const char *>(name), 1);
}
void OnCancelClicked(GtkWidget *, gpointer name) {
  HideDialog(static_cast<const char *>(name), 0);
}
gboolean OnDeleteEvent(GtkWidget *, GdkEvent *, gpointer name) {
  HideDialog(static_cast<const char *>(name), 0);
  return TRUE;  // keep the window for the next time
}
void OnRestoreClicked(GtkWidget *, gpointer) {
  if (SigDisable() == 1) RestoreDefault();
  SigEnable();
}
// Print submits the job after the identity prompts; Save stores the options
// as the printer's defaults.
void OnPrintClicked(GtkWidget *, gpointer) {
  if (ExecJobMode() == 1) std::free(kelpanSetData(g_kelpan_data, 2502, "Print"));
}
void OnSaveClicked(GtkWidget *, gpointer) {
  std::free(kelpanSetData(g_kelpan_data, 2502, "Save"));
}
// A button's "clicked": the dialog it names, or the dialog of the first
// condition whose option has the condition's value (compared exactly).
void OnOpenDialogClicked(GtkWidget *, gpointer data) {
  const DescSignal *sig = static_cast<const DescSignal *>(data);
  if (sig->widget != nullptr) {
    ShowDialog(sig->widget, 0);
    return;
  }
  for (const DescCondition *c = sig->condition_list; c != nullptr; c = c->next) {
    if (c->id == nullptr || c->value == nullptr || c->widget == nullptr) continue;
    bool found = false;
    std::string current = CurrentValue(GetModID(c->id), &found);
    if (found && current == c->value) {
      ShowDialog(c->widget, 0);
      return;
    }
  }
}

bool Accepted(const char *dialog) {
  DescSpecial *s = FindSpecial(dialog, DESC_SPECIAL_DIALOG);
  return s == nullptr || s->accept != 0;
}

}  // namespace

void EndDialogLoops() {
  for (OpenDialog &d : OpenDialogs()) {
    if (g_main_loop_is_running(d.loop)) g_main_loop_quit(d.loop);
  }
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

void ShowDialog(const char *name, int mode) {
  GtkWidget *window = BuilderWidget(name);
  if (window == nullptr || FindOpen(window) != nullptr) return;
  SigDisable();
  if (DescSpecial *special = FindSpecial(name, DESC_SPECIAL_DIALOG))
    PrepareDescribedDialog(special, window, mode);
  // What Cancel brings back.
  SaveTopWidgetData(name);
  gtk_widget_show(window);
  SigEnable();

  GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
  OpenDialogs().push_back({window, loop});
  g_main_loop_run(loop);
  auto &open = OpenDialogs();
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->loop == loop) {
      open.erase(it);
      break;
    }
  }
  g_main_loop_unref(loop);
}

void HideDialog(const char *name, int accept) {
  GtkWidget *window = BuilderWidget(name);
  OpenDialog *open = FindOpen(window);
  if (window == nullptr || open == nullptr) return;
  DescSpecial *special = FindSpecial(name, -1);
  if (accept != 0) {
    // OK by Enter must not lose what was typed into an entry.
    CommitDialogEntries(name);
    if (!RequiredEntriesFilled(name)) return;
    FreeTopWidgetSaveData(name);
  } else {
    if (special != nullptr) special->accept = 0;
    RestoreTopWidgetDataAndRefresh(name);
    FreeTopWidgetSaveData(name);
  }
  gtk_widget_hide(gtk_widget_get_toplevel(window));
  g_main_loop_quit(open->loop);
}

int ExecJobMode(void) {
  int userauth = 0;
  if (GetDataInt(kIdSpecialFunc, 0) != 0) {
    if (GetDataInt(kIdJobAccount, 0) != 0) {
      bool have_mode = false;
      std::string mode = CurrentValue(ID_QXCOLORMODE, &have_mode);
      bool exempt = GetDataInt(kIdDisableJobAccountBw, 0) == 1 && (!have_mode || mode == "mono");
      if (!exempt) {
        SetWidgetVisible("JobAccountPassWD_label", true);
        SetWidgetVisible("JobAccountPassWD_entry", true);
        ShowDialog("JobAccountDlg", 1);
        if (!Accepted("JobAccountDlg")) return 0;
      }
    }
    userauth = GetDataInt(kIdUserAuthentication, 0);
    if (userauth != 0) {
      ShowDialog("UserAuthenticationDlg", 1);
      if (!Accepted("UserAuthenticationDlg")) return 0;
    }
  }
  if (CurrentValue(kIdQxJobExecMode) != "secured") return 1;

  static const char *const kDocNameWidgets[] = {"DocName_label", "DocName_entry",
                                                "DocName_Text_label"};
  bool for_file = g_kelpan_data == nullptr || g_kelpan_data->file_name != nullptr;
  for (const char *w : kDocNameWidgets) SetWidgetVisible(w, for_file);
  if (for_file) {
    if (GtkWidget *entry = BuilderWidget("DocName_entry"); entry != nullptr && GTK_IS_ENTRY(entry))
      gtk_entry_set_text(GTK_ENTRY(entry), CurrentValue(kIdSecuredDocName).c_str());
  }
  // With user authentication the user name is the authenticated one; without
  // it (also after an earlier job that had it) the user types a name.
  static const char *const kUserWidgets[] = {"UsrName_ID_label", "ID_entry", "Name_ID_Text_label"};
  for (const char *name : kUserWidgets)
    if (GtkWidget *w = BuilderWidget(name)) gtk_widget_set_sensitive(w, userauth == 0);
  ShowDialog("IdPassWdDlg", 1);
  return Accepted("IdPassWdDlg") ? 1 : 0;
}

void ConnectDialogSignal(GtkBuilder *, KelpanData *, DescSpecial *dialog) {
  if (dialog == nullptr || dialog->name == nullptr) return;
  GtkWidget *window = BuilderWidget(dialog->name);
  if (window == nullptr) return;
  // The name lives in the description, which outlives the windows: they are
  // destroyed before the description is freed.
  gpointer name = dialog->name;
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), name);
  for (DescButton *b = dialog->button_list; b != nullptr; b = b->next) {
    GtkWidget *button = BuilderWidget(b->name);
    if (button == nullptr) continue;
    if (b->kind == DESC_BUTTON_OK)
      g_signal_connect(button, "clicked", G_CALLBACK(OnOkClicked), name);
    else if (b->kind == DESC_BUTTON_CANCEL)
      g_signal_connect(button, "clicked", G_CALLBACK(OnCancelClicked), name);
    else if (b->kind == DESC_BUTTON_RESTORE)
      g_signal_connect(button, "clicked", G_CALLBACK(OnRestoreClicked), nullptr);
    else if (b->kind == DESC_BUTTON_PRINT)
      g_signal_connect(button, "clicked", G_CALLBACK(OnPrintClicked), nullptr);
    else if (b->kind == DESC_BUTTON_SAVE)
      g_signal_connect(button, "clicked", G_CALLBACK(OnSaveClicked), nullptr);
  }
}

void ConnectButtonSignal(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr || widget->signal_list == nullptr) return;
  const DescSignal *sig = widget->signal_list;
  GtkWidget *button = BuilderWidget(widget->name);
  if (button == nullptr || g_strcmp0(sig->name, "clicked") != 0) return;
  if (sig->widget == nullptr && sig->condition_list == nullptr) return;
  // The signal record lives in the description, which outlives the widgets.
  g_signal_connect(button, "clicked", G_CALLBACK(OnOpenDialogClicked),
                   const_cast<DescSignal *>(sig));
}

}  // extern "C"
