// The option store: creation for a CUPS queue, rebuilding on a change of
// printer, and the dispatch of get and set by option-ID range.
#include <cups/cups.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "panel/model/model-private.h"

using namespace telv::panel;

extern "C" {

// Builds one store of printer and job options from the CUPS destinations and routes reads and
// writes by option ID. kelpanNew first lists the printers, which chooses the current one, and then
// builds that printer's options; both steps must succeed in that order. Later writes pass through
// kelpanSetData, which opens and closes a change list around each one, and a change of printer
// reuses the same build step. kelpanDestroy releases the options, the names and the store.
TELV_EXPORT KelpanData *g_kelpan_data = nullptr;

}  // extern "C"

namespace {

// Owns the destination list of cupsGetDests.
struct Dests {
  cups_dest_t *list = nullptr;
  int count = 0;
  Dests() { count = cupsGetDests(&list); }
  ~Dests() { cupsFreeDests(count, list); }
  // A copy would hand the same list to cupsFreeDests twice.
  Dests(const Dests &) = delete;
  Dests &operator=(const Dests &) = delete;
};

// curr_printer points into this list rather than owning its text, so it is cleared along with it.
// The count goes back to zero because GetPrinterInfo uses it as the next free slot.
void free_printer_names(KelpanData *store) {
  for (int i = 0; i < store->printer_num; ++i) std::free(store->printer_names[i]);
  std::free(store->printer_names);
  store->printer_names = nullptr;
  store->printer_num = 0;
  store->curr_printer = nullptr;
}

// The options of the model, moved aside while a new printer is tried.
struct ModelParts {
  char *ppd_path;
  CupsOptions *cups_opt;
  PPDOptions *ppd_opt;
  SaveOptions *save_data;
};

// Nulling the fields moves ownership to the returned value, so a build or a free that follows
// cannot touch these parts.
ModelParts take_parts(KelpanData *store) {
  ModelParts parts{store->ppd_path, store->cups_opt, store->ppd_opt, store->save_data};
  store->ppd_path = nullptr;
  store->cups_opt = nullptr;
  store->ppd_opt = nullptr;
  store->save_data = nullptr;
  return parts;
}

// Overwrites the fields without freeing them; whatever they held must already have been taken or
// released.
void put_parts(KelpanData *store, const ModelParts &parts) {
  store->ppd_path = parts.ppd_path;
  store->cups_opt = parts.cups_opt;
  store->ppd_opt = parts.ppd_opt;
  store->save_data = parts.save_data;
}

}  // namespace

namespace telv::panel {

// Change of printer (ID 2011): the model of the new printer replaces the old
// one only when it could be built; otherwise the old printer stays.
void change_printer(KelpanData *store, const char *name) {
  if (!name || !store->curr_printer || std::strcmp(name, store->curr_printer) == 0) return;
  char *found = nullptr;
  for (int i = 0; i < store->printer_num; ++i)
    if (store->printer_names[i] && std::strcmp(store->printer_names[i], name) == 0)
      found = store->printer_names[i];
  if (!found) return;
  char *old_printer = store->curr_printer;
  ModelParts old = take_parts(store);
  store->curr_printer = found;
  if (kelpanInitOptions(store) != 0) {
    kelpanFreeOptions(store);
    store->curr_printer = old_printer;
    put_parts(store, old);
    return;
  }
  // The old parts go back in only so that kelpanFreeOptions, which works on the store, can release
  // them; the new ones are then installed.
  ModelParts fresh = take_parts(store);
  put_parts(store, old);
  kelpanFreeOptions(store);
  put_parts(store, fresh);
  AddUpdateOption(store, "PrinterName");
}

}  // namespace telv::panel

