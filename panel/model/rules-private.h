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

// Withdraws every applied device-rule mark on a choice of `key` (in the
// options and in the profile items), before those choices are replaced;
// the next refresh applies the marks to the choices then present.
void withdraw_device_rules_on(KelpanData *store, const char *key);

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

// Makes `choice` (nullptr: none) the item's current choice without moving
// anything else: the old choice's contributions are withdrawn and the new
// one's applied, so every count stays that of the current choices.
void set_current_quietly(KelpanData *store, UIItemsList *item, UIOptionList *choice);

// The part of the count of (key, choice) that the current choices of the
// installed equipment and device capabilities cause.
int device_option_count(UIItemsList *items, const char *key, const char *choice);

// True when the interleaf rule of the media brands holds: the current main
// brand is an insert-shaped brand and paper is selected by type.
bool media_brand_interleaf_holds(KelpanData *store);

// The media brand conflict list of `key` (every brand's name with the
// device count of the choice it stands for), or nullptr without brands.
char *media_brand_conflict_list(KelpanData *store, const char *key);

}  // namespace telv::panel

#endif
