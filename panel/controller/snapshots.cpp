// Dialog snapshots (Cancel undoes what a dialog changed), the Restore
// button, and the button events that reach the store through kelpanSetData.
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/controller/controller-private.h"
#include "panel/controller/snapshots-private.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"
#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// Keeps per-dialog snapshots of option values so that a cancelled dialog can put them back, and
// resets the store to its defaults. SaveTopWidgetData fills the save list of a dialog's entry in
// g_topwidget_list, the restore functions write those values back, and FreeTopWidgetSaveData drops
// them, so a save has to come before a restore. BottomEvent and the exported slot functions do the
// same on a given store through slots. Both resets share ResetDeviceValues before the items and
// FinishReset after them.
DialogEntry *EntryNamed(const char *dialog) {
  for (GList *l = g_topwidget_list; l != nullptr && dialog != nullptr; l = l->next) {
    auto *entry = static_cast<DialogEntry *>(l->data);
    if (entry->name != nullptr && std::strcmp(entry->name, dialog) == 0) return entry;
  }
  return nullptr;
}

// IDs from 1 up to but not including ID_PPD_OPTION_BOTTOM are PPD options, saved and restored
// through their keyword. Others go through the store's own option functions.
bool IsPpdId(int id) {
  return id >= 1 && id < ID_PPD_OPTION_BOTTOM;
}

// The current choice of the item of PPD option `id`, or null.
char *PpdChoice(int id) {
  if (g_kelpan_data == nullptr || g_kelpan_data->ppd_opt == nullptr) return nullptr;
  const char *keyword = IDtoPPDOption(id);
  if (keyword == nullptr) return nullptr;
  UIItemsList *item = FindItemsList(g_kelpan_data->ppd_opt->items_list, keyword);
  if (item == nullptr || item->current_option == nullptr || item->current_option->key == nullptr)
    return nullptr;
  // The snapshot needs its own copy, because current_option may point elsewhere by the time the
  // dialog is cancelled. The caller releases it with g_free.
  return g_strdup(item->current_option->key);
}

// For these IDs the snapshot holds the current option from GetCurrOpt, where other non-PPD IDs
// store what GetOptionList returns.
bool SavesCurrentOnly(int id) {
  return id == ID_NUMBER_UP || id == GetModID("ID_BOOKLET_DLG") ||
         id == GetModID("ID_JOB_SHEETS_START") || id == GetModID("ID_JOB_SHEETS_END");
}

// Appends the IDs of a change list to `all`.
void Collect(std::string *all, char *changes) {
  // Takes ownership of `changes`, which is freed on every return path; null is accepted.
  GCharPtr owned(changes);
  if (!owned || std::strcmp(owned.get(), "NoChange") == 0) return;
  // Only the first line counts: "A,B\nC" adds "A,B". Repeated IDs are not filtered out.
  std::string list(owned.get(), std::strcspn(owned.get(), "\n"));
  if (list.empty()) return;
  if (!all->empty()) *all += ",";
  *all += list;
}

// Runs a store operation and collects the options it reports.
template <typename F>
void Tracked(std::string *all, F operation) {
  // The operation has to run between these two calls, since the change list is read from
  // ExitUpdateOption. Both use g_kelpan_data, so the operation must work on that same store.
  InitUpdateOption(g_kelpan_data);
  operation();
  Collect(all, ExitUpdateOption(g_kelpan_data));
}

// Each shift exists as an integer and as a double, and both are cleared so that the two forms
// agree. The offset number goes back to 1, not 0.
void ResetDeviceValues(PPDOptions *p) {
  reset_job_values(p);
  int32_t *shifts[] = {&p->shift_upwards,     &p->shift_right,     &p->shift_front_long,
                       &p->shift_front_short, &p->shift_back_long, &p->shift_back_short};
  double *shifts_d[] = {&p->shift_upwards_d,     &p->shift_right_d,     &p->shift_front_long_d,
                        &p->shift_front_short_d, &p->shift_back_long_d, &p->shift_back_short_d};
  for (int32_t *s : shifts) *s = 0;
  for (double *s : shifts_d) *s = 0;
  p->offset_num = 1;
}

// Steps 3 to 5 of a reset, shared by both reset paths.
void FinishReset(KelpanData *store) {
  ResetCupsOptions(store);
  RemarkOptValue(store, "BindEdge");
  RemarkOptValue(store, "");
  // A selectby of 0 stays as it is, while any other value becomes 1, so 3 turns into 1.
  if (store->ppd_opt->selectby != 0) store->ppd_opt->selectby = 1;
}