extern "C" {

TELV_EXPORT int GetPrinterInfo(KelpanData *store) {
  if (!store) return -1;
  Dests dests;
  if (dests.count <= 0) return -1;
  // Freed only once destinations are known to exist, so an empty answer from CUPS leaves the
  // earlier list and current printer in place.
  free_printer_names(store);
  store->printer_names = static_cast<char **>(std::calloc(dests.count, sizeof(char *)));
  if (!store->printer_names) return -1;
  int defaults = -1;
  for (int i = 0; i < dests.count; ++i) {
    const cups_dest_t &d = dests.list[i];
    // Destinations without a name cannot be selected or printed to.
    if (!d.name) continue;
    store->printer_names[store->printer_num] = dup_text(d.name);
    if (!store->printer_names[store->printer_num]) continue;
    // Records the position in the compacted list, not i. With three destinations, the second
    // unnamed and the third the default, the names fill slots 0 and 1 and defaults becomes 1.
    if (d.is_default && defaults < 0) defaults = store->printer_num;
    ++store->printer_num;
  }
  if (store->printer_num == 0) {
    free_printer_names(store);
    return -1;
  }
  store->curr_printer = store->printer_names[defaults >= 0 ? defaults : 0];
  return 0;
}

// Stores a new ppd_opt without freeing an earlier one, so the option fields must be empty on
// entry: kelpanNew passes a zeroed store, and change_printer calls take_parts first.
TELV_EXPORT int kelpanInitOptions(KelpanData *store) {
  if (!store || !store->curr_printer) return -1;
  Dests dests;
  if (dests.count <= 0) return -1;
  // The result points into dests.list, so its options are readable only while dests lives.
  cups_dest_t *dest = cupsGetDest(store->curr_printer, nullptr, dests.count, dests.list);
  if (!dest) return -1;
  std::vector<StoredOption> stored;
  for (int i = 0; i < dest->num_options; ++i)
    if (dest->options[i].name && dest->options[i].value)
      stored.push_back({dest->options[i].name, dest->options[i].value});

  if (CreateCupsOptions(store) != 0) return -1;
  SetCupsStoreOption(store, stored);
  store->ppd_opt = static_cast<PPDOptions *>(std::calloc(1, sizeof(PPDOptions)));
  if (!store->ppd_opt || CreatePPDOptions(store) != 0) {
    DeletePPDOptions(store);
    free_cups_options(store);
    return -1;
  }
  if (store->ppd_path) SetPPDStoreOption(store, stored);
  if (store->ppd_opt->uivalue)
    for (const StoredOption &o : stored) UpdateUIValue(store, o.name.c_str(), o.value.c_str());
  // Comes last, after the queue's stored options have been applied.
  if (CreateSaveOptions(store) != 0) {
    DeletePPDOptions(store);
    free_cups_options(store);
    return -1;
  }
  return 0;
}

TELV_EXPORT void kelpanFreeOptions(KelpanData *store) {
  if (!store) return;
  DeleteSaveOptions(store);
  free_cups_options(store);
  DeletePPDOptions(store);
}

TELV_EXPORT void kelpanDestroy(KelpanData *store) {
  if (!store) return;
  kelpanFreeOptions(store);
  free_printer_names(store);
  std::free(store->file_name);
  std::free(store->update_option);
  // Keeps the global from pointing at freed memory.
  if (g_kelpan_data == store) g_kelpan_data = nullptr;
  std::free(store);
}

TELV_EXPORT KelpanData *kelpanNew(const char *file) {
  auto *store = static_cast<KelpanData *>(std::calloc(1, sizeof(KelpanData)));
  if (!store) return nullptr;
  if (GetPrinterInfo(store) != 0 || kelpanInitOptions(store) != 0) {
    kelpanDestroy(store);
    return nullptr;
  }
  if (file) store->file_name = dup_text(file);
  return store;
}

TELV_EXPORT char *kelpanSetData(KelpanData *store, int id, const char *value) {
  if (!store) return nullptr;
  InitUpdateOption(store);
  // The tests run upwards, so each needs only its upper bound. The last two are swapped: 2500 and
  // above goes to BottomEvent, which leaves 2300 to 2499, such as 2350, for SetDataHPGL.
  if (id < 2000)
    SetDataPPD(store, id, value);
  else if (id < 2100)
    SetDataCommon(store, id, value);
  else if (id < 2200)
    SetDataImage(store, id, value);
  else if (id < 2300)
    SetDataText(store, id, value);
  else if (id >= 2500)
    BottomEvent(store, id, value);
  else
    SetDataHPGL(store, id, value);
  return ExitUpdateOption(store);
}

// Uses the same ranges as kelpanSetData, except that 0 asks for the option IDs, and negative IDs
// or those from 2500 up give null.
TELV_EXPORT char *kelpanGetData(KelpanData *store, int id) {
  if (!store) return nullptr;
  if (id == 0) return GetAllOptionID(store);
  if (id < 0) return nullptr;
  if (id < 2000) return GetDataPPDOption(store, id);
  if (id < 2100) return GetDataCommonOption(store, id);
  if (id < 2200) return GetDataImageOption(store, id);
  if (id < 2300) return GetDataTextOption(store, id);
  if (id < 2500) return GetDataHPGLOption(store, id);
  return nullptr;
}

}  // extern "C"
