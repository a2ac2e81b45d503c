// Function loading: which described functions the loaded printer has, the
// widgets and notebook pages they show, and the dialog and notebook
// registries that record which options each dialog shows.
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "panel/controller/controller-private.h"

// Decides which described functions the loaded printer has and keeps them, with the dialogs and
// notebooks they appear in, in three global lists. LoadPropFuncByConfigfile drives a load: it
// registers the dialogs and notebooks, tests each function's keys against the option store, shows
// the widgets of those that pass, then records options per dialog, reveals pages, connects signals
// and sets widget states. That order matters, because each step reads what the one before put in
// the lists. The loaded functions are shallow copies that share their inner lists with the
// description, which must outlive them.
DescFunction *g_load_func = nullptr;
GList *g_topwidget_list = nullptr;
GList *g_notebook_list = nullptr;

namespace telv::panel {
namespace {

// Widget and dialog records whose signals are connected: a function that a
// later printer loads for the first time gets its signals then, and none is
// connected twice.
std::set<const void *> &ConnectedRecords() {
  static std::set<const void *> connected;
  return connected;
}

// The choice names of a value string "current:choice<n>,choice<n>".
std::vector<std::string> ChoiceNames(const char *value_string) {
  // The text before the colon, the current choice, is skipped. "Tray1:Tray1<0>,Tray3<1>" gives
  // Tray1 and Tray3; a string without a colon gives no names.
  std::vector<std::string> names;
  if (value_string == nullptr) return names;
  const char *colon = std::strchr(value_string, ':');
  if (colon == nullptr) return names;
  std::string rest = colon + 1;
  size_t start = 0;
  // The last token sets start to size + 1, which ends the loop. A trailing comma makes one more
  // pass with an empty token, which is dropped below.
  while (start <= rest.size()) {
    size_t end = rest.find(',', start);
    if (end == std::string::npos) end = rest.size();
    std::string token = rest.substr(start, end - start);
    size_t mark = token.rfind('<');
    if (mark != std::string::npos) token.resize(mark);
    if (!token.empty()) names.push_back(token);
    start = end + 1;
  }
  return names;
}

// Empty parts are kept, unlike in ChoiceNames: "A,,B" gives three parts, and null or empty text
// gives one empty part. The "other" test compares against this count.
std::vector<std::string> SplitCommas(const char *text) {
  std::vector<std::string> parts;
  std::string s = text != nullptr ? text : "";
  size_t start = 0;
  for (;;) {
    size_t end = s.find(',', start);
    parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Null stands for a missing store, PPD, keyword or item alike, so callers need only one check.
UIItemsList *PpdItem(KelpanData *store, const char *keyword) {
  if (store == nullptr || store->ppd_opt == nullptr || keyword == nullptr) return nullptr;
  return FindItemsList(store->ppd_opt->items_list, keyword);
}

// The presence tests: options that exist on a printer only with more than one
// choice, and the fold details. -1 when the general rule applies.
int PresenceTest(int id, KelpanData *store) {
  static const struct {
    const char *id_name;
    const char *keyword;
  } kChoiceCount[] = {{"ID_RESOLUTION", "Resolution"}, {"ID_QXCOLORMODE", "QXColorMode"}};
  for (const auto &row : kChoiceCount) {
    if (id != GetModID(row.id_name)) continue;
    UIItemsList *item = PpdItem(store, row.keyword);
    // An option the PPD lacks is not refused here; -1 hands it on to TypedTest.
    if (item == nullptr) return -1;
    return item->num_options > 1 ? 1 : 0;
  }
  // One pair that passes is enough. When none does, the result is -1 and not 0, so the general
  // rule still decides.
  if (id == GetModID("ID_QXFOLDDETAIL")) {
    static const char *const kFoldPairs[][2] = {
        {"ID_QXCFOLDING", "ID_QXCFOLDSETTING"},
        {"ID_QXHALFFOLDING", "ID_QXHALFFOLDSETTING"},
        {"ID_QXACCORDIONZFOLDING", "ID_QXACCORDIONZFOLDSETTING"},
        {"ID_QXDOUBLEPARALLELFOLDING", nullptr},
        {"ID_QXSADDLEFOLDING", nullptr},
        {"ID_QXSADDLECFOLDING", nullptr}};
    for (const auto &pair : kFoldPairs) {
      // The second flag starts true so that a fold without a setting option depends on its first
      // flag alone.
      bool first = false, second = true;
      CurrentValue(GetModID(pair[0]), &first);
      if (pair[1] != nullptr) CurrentValue(GetModID(pair[1]), &second);
      if (first && second) return 1;
    }
  }
  return -1;
}

// Compares one option's value with the key's value in the way the key's type asks. An option
// without a value gives 0 for each type, even for "no", so "no" means present and different.
int TypedTest(int id, const DescKey *key, KelpanData *store) {
  // The option's value: the current value of a PPD option, the whole value
  // string of any other, else the printer's named UI value.
  char *full = (store != nullptr && id >= 0) ? kelpanGetData(store, id) : nullptr;
  std::string value;
  bool have = false;
  if (full != nullptr) {
    have = true;
    value = full;
    if (id >= 1 && id <= ID_PPD_OPTION_BOTTOM) value = CurrentValue(id);
  } else if (store != nullptr && key->name != nullptr) {
    if (const char *ui = GetUIValue(store, key->name)) {
      have = true;
      value = ui;
    }
  }
  int result = 0;
  if (!have) {
    result = 0;
  } else if (key->value == nullptr) {
    // A key without a value asks only whether the option has one.
    result = 1;
  } else if (key->type == nullptr) {
    result = value == key->value ? 1 : 0;
  } else if (std::strcmp(key->type, "no") == 0) {
    result = value != key->value ? 1 : 0;
  } else if (std::strcmp(key->type, "include") == 0) {
    // Whole choice names: "Tray3" is offered by "Tray1:Tray1<0>,Tray3<1>"
    // but not by "Tray1:Tray1<0>,Tray31<0>".
    for (const std::string &name : ChoiceNames(full))
      if (name == key->value) result = 1;
  } else if (std::strcmp(key->type, "other") == 0) {
    // The type "other" holds when the printer does not offer all of the listed choices. For "A,B",
    // a printer offering A and C counts 1 of 2 and gives 1; one offering A, B and C counts 2 and
    // gives 0. A missing item gives 0, an item with no choice list gives 1.
    char *keyword = kelpanIDtoKey(id);
    UIItemsList *item = PpdItem(store, keyword);
    std::free(keyword);
    if (item == nullptr) {
      result = 0;
    } else if (item->opt_lists == nullptr) {
      result = 1;
    } else {
      std::vector<std::string> wanted = SplitCommas(key->value);
      size_t offered = 0;
      for (const UIOptionList *o = item->opt_lists; o != nullptr; o = o->next)
        for (const std::string &w : wanted)
          if (o->key != nullptr && w == o->key) ++offered;
      result = offered != wanted.size() ? 1 : 0;
    }
  }
  // Freed only here because the "include" test still reads the whole string, not the shortened
  // value.
  std::free(full);
  return result;
}

// Only the record itself is duplicated. Its pointer members still refer to the original's data, so
// a copy is released with a plain g_free and its members are left alone.
template <typename T>
T *ShallowCopy(const T *record) {
  auto *copy = g_new(T, 1);
  *copy = *record;
  // Without this the copy would pull the rest of the description's list in behind it.
  copy->next = nullptr;
  return copy;
}

// Takes over the copy and keeps the description's order. Walking a pointer to the link, not to the
// node, lets an empty list need no case of its own.
void AppendLoaded(DescFunction *copy) {
  DescFunction **tail = &g_load_func;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = copy;
}

// Entries hold names, not widgets, so each name is looked up again and compared by widget pointer.
NotebookEntry *NotebookOf(const GtkWidget *notebook) {
  for (GList *l = g_notebook_list; l != nullptr; l = l->next) {
    auto *entry = static_cast<NotebookEntry *>(l->data);
    if (BuilderWidget(entry->name) == notebook) return entry;
  }
  return nullptr;
}

// Several widgets may sit on the same page, so an index already listed is not added again.
void AddNeedShowTab(NotebookEntry *entry, int index) {
  for (GList *l = entry->tab_list; l != nullptr; l = l->next)
    if (static_cast<TabEntry *>(l->data)->index == index) return;
  auto *tab = g_new0(TabEntry, 1);
  tab->index = index;
  tab->show = 1;
  entry->tab_list = g_list_append(entry->tab_list, tab);
}

// Records the notebook page on which `widget` sits: the child of the nearest
// notebook ancestor that holds it.
void SetNotebookIndex(GtkWidget *widget) {
  for (GtkWidget *w = widget; w != nullptr;) {
    GtkWidget *parent = gtk_widget_get_parent(w);
    if (parent != nullptr && GTK_IS_NOTEBOOK(parent)) {
      if (NotebookEntry *entry = NotebookOf(parent)) {
        // Here w is the notebook's direct child on the way up from the widget, which is what the
        // page lookup needs. A child that is not a page, such as a tab label, gives -1 and is
        // ignored.
        int index = gtk_notebook_page_num(GTK_NOTEBOOK(parent), w);
        if (index >= 0) AddNeedShowTab(entry, index);
      }
      // The climb ends at the nearest notebook, even when that one is not registered.
      return;
    }
    w = parent;
  }
}

void SetNotebookPagesVisible(NotebookEntry *entry, bool visible) {
  GtkWidget *w = BuilderWidget(entry->name);
  if (w == nullptr || !GTK_IS_NOTEBOOK(w)) return;
  GtkNotebook *nb = GTK_NOTEBOOK(w);
  for (int i = 0; i < gtk_notebook_get_n_pages(nb); ++i)
    gtk_widget_set_visible(gtk_notebook_get_nth_page(nb, i), visible);
}

// Fills both registries and hides the pages of each notebook, so that only pages recorded during
// loading come back. It must run before LoadFunctions, since SetNotebookIndex finds notebooks
// through this list. A kind other than the dialog kind is taken as a notebook.
void DealSpecialWidget(DescSpecial *list) {
  for (DescSpecial *s = list; s != nullptr; s = s->next) {
    if (s->name == nullptr) continue;
    if (s->kind == DESC_SPECIAL_DIALOG) {
      auto *entry = g_new0(DialogEntry, 1);
      // The entry owns its copy of the name; FreeTopWidget releases it.
      entry->name = g_strdup(s->name);
      g_topwidget_list = g_list_append(g_topwidget_list, entry);
    } else {
      auto *entry = g_new0(NotebookEntry, 1);
      entry->name = g_strdup(s->name);
      g_notebook_list = g_list_append(g_notebook_list, entry);
      SetNotebookPagesVisible(entry, false);
    }
  }
}

// Appends without looking for the ID first; a caller that wants no repeat asks Lists before. The
// saved value starts out null.
SavedOption *AddSaveData(int id, DialogEntry *entry) {
  auto *saved = g_new0(SavedOption, 1);
  saved->id = id;
  entry->save_list = g_list_append(entry->save_list, saved);
  return saved;
}

bool Lists(const DialogEntry *entry, int id) {
  for (GList *l = entry->save_list; l != nullptr; l = l->next)
    if (static_cast<SavedOption *>(l->data)->id == id) return true;
  return false;
}

// Registers the members of an option group that the store knows.
void AddGroup(DialogEntry *entry, const char *const *members) {
  // The array ends with a null pointer. A member for which the store returns no value is left out.
  for (; *members != nullptr; ++members) {
    int id = GetModID(*members);
    char *value = kelpanGetData(g_kelpan_data, id);
    if (value != nullptr) AddSaveData(id, entry);
    std::free(value);
  }
}

// Groups of options edited through one widget.
const char *const *GroupMembers(const char *id_name) {
  static const char *const kPrintStyle[] = {"ID_DUPLEX", "ID_BOOKLET", nullptr};
  static const char *const kFoldSetting[] = {"ID_QXZFOLDING",
                                             "ID_QXCFOLDING",
                                             "ID_QXHALFFOLDING",
                                             "ID_QXACCORDIONZFOLDING",
                                             "ID_QXDOUBLEPARALLELFOLDING",
                                             "ID_QXSADDLEFOLDING",
                                             "ID_QXSADDLECFOLDING",
                                             nullptr};
  static const char *const kFoldDetail[] = {"ID_QXCFOLDSETTING",
                                            "ID_QXHALFFOLDSETTING",
                                            "ID_QXACCORDIONZFOLDSETTING",
                                            "ID_QXDOUBLEPARALLELFOLDSETTING",
                                            "ID_QXSADDLEFOLDSETTING",
                                            "ID_QXSADDLECFOLDSETTING",
                                            nullptr};
  static const char *const kSaddleSetting[] = {"ID_QXVFOLDING", "ID_QXVFOLDINGTRIMMING",
                                               "ID_QXSADDLESTITCH", "ID_QXTRIMMING", nullptr};
  static const struct {
    const char *id_name;
    const char *const *members;
  } kGroups[] = {{"ID_QXPRINTSTYLE", kPrintStyle},
                 {"ID_QXFOLDSETTING", kFoldSetting},
                 {"ID_QXFOLDDETAIL", kFoldDetail},
                 {"ID_QXSADDLESETTING", kSaddleSetting}};
  // Null means that the option is not a group and is recorded under its own ID.
  for (const auto &g : kGroups)
    if (std::strcmp(id_name, g.id_name) == 0) return g.members;
  return nullptr;
}

// Gives null when the description has no main dialog or when that dialog has no registry entry.
DialogEntry *MainDialogEntry() {
  DescSpecial *main = FindMainDialog();
  if (main == nullptr) return nullptr;
  for (GList *l = g_topwidget_list; l != nullptr; l = l->next) {
    auto *entry = static_cast<DialogEntry *>(l->data);
    if (std::strcmp(entry->name, main->name) == 0) return entry;
  }
  return nullptr;
}

// Records, for each widget of a loaded function, the option it edits in the entry of the dialog
// that contains it. The dialog is found by comparing the widget's top-level window with the
// registered ones, so a widget outside them records nothing.
void AddFuncToTopwidget(const DescFunction *func) {
  DialogEntry *main_entry = MainDialogEntry();
  const char *id_name = func->id != nullptr ? func->id->name : nullptr;
  for (const DescWidget *w = func->widget_list; w != nullptr; w = w->next) {
    // Only the first signal counts, and its first condition goes before its own ID. The name
    // carries over: a widget without signals uses the name set by an earlier widget, or at first
    // the function's ID.
    if (const DescSignal *sig = w->signal_list) {
      if (sig->condition_list != nullptr)
        id_name = sig->condition_list->id;
      else
        id_name = sig->id;
    }
    if (id_name == nullptr) continue;
    GtkWidget *widget = BuilderWidget(w->name);
    if (widget == nullptr) continue;
    GtkWidget *top = gtk_widget_get_toplevel(widget);
    for (GList *l = g_topwidget_list; l != nullptr; l = l->next) {
      auto *entry = static_cast<DialogEntry *>(l->data);
      if (BuilderWidget(entry->name) != top) continue;
      int id = GetModID(id_name);
      if (Lists(entry, id)) break;
      // For a group the members are recorded and the group's own ID is not.
      if (const char *const *members = GroupMembers(id_name)) {
        AddGroup(entry, members);
        continue;
      }
      AddSaveData(id, entry);
      // An option from another dialog is listed in the main dialog's entry too, so one widget in a
      // subdialog adds its ID to two entries.
      if (main_entry != nullptr && entry != main_entry) AddSaveData(id, main_entry);
      break;
    }
  }
}

// The table ends at the row with a null name. An unknown type gives null, and callers then leave
// the widget alone.
const WidgetTable *KindRow(const char *type) {
  if (type == nullptr || g_widget_table == nullptr) return nullptr;
  for (const WidgetTable *row = g_widget_table; row->name != nullptr; ++row)
    if (std::strcmp(row->name, type) == 0) return row;
  return nullptr;
}

// Connects the signals of loaded widgets that have none yet, then those of
// the dialogs (once).
void ConnectNewSignals() {
  std::set<const void *> &connected = ConnectedRecords();
  for (DescFunction *f = g_load_func; f != nullptr; f = f->next) {
    for (DescWidget *w = f->widget_list; w != nullptr; w = w->next) {
      // The loaded functions share their widget records with the description, so the same address
      // turns up again at the next load and the record is recognised.
      if (connected.count(w) != 0) continue;
      // Marked before the kind is looked up, so a widget with nothing to connect is also passed
      // over next time.
      connected.insert(w);
      const WidgetTable *row = KindRow(w->type);
      if (row != nullptr && row->connect != nullptr) row->connect(g_kelpan_xml, g_kelpan_data, w);
    }
  }
  for (DescSpecial *s = g_config_file_data->special_list; s != nullptr; s = s->next) {
    if (s->kind != DESC_SPECIAL_DIALOG || connected.count(s) != 0) continue;
    connected.insert(s);
    ConnectDialogSignal(g_kelpan_xml, g_kelpan_data, s);
  }
}

// Runs for all loaded widgets at each load, unlike the signals, because a new printer brings new
// values. A widget's special step follows its init.
void InitWidgetStatus() {
  for (DescFunction *f = g_load_func; f != nullptr; f = f->next) {
    for (DescWidget *w = f->widget_list; w != nullptr; w = w->next) {
      const WidgetTable *row = KindRow(w->type);
      if (row == nullptr) continue;
      if (row->init != nullptr) row->init(g_kelpan_xml, g_kelpan_data, w);
      if (w->func != nullptr && row->special != nullptr) row->special(g_kelpan_data, w->name);
    }
  }
}

// Hides what every described function shows, so that the widgets of a
// printer loaded before do not stay on screen for the next one.
void HideAllShowWidgets() {
  // Goes through all described functions, not the loaded list, which LoadFunctions has already
  // emptied by now.
  for (DescFunction *f = g_config_file_data->func_list; f != nullptr; f = f->next)
    for (DescShowWidget *s = f->show_widget_list; s != nullptr; s = s->next)
      SetWidgetVisible(s->name, false);
}

// Hiding comes before the tests, so a widget shared by two functions stays visible if either one
// is loaded; hiding later would undo the shows below.
int LoadFunctions() {
  if (g_config_file_data == nullptr) return -1;
  FreeLoadFunc();
  HideAllShowWidgets();
  for (DescFunction *f = g_config_file_data->func_list; f != nullptr; f = f->next) {
    if (IsNeedLoadFunc(f) != 1) continue;
    for (DescShowWidget *s = f->show_widget_list; s != nullptr; s = s->next) {
      GtkWidget *w = BuilderWidget(s->name);
      // A show widget that the builder lacks is skipped, but its function still counts as loaded.
      if (w == nullptr) continue;
      gtk_widget_show(w);
      SetNotebookIndex(w);
    }
    AppendLoaded(ShallowCopy(f));
  }
  // Common functions are loaded without a test and come after the tested ones.
  for (DescFunction *f = g_config_file_data->common_list; f != nullptr; f = f->next)
    AppendLoaded(ShallowCopy(f));
  return 0;
}

void FreeTopWidget(DialogEntry *entry) {
  for (GList *l = entry->save_list; l != nullptr; l = l->next) {
    auto *saved = static_cast<SavedOption *>(l->data);
    g_free(saved->value);
    g_free(saved);
  }
  g_list_free(entry->save_list);
  g_free(entry->name);
  g_free(entry);
}

void FreeNotebook(NotebookEntry *entry) {
  g_list_free_full(entry->tab_list, g_free);
  g_free(entry->name);
  g_free(entry);
}

}  // namespace

// Releases only the copied records, since their inner lists belong to the description. The global
// ends up null, so a second call does nothing.
void FreeLoadFunc() {
  while (g_load_func != nullptr) {
    DescFunction *next = g_load_func->next;
    g_free(g_load_func);
    g_load_func = next;
  }
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

int GetModID(const char *name) {
  if (name == nullptr) return -1;
  // Every refresh turns names into IDs many times over: an index, built once
  // from the constant table, in place of a walk over its 499 rows.
  static const std::unordered_map<std::string_view, int> index = [] {
    // The keys are views of the table's own strings, which must stay in place while the index is
    // used.
    std::unordered_map<std::string_view, int> m;
    for (const IDInfo &row : g_IDs)
      if (row.name != nullptr) m.emplace(row.name, row.id);  // the first row wins
    return m;
  }();
  auto it = index.find(name);
  return it != index.end() ? it->second : -1;
}

// Gives null for an unknown ID. The text belongs to the constant table and must not be freed; of
// several rows with the same ID the first is used.
const char *GetModStringID(int id) {
  static const std::unordered_map<int, const char *> index = [] {
    std::unordered_map<int, const char *> m;
    for (const IDInfo &row : g_IDs) m.emplace(row.id, row.name);
    return m;
  }();
  auto it = index.find(id);
  return it != index.end() ? it->second : nullptr;
}

// Presence rules go first, and only -1 passes on to the typed comparison. A name that is not in
// the ID table can still match there, as a named UI value.
int FindKey(const DescKey *key, KelpanData *store) {
  if (key == nullptr) return 0;
  int id = GetModID(key->name);
  int presence = PresenceTest(id, store);
  if (presence >= 0) return presence;
  return TypedTest(id, key, store);
}

// A function without an ID or keys is loaded. An ID key of type "or" decides alone; any other ID
// key must hold before the key list is read.
int IsNeedLoadFunc(const DescFunction *func) {
  if (func == nullptr) return 0;
  int r = 1;
  if (func->id != nullptr) {
    r = FindKey(func->id, g_kelpan_data);
    if (g_strcmp0(func->id->type, "or") == 0) return r;
    if (r != 1) return 0;
  }
  // Order counts here. An "or" key that holds ends the test with success, and a plain key that
  // fails ends it with failure. A failed "or" key lets the test go on, so a failed "or" then a
  // holding plain key gives 1, while the reverse order gives 0.
  for (const DescKey *k = func->key_list; k != nullptr; k = k->next) {
    r = FindKey(k, g_kelpan_data);
    if (g_strcmp0(k->type, "or") == 0) {
      if (r == 1) return 1;
    } else if (r != 1) {
      return 0;
    }
  }
  return r;
}

int LoadPropFuncByConfigfile(int load) {
  (void)load;  // signals are connected per widget, once, whatever the flag
  if (g_config_file_data == nullptr) return 0;
  // The registries are rebuilt from scratch for every printer.
  FreeTopWidgetList(g_topwidget_list);
  // DealSpecialWidget appends to this global, so it must not still point at the freed list.
  g_topwidget_list = nullptr;
  FreeNotebookList(g_notebook_list);
  g_notebook_list = nullptr;
  DealSpecialWidget(g_config_file_data->special_list);
  LoadFunctions();
  // Needs both the registered dialogs and the loaded functions, so it follows the two calls above.
  for (DescFunction *f = g_load_func; f != nullptr; f = f->next) AddFuncToTopwidget(f);
  // Reveals the pages recorded while the functions were loaded; the others stay hidden.
  for (GList *l = g_notebook_list; l != nullptr; l = l->next) {
    auto *entry = static_cast<NotebookEntry *>(l->data);
    GtkWidget *w = BuilderWidget(entry->name);
    if (w == nullptr || !GTK_IS_NOTEBOOK(w)) continue;
    for (GList *t = entry->tab_list; t != nullptr; t = t->next) {
      GtkWidget *page =
          gtk_notebook_get_nth_page(GTK_NOTEBOOK(w), static_cast<TabEntry *>(t->data)->index);
      if (page != nullptr) gtk_widget_show(page);
    }
  }
  ConnectNewSignals();
  InitWidgetStatus();
  return 0;
}

// The caller's pointer is not reset; callers that keep the list in a global must clear it
// themselves.
void FreeTopWidgetList(GList *list) {
  for (GList *l = list; l != nullptr; l = l->next)
    FreeTopWidget(static_cast<DialogEntry *>(l->data));
  g_list_free(list);
}

void FreeNotebookList(GList *list) {
  for (GList *l = list; l != nullptr; l = l->next)
    FreeNotebook(static_cast<NotebookEntry *>(l->data));
  g_list_free(list);
}

void CloseFunctions(void) {
  FreeNotebookList(g_notebook_list);
  g_notebook_list = nullptr;
  FreeTopWidgetList(g_topwidget_list);
  g_topwidget_list = nullptr;
  FreeResource();
  // The set holds bare addresses. A record of a later description could get an address used before
  // and would then be taken as connected already.
  ConnectedRecords().clear();
  // xmlCleanupParser is not called: libxml2's global state belongs to the host.
}

}  // extern "C"