const struct {
  const char *name;
  Slot slot;
} kSlotNames[] = {{"Prop", Slot::kProp},
                  {"Booklet", Slot::kBooklet},
                  {"Gutter", Slot::kGutter},
                  {"FinDetail", Slot::kFinDetail},
                  {"Secured", Slot::kSecured},
                  {"JobAccount", Slot::kJobAccount},
                  {"Boxid", Slot::kBoxid},
                  {"Profile", Slot::kProfile},
                  {"FrontBackCvr", Slot::kFrontBackCvr},
                  {"HoldQueue", Slot::kHoldQueue},
                  {"Settings", Slot::kSettings}};

// Ignores case and accepts a null name. On false `slot` is left unwritten, so callers must test
// the result before reading it.
bool SlotNamed(const char *name, Slot *slot) {
  for (const auto &row : kSlotNames) {
    if (name != nullptr && g_ascii_strcasecmp(row.name, name) == 0) {
      *slot = row.slot;
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

void SaveTopWidgetData(const char *dialog) {
  DialogEntry *entry = EntryNamed(dialog);
  if (entry == nullptr) return;
  for (GList *l = entry->save_list; l != nullptr; l = l->next) {
    auto *saved = static_cast<SavedOption *>(l->data);
    // Dropping the old value first lets a dialog be saved repeatedly without leaking.
    g_clear_pointer(&saved->value, g_free);
    if (IsPpdId(saved->id)) {
      saved->value = PpdChoice(saved->id);
    } else if (SavesCurrentOnly(saved->id)) {
      saved->value = GetCurrOpt(g_kelpan_data, saved->id, nullptr);
    } else {
      saved->value = GetOptionList(g_kelpan_data, saved->id);
    }
  }
}

// Writes the saved values back and returns the options that changed.
static std::string RestoreTopWidgetDataCollect(const char *dialog) {
  std::string changed;
  DialogEntry *entry = EntryNamed(dialog);
  KelpanData *store = g_kelpan_data;
  if (entry == nullptr || store == nullptr || store->ppd_opt == nullptr) return changed;
  for (GList *l = entry->save_list; l != nullptr; l = l->next) {
    auto *saved = static_cast<SavedOption *>(l->data);
    // No value was saved for this option, or it was already freed, so the store keeps what it has.
    if (saved->value == nullptr) continue;
    int id = saved->id;
    if (IsPpdId(id)) {
      const char *keyword = IDtoPPDOption(id);
      if (keyword != nullptr)
        Tracked(&changed, [&] { UpdatePPDDataForCancel(store, keyword, saved->value); });
    } else if (id == kIdJobAccount || id == kIdUserAuthentication || id == kIdDisableJobAccountBw) {
      // The saved text is "1" or something else, but it is written back as "True" or "False";
      // anything except "1" counts as "False".
      Collect(&changed,
              kelpanSetData(store, id, std::strcmp(saved->value, "1") == 0 ? "True" : "False"));
    } else if (id == GetModID("ID_SELECTBY")) {
      // Written straight into the store, so this option adds nothing to the returned change list.
      store->ppd_opt->selectby = std::atoi(saved->value);
    } else if (id == GetModID("ID_BOOKLET_DLG")) {
      Tracked(&changed, [&] { UpdatePPDDataForCancel(store, "Booklet", saved->value); });
    } else {
      Collect(&changed, kelpanSetData(store, id, saved->value));
    }
  }
  // Cleared only after the loop, so that the remarking below starts from an empty multi_punch
  // whatever the restored options did.
  std::memset(store->ppd_opt->multi_punch, 0, sizeof store->ppd_opt->multi_punch);
  Tracked(&changed, [&] {
    RemarkOptValue(store, "BindEdge");
    RemarkOptValue(store, "");
  });
  return changed;
}

// Changes the store only; the change list is dropped and no widget is refreshed. The snapshot
// stays until FreeTopWidgetSaveData or the next save.
void RestoreTopWidgetData(const char *dialog) {
  RestoreTopWidgetDataCollect(dialog);
}

// Restores a dialog's snapshot and refreshes the widgets of what changed.
void RestoreTopWidgetDataAndRefresh(const char *dialog) {
  std::string changed = RestoreTopWidgetDataCollect(dialog);
  if (changed.empty()) return;
  // The early return above comes before this call, so each SigDisable is matched by a SigEnable.
  SigDisable();
  UpdatePropGeneralWidgets(1);
  UpdateAllPPDWidgets(changed.c_str());
  SigEnable();
}

// Only the values go. The list and its IDs stay, ready for the next SaveTopWidgetData, and a
// second call finds null pointers and does nothing.
void FreeTopWidgetSaveData(const char *dialog) {
  DialogEntry *entry = EntryNamed(dialog);
  if (entry == nullptr) return;
  for (GList *l = entry->save_list; l != nullptr; l = l->next)
    g_clear_pointer(&static_cast<SavedOption *>(l->data)->value, g_free);
}

// Works on g_kelpan_data, resets every named item and refreshes the widgets; RestoreDefaultData
// takes a store, resets the items PropItemNames gives and leaves the widgets alone.
void RestoreDefault(void) {
  KelpanData *store = g_kelpan_data;
  if (store == nullptr || store->ppd_opt == nullptr) return;
  ResetDeviceValues(store->ppd_opt);
  for (UIItemsList *item = store->ppd_opt->items_list; item != nullptr; item = item->next)
    if (item->name != nullptr) UpdatePPDDataForDefault(store, item->name);
  FinishReset(store);
  SigDisable();
  RefreshEveryWidget();
  SigEnable();
}

void RestoreDefaultData(KelpanData *store) {
  if (store == nullptr || store->ppd_opt == nullptr) return;
  ResetDeviceValues(store->ppd_opt);
  for (const std::string &name : PropItemNames(store)) UpdatePPDDataForDefault(store, name.c_str());
  FinishReset(store);
}

TELV_EXPORT void BottomEvent(KelpanData *store, int id, const char *text) {
  if (store == nullptr) return;
  Slot slot;
  switch (id) {
    case 2501:  // ID_SETDEFAULT
      exec_set_def_printer(store);
      return;
    case 2502:  // ID_EXECLPR
      if (text == nullptr) return;
      // The second argument picks the action: 1 prints and 0 stores the options as defaults.
      // "Print" matches in any case, "Save" only as spelled.
      if (g_ascii_strcasecmp(text, "Print") == 0) exec_lpr(store, 1);
      if (std::strcmp(text, "Save") == 0) exec_lpr(store, 0);
      return;
    case 2503:  // ID_SHOWDLG
      // Showing a dialog saves its slot, OK frees it and Cancel restores it. An unknown or null
      // name does nothing.
      if (SlotNamed(text, &slot)) SaveSlot(store, slot);
      return;
    case 2504:  // ID_OK
      if (SlotNamed(text, &slot)) FreeSlot(store, slot);
      return;
    case 2505:  // ID_CANCEL
      if (SlotNamed(text, &slot)) RestoreSlot(store, slot);
      return;
    case 2507:  // ID_RESTOREDEFAULT
      RestoreDefaultData(store);
      return;
    default:
      return;
  }
}

// The store-level operations of each snapshot name.
#define TELV_SNAPSHOT_OPS(Name, slot)                        \
  TELV_EXPORT void Save##Name##Data(KelpanData *store) {     \
    SaveSlot(store, Slot::slot);                             \
  }                                                          \
  TELV_EXPORT void Free##Name##SaveData(KelpanData *store) { \
    FreeSlot(store, Slot::slot);                             \
  }                                                          \
  TELV_EXPORT void Restore##Name##Data(KelpanData *store) {  \
    RestoreSlot(store, Slot::slot);                          \
  }
