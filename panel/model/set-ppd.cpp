// Setting PPD options by ID. Plain choice keywords select the choice with
// full constraint handling; composite options that drive several items at
// once are added beside this dispatch.
#include <cstring>

#include "panel/model/model-private.h"

using namespace telv::panel;

extern "C" {

TELV_EXPORT void SetDataPPD(KelpanData *store, int id, const char *value) {
  if (!store || !store->ppd_opt || !value) return;
  const char *key = id >= 1 && id <= 336 ? IDtoPPDOption(id - 1) : nullptr;
  if (!key) return;
  UIItemsList *item = FindItemsList(store->ppd_opt->items_list, key);
  if (!item) return;
  // The choice that is already current changes nothing.
  if (item->current_option && equal_ci(item->current_option->key, value)) return;
  UpdatePPDData(store, key, value);
}

}  // extern "C"
