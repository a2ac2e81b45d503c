// The dialog controller of the print-settings panel: the entry points that a
// panel host calls, the controller's globals and its registries. All state is
// process-global and used from the host's GTK main thread only.
#pragma once

#include <gtk/gtk.h>

#include "common/export.h"
#include "panel/controller/description.h"
#include "panel/controller/keytext.h"
#include "panel/uictltelvr.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Registries built by the load step.

// One option that a dialog shows, with the value saved when the dialog opened.
typedef struct SavedOption {
  int id;
  char *value;
} SavedOption;

// A dialog of the description and the options it shows (SavedOption list).
typedef struct DialogEntry {
  char *name;
  GList *save_list;
} DialogEntry;

// A notebook page to show.
typedef struct TabEntry {
  int index;
  int show;
} TabEntry;

// A notebook of the description and its pages to show (TabEntry list).
typedef struct NotebookEntry {
  char *name;
  GList *tab_list;
} NotebookEntry;

// One row of the widget-kind table: what the controller does with a
// described widget of that kind. Any operation may be null.
typedef struct WidgetTable {
  const char *name;
  void (*init)(GtkBuilder *builder, KelpanData *store, DescWidget *widget);
  void (*connect)(GtkBuilder *builder, KelpanData *store, DescWidget *widget);
  void (*special)(KelpanData *store, const char *widget_name);
} WidgetTable;

TELV_EXPORT extern GtkBuilder *g_kelpan_xml;
TELV_EXPORT extern DescFile *g_config_file_data;
TELV_EXPORT extern DescFunction *g_load_func;
TELV_EXPORT extern GList *g_topwidget_list;
TELV_EXPORT extern GList *g_notebook_list;
TELV_EXPORT extern GtkWidget *g_main_dlg;
TELV_EXPORT extern char *g_main_dlg_name;
TELV_EXPORT extern WidgetTable widget_table[];
TELV_EXPORT extern WidgetTable *g_widget_table;

// ---------------------------------------------------------------------------
// Entry points for the panel host.

// Creates the option store for `printer` (file to print may be null), binds
// libxml2, loads the data files and selects the printer's functions. With
// `load` 0 the loaded widgets stay and only the per-printer state is rebuilt.
// Returns 1 when ready, 0 on failure (the controller is then closed).
TELV_EXPORT int InitController(GtkWidget *main_window, const char *printer, const char *file,
                               int load);

// Shows the described dialog `name` and runs a nested main loop until
// HideDialog closes it. A dialog that is already open is left alone.
TELV_EXPORT void ShowDialog(const char *name, int mode);

// Closes dialog `name`: accept keeps the changes, otherwise they are undone.
// A dialog that ShowDialog did not open is left alone.
TELV_EXPORT void HideDialog(const char *name, int accept);

// Asks for job-accounting, user-authentication and secured-print data as the
// options require. Returns 1 to go on with the job, 0 when the user cancelled.
TELV_EXPORT int ExecJobMode(void);

// Frees everything; safe after a failed initialisation.
TELV_EXPORT void CloseController(void);

// Prints the file the controller was initialised with, with the current
// options, through lpr. Returns 0 when lpr accepted the job, -1 otherwise
// (also when no printer is loaded or no file was given).
TELV_EXPORT int PrintFile(void);

// Stores the current options as the user's defaults for the printer
// (lpoptions). Returns 0 on success, -1 otherwise; on failure the previous
// defaults stay.
TELV_EXPORT int SavePrinterData(void);

// Records the host's main window and its widget name.
TELV_EXPORT void SetMainDlgInfo(GtkWidget *main_window, const char *name);

// The store's value string of option `id` (free it), or null.
TELV_EXPORT char *GetData(int id);
// The current value only: the value string up to its first "," or ":".
TELV_EXPORT char *GetData2(int id);
// The current value as a decimal integer, or `def` when the option has none.
TELV_EXPORT int GetDataInt(int id, int def);
// 2 when LC_CTYPE (or LANG when LC_CTYPE is unset) names a Japanese locale.
TELV_EXPORT int GetCharSet(void);
// The US type of the loaded PPD model; 0 without one.
TELV_EXPORT int IsUS(void);

// The counter that keeps signal handlers quiet while the controller itself
// changes widgets.
TELV_EXPORT int SigInit(void);
TELV_EXPORT int SigDisable(void);
TELV_EXPORT int SigEnable(void);

// ---------------------------------------------------------------------------
// Function loading and registries.

TELV_EXPORT int GetModID(const char *name);
TELV_EXPORT const char *GetModStringID(int id);
TELV_EXPORT int FindKey(const DescKey *key, KelpanData *store);
TELV_EXPORT int IsNeedLoadFunc(const DescFunction *func);
TELV_EXPORT int LoadPropFuncByConfigfile(int load);
TELV_EXPORT void CloseFunctions(void);
TELV_EXPORT void FreeTopWidgetList(GList *list);
TELV_EXPORT void FreeNotebookList(GList *list);

// Dialog buttons and windows (the "dialog" and "button" widget kinds).
TELV_EXPORT void ConnectDialogSignal(GtkBuilder *builder, KelpanData *store, DescSpecial *dialog);
TELV_EXPORT void ConnectButtonSignal(GtkBuilder *builder, KelpanData *store, DescWidget *widget);

#ifdef __cplusplus
}
#endif
