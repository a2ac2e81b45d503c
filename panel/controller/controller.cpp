// Controller lifecycle: initialisation for a printer, file loading,
// re-initialisation for another printer, shutdown, and the small accessors
// that hosts and handlers use.
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/controller/controller-private.h"
#include "panel/controller/paths.h"
#include "panel/controller/widgets.h"

GtkBuilder *g_kelpan_xml = nullptr;
DescFile *g_config_file_data = nullptr;
GtkWidget *g_main_dlg = nullptr;
char *g_main_dlg_name = nullptr;

// What the controller does with a described widget of each kind: init after
// every load, connect once, special after init and every refresh.
WidgetTable widget_table[] = {
    {"button", nullptr, ConnectButtonSignal, nullptr},
    {"checkbutton", InitCheckbutton, ConnectCheckbuttonSignal, CheckbuttonSpecialFunction},
    {"combo", nullptr, ConnectComboSignal, ComboSpecialFunction},
    {"dialog", nullptr, nullptr, nullptr},
    {"entry", InitEntry, ConnectEntrySignal, EntrySpecialFunction},
    {"label", InitLabel, nullptr, nullptr},
    {"radiobutton", nullptr, ConnectRadiobuttonSignal, RadiobuttonSpecialFunction},
    {"spinbutton", InitSpinbutton, ConnectSpinbuttonSignal, SpinbuttonSpecialFunction},
    {"textview", InitTextview, ConnectTextviewSignal, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
WidgetTable *g_widget_table = widget_table;

namespace telv::panel {
namespace {

int g_sig_counter = 0;

void SetData(int id, const char *value) {
  std::free(kelpanSetData(g_kelpan_data, id, value));
}

bool HasValue(int id) {
  char *v = kelpanGetData(g_kelpan_data, id);
  std::free(v);
  return v != nullptr;
}

// Loads the key-text lists for the store's printer.
void LoadKeyTexts() {
  char *pc = kelpanGetData(g_kelpan_data, kIdPcFileName);
  InitKeyTextList(DataDir(), pc);
  std::free(pc);
}

// Reads the description and the UI file. 0 or -1.
int InitAllFiles() {
  g_config_file_data = nullptr;
  g_kelpan_xml = nullptr;
  if (g_kelpan_data != nullptr) LoadKeyTexts();
  g_config_file_data = ParseConfigureFile(DataPath("func_config_telv.xml").c_str());
  if (g_config_file_data == nullptr) return -1;
  g_kelpan_xml = gtk_builder_new();
  // The UI file names the panel's own text domain (<interface domain=...>),
  // so its texts are translated there and the process's default domain stays
  // the host's. Setting the domain here as well would make GTK 3 free the
  // name it then copies.
  BoundTextDomain();
  GError *error = nullptr;
  if (gtk_builder_add_from_file(g_kelpan_xml, DataPath("kelpan_telv.ui").c_str(), &error) == 0) {
    g_log(nullptr, G_LOG_LEVEL_WARNING, "Couldn't load builder file: %s", error->message);
    g_error_free(error);
    return -1;
  }
  return 0;
}

// Destroys the windows of the builder's described dialogs, so that no handler
// can run on records that are freed next.
void DestroyDialogWindows() {
  if (g_kelpan_xml == nullptr) return;
  GSList *objects = gtk_builder_get_objects(g_kelpan_xml);
  for (GSList *o = objects; o != nullptr; o = o->next)
    if (GTK_IS_WINDOW(o->data)) gtk_widget_destroy(GTK_WIDGET(o->data));
  g_slist_free(objects);
}

}  // namespace

GtkWidget *BuilderWidget(const char *name) {
  if (g_kelpan_xml == nullptr || name == nullptr) return nullptr;
  GObject *o = gtk_builder_get_object(g_kelpan_xml, name);
  return (o != nullptr && GTK_IS_WIDGET(o)) ? GTK_WIDGET(o) : nullptr;
}

DescSpecial *FindSpecial(const char *name, int kind) {
  if (g_config_file_data == nullptr || name == nullptr) return nullptr;
  for (DescSpecial *s = g_config_file_data->special_list; s != nullptr; s = s->next)
    if (s->name != nullptr && g_ascii_strcasecmp(s->name, name) == 0 &&
        (kind < 0 || s->kind == kind))
      return s;
  return nullptr;
}

DescSpecial *FindMainDialog() {
  if (g_config_file_data == nullptr || g_main_dlg_name == nullptr) return nullptr;
  for (DescSpecial *s = g_config_file_data->special_list; s != nullptr; s = s->next)
    if (s->kind == DESC_SPECIAL_DIALOG && s->parent != nullptr &&
        g_ascii_strcasecmp(s->parent, g_main_dlg_name) == 0)
      return s;
  return nullptr;
}

std::string CurrentValue(int id, bool *found) {
  char *v = GetData2(id);
  if (found != nullptr) *found = v != nullptr;
  std::string out = v != nullptr ? v : "";
  std::free(v);
  return out;
}

void SetWidgetVisible(const char *name, bool visible) {
  if (GtkWidget *w = BuilderWidget(name)) gtk_widget_set_visible(w, visible);
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

int InitController(GtkWidget *main_window, const char *printer, const char *file, int load) {
  SigInit();
  g_widget_table = widget_table;
  // A second full initialisation starts from a clean state.
  if (load != 0 && (g_kelpan_data != nullptr || g_config_file_data != nullptr)) CloseController();
  if (load == 0 && g_config_file_data == nullptr) return 0;

  KelpanData *store = kelpanNew(file);
  if (store == nullptr) return 0;
  if (load == 0) {
    // Re-initialisation: the new store replaces the old one.
    kelpanDestroy(g_kelpan_data);
  }
  g_kelpan_data = store;

  if (g_libxml_info == nullptr && BindLibxml(nullptr) != 0) {
    CloseController();
    return 0;
  }
  if (printer != nullptr) SetData(ID_PRINTERNAME, printer);
  if (file != nullptr) {
    if (HasValue(kIdDataName)) SetData(kIdDataName, "1");
    if (HasValue(kIdHoldQueueDataName)) SetData(kIdHoldQueueDataName, "1");
    if (HasValue(kIdSecuredDocName)) {
      const char *slash = std::strrchr(file, '/');
      SetData(kIdSecuredDocName, slash != nullptr ? slash + 1 : file);
    }
  }

  if (load != 0) {
    if (InitAllFiles() != 0) {
      CloseController();
      return 0;
    }
    if (main_window != nullptr) SetMainDlgInfo(main_window, gtk_widget_get_name(main_window));
  } else {
    FreeResource();
    LoadKeyTexts();
    FreeLoadFunc();
  }
  // Widgets filled by the controller itself must not write back.
  SigDisable();
  LoadPropFuncByConfigfile(load);
  GetOptToGList(ID_PAGESIZE, "PaperSize_combo");
  RefreshEveryWidget();
  SigEnable();
  return 1;
}

void CloseController(void) {
  EndDialogLoops();
  CloseFunctions();
  DestroyDialogWindows();
  g_clear_object(&g_kelpan_xml);
  FreeConfigfileData(g_config_file_data);
  g_config_file_data = nullptr;
  kelpanDestroy(g_kelpan_data);
  g_kelpan_data = nullptr;
  FreeLoadFunc();
  SetMainDlgInfo(nullptr, nullptr);
  UnbindLibxml();
}

void SetMainDlgInfo(GtkWidget *main_window, const char *name) {
  // The host owns its window: a weak pointer clears g_main_dlg when the host
  // destroys it first, so no dialog is made transient for a dead window.
  if (g_main_dlg != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(g_main_dlg), reinterpret_cast<gpointer *>(&g_main_dlg));
  g_main_dlg = main_window;
  if (g_main_dlg != nullptr)
    g_object_add_weak_pointer(G_OBJECT(g_main_dlg), reinterpret_cast<gpointer *>(&g_main_dlg));
  char *copy = g_strdup(name);
  g_free(g_main_dlg_name);
  g_main_dlg_name = copy;
}

char *GetData(int id) {
  return kelpanGetData(g_kelpan_data, id);
}

char *GetData2(int id) {
  char *v = kelpanGetData(g_kelpan_data, id);
  if (v != nullptr) v[std::strcspn(v, ",:")] = '\0';
  return v;
}

int GetDataInt(int id, int def) {
  char *v = GetData2(id);
  if (v == nullptr) return def;
  int n = static_cast<int>(std::strtol(v, nullptr, 10));
  std::free(v);
  return n;
}

int GetCharSet(void) {
  const char *value = std::getenv("LC_CTYPE");
  if (value == nullptr) value = std::getenv("LANG");
  return (value != nullptr && g_ascii_strncasecmp(value, "ja", 2) == 0) ? 2 : 0;
}

int IsUS(void) {
  if (g_kelpan_data == nullptr || g_kelpan_data->ppd_opt == nullptr) return 0;
  return g_kelpan_data->ppd_opt->us_type;
}

int SigInit(void) {
  g_sig_counter = 0;
  return 0;
}

int SigDisable(void) {
  int free_to_act = g_sig_counter <= 0 ? 1 : 0;
  ++g_sig_counter;
  return free_to_act;
}

int SigEnable(void) {
  if (g_sig_counter > 0) {
    --g_sig_counter;
    return 0;
  }
  return 1;
}

}  // extern "C"