// Each line defines three exported functions; this one yields SavePropData, FreePropSaveData and
// RestorePropData.
TELV_SNAPSHOT_OPS(Prop, kProp)
TELV_SNAPSHOT_OPS(Booklet, kBooklet)
TELV_SNAPSHOT_OPS(Gutter, kGutter)
TELV_SNAPSHOT_OPS(FinDetail, kFinDetail)
TELV_SNAPSHOT_OPS(Boxid, kBoxid)
TELV_SNAPSHOT_OPS(Secured, kSecured)
TELV_SNAPSHOT_OPS(JobAccount, kJobAccount)
TELV_SNAPSHOT_OPS(Profile, kProfile)
TELV_SNAPSHOT_OPS(FrontBackCvr, kFrontBackCvr)
TELV_SNAPSHOT_OPS(HoldQueue, kHoldQueue)
#undef TELV_SNAPSHOT_OPS
TELV_EXPORT void SaveAdvancedSettingsData(KelpanData *store) {
  // Same slot as the name "Settings" in BottomEvent, so both routes work on one snapshot.
  SaveSlot(store, Slot::kSettings);
}
TELV_EXPORT void FreeAdvancedSettingsSaveData(KelpanData *store) {
  FreeSlot(store, Slot::kSettings);
}
TELV_EXPORT void RestoreAdvancedSettingsData(KelpanData *store) {
  RestoreSlot(store, Slot::kSettings);
}

}  // extern "C"
