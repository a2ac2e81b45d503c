// Lookups over the UI items and their choices, and the selection of the
// current choice from a pending value or the default.
#include <cstdlib>
#include <cstring>

#include "panel/model/model-private.h"

using namespace telv::panel;

extern "C" {

// Names compare without regard to case, and the first match wins if a name occurs twice. The
// result points into the list, so it is valid only as long as the list is and must not be freed by
// the caller.
TELV_EXPORT UIItemsList *FindItemsList(UIItemsList *items, const char *name) {
  if (!name) return nullptr;
  for (; items; items = items->next)
    if (equal_ci(items->name, name)) return items;
  return nullptr;
}

// Null has two meanings: the item is the head of the list, or it is not there at all. Use
// FindItemsList to tell them apart.
TELV_EXPORT UIItemsList *FindPrevItemsList(UIItemsList *items, const char *name) {
  if (!name) return nullptr;
  for (UIItemsList *prev = nullptr; items; prev = items, items = items->next)
    if (equal_ci(items->name, name)) return prev;
  return nullptr;
}

TELV_EXPORT UIOptionList *FindOptions(UIOptionList *options, const char *choice) {
  if (!choice) return nullptr;
  for (; options; options = options->next)
    if (equal_ci(options->key, choice)) return options;
  return nullptr;
}

TELV_EXPORT UIOptionList *FindOptionList(UIItemsList *items, const char *name, const char *choice) {
  if (!name || !choice) return nullptr;
  UIItemsList *item = FindItemsList(items, name);
  return item ? FindOptions(item->opt_lists, choice) : nullptr;
}

// Null covers both an unknown item and a known item with nothing selected.
TELV_EXPORT UIOptionList *FindCurrOption(UIItemsList *items, const char *name) {
  UIItemsList *item = FindItemsList(items, name);
  return item ? item->current_option : nullptr;
}

// The key is preferred because it is what the PPD and the comparisons use; the text serves only
// when a choice has no key.
TELV_EXPORT const char *FindCurrOpt(UIItemsList *items, const char *name) {
  UIOptionList *current = FindCurrOption(items, name);
  if (!current) return nullptr;
  return current->key ? current->key : current->text;
}

TELV_EXPORT const char *GetItemString(UIItemsList *items, const char *name) {
  UIItemsList *item = FindItemsList(items, name);
  return item ? item->string : nullptr;
}

// Three results: -1 when nothing is current, 0 for False or None, 1 for the rest. A Duplex item
// set to "DuplexTumble" therefore counts as active, though it is not "True".
TELV_EXPORT int GetActiveData(UIItemsList *items, const char *name) {
  const char *current = FindCurrOpt(items, name);
  if (!current) return -1;
  if (equal_ci(current, "True")) return 1;
  if (equal_ci(current, "False") || equal_ci(current, "None")) return 0;
  return 1;
}

TELV_EXPORT int GetActiveBooklet(PPDOptions *record) {
  return record ? GetActiveData(record->items_list, "Booklet") : -1;
}

// A pending value may be a label shown to the user or a key. If it matches no choice, the current
// one stays, but the pending value is used up all the same.
TELV_EXPORT void UpdateCurrOption(UIItemsList *item) {
  if (!item) return;
  if (item->new_option) {
    for (UIOptionList *o = item->opt_lists; o; o = o->next) {
      // Choices read without a translation have an empty text, so their key acts as the label.
      const char *label = o->text && *o->text ? o->text : o->key;
      if (equal_ci(label, item->new_option) || equal_ci(o->key, item->new_option)) {
        item->current_option = o;
        break;
      }
    }
  }
  std::free(item->new_option);
  // Null means nothing is pending. Clearing it stops a second call from reading or freeing the
  // released text.
  item->new_option = nullptr;
}

// The default names a choice by its whole keyword: "A4" never selects
// "A4Small".
TELV_EXPORT void ResetCurrOption(UIItemsList *items) {
  for (; items; items = items->next) {
    // Without a matching default the first choice becomes current, and an item without choices
    // gets null. A pending new_option is left untouched.
    UIOptionList *choice = FindOptions(items->opt_lists, items->default_option);
    items->current_option = choice ? choice : items->opt_lists;
  }
}

// Does nothing unless the PPD announced a capability that created the account record. Unknown
// kinds are ignored, and each copy is bounded by the size of its own field.
TELV_EXPORT void SetDocName(PPDOptions *record, int kind, const char *text) {
  if (!record || !record->job_account || !text) return;
  JobAccount *a = record->job_account;
  switch (kind) {
    case 1:
      copy_field(a->box_docname, sizeof a->box_docname, text);
      break;
    case 2:
      copy_field(a->secured_docname, sizeof a->secured_docname, text);
      break;
    case 3:
      copy_field(a->hold_docname, sizeof a->hold_docname, text);
      break;
    default:
      break;
  }
}

}  // extern "C"
