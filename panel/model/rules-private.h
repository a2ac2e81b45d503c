// Internal interface between constraint marking, the built-in device rules
// and the setters by ID.
#ifndef TELV_PANEL_RULES_PRIVATE_H
#define TELV_PANEL_RULES_PRIVATE_H

#include "panel/uictltelvr.h"

namespace telv::panel {

// Brings the marks of the built-in device rules in line with the current
// state of the store: every rule whose trigger now holds has its marks
// applied once, every other rule none. Idempotent; reports changed keys.
void refresh_device_rules(KelpanData *store);

// Forgets the applied device-rule marks (after every count was cleared).
void forget_device_rules(PPDOptions *record);

// Adds `delta` to the count of (key, choice) in `items`, never below 0;
// reports the key when the count changed. False when there is no such
// choice.
bool mark_choice(KelpanData *store, UIItemsList *items, const char *key, const char *choice,
                 int delta);

// The options of the store's model, or nullptr.
inline UIItemsList *model_items(KelpanData *store) {
  return store && store->ppd_opt ? store->ppd_opt->items_list : nullptr;
}

// Selects (key, choice) with full propagation when the choice exists.
void select_if_exists(KelpanData *store, const char *key, const char *choice);

// Sets one device-information value (IDs above 1000) from text.
void set_device_value(KelpanData *store, int id, const char *value);

}  // namespace telv::panel

#endif
