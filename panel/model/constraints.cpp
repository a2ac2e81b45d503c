// Constraint marking: disable counts of the choices, raised and lowered as
// choices are selected, and moving items off choices that became disabled.
// The built-in device rules hook into MarkDisable (see mark_device_rules).
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// Selection recurses through RemarkOptValue; a PPD whose constraints form a
// cycle must not exhaust the stack.
constexpr int kMaxSelectDepth = 64;
int select_depth = 0;

UIItemsList *items_of(KelpanData *store) {
  return store && store->ppd_opt ? store->ppd_opt->items_list : nullptr;
}

// Adds `delta` to the count of every choice named by the constraints of a
// choice.
void mark_constraints(KelpanData *store, UIOptionList *option, int delta) {
  if (!option) return;
  for (UIConstList *c = option->uiconst; c; c = c->next) {
    UIOptionList *target = FindOptionList(items_of(store), c->key, c->option);
    if (!target) continue;
    target->disable += delta;
    AddUpdateOption(store, c->key);
  }
}

// True when every condition's key has the condition's choice as current.
bool conditions_hold(UIItemsList *items, UIConstList *conditions) {
  for (UIConstList *c = conditions; c; c = c->next)
    if (!equal_ci(FindCurrOpt(items, c->key), c->option)) return false;
  return true;
}

int count_list(UIConstList *list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// The built-in device rules of the PPD's UI configuration flag act here.
void mark_device_rules(KelpanData *, const char *, const char *, int, int) {}

// Change-default rules of a newly selected choice: when the rule's
// conditions hold, its targets are selected.
void change_default(KelpanData *store, UIOptionList *choice) {
  UIItemsList *items = items_of(store);
  for (UIExtRule *rule = choice->uichgdef; rule; rule = rule->next) {
    if (!conditions_hold(items, rule->conditions)) continue;
    for (UIConstList *t = rule->targets; t; t = t->next) {
      if (!FindOptionList(items, t->key, t->option)) continue;
      UpdatePPDData(store, t->key, t->option);
      AddUpdateOption(store, t->key);
    }
  }
}

// The conflict rules of a choice whose conditions hold change the counts of
// their targets: by delta in a rebuild (mode 0), by delta times the number
// of participants for a single change (mode 1).
void mark_conflicts(KelpanData *store, UIOptionList *option, int delta, int mode) {
  if (!option) return;
  UIItemsList *items = items_of(store);
  for (UIExtRule *rule = option->uiconflict; rule; rule = rule->next) {
    if (!conditions_hold(items, rule->conditions)) continue;
    int weight = mode == 0 ? delta : delta * (count_list(rule->conditions) + 1);
    for (UIConstList *t = rule->targets; t; t = t->next) {
      if (!t->option || !*t->option) continue;
      UIItemsList *item = FindItemsList(items, t->key);
      if (!item) continue;
      bool every = std::strncmp(t->option, "###", 3) == 0;
      bool changed = false;
      for (UIOptionList *o = item->opt_lists; o; o = o->next) {
        if (every || equal_ci(o->key, t->option)) {
          o->disable += weight;
          changed = true;
        }
      }
      if (changed) AddUpdateOption(store, item->name);
    }
  }
}

// Applies (+1) or withdraws (-1) everything the current choice of an item
// triggers: its constraints, the device rules and its conflict rules.
void mark_choice(KelpanData *store, UIItemsList *item, int delta, int mode) {
  UIOptionList *c = item->current_option;
  if (!c) return;
  mark_constraints(store, c, delta);
  if (c->key) mark_device_rules(store, item->name, c->key, delta, mode);
  mark_conflicts(store, c, delta, mode);
}

}  // namespace

extern "C" {

TELV_EXPORT void SetUIConst(KelpanData *store, const char *key, const char *choice) {
  mark_constraints(store, FindOptionList(items_of(store), key, choice), +1);
}

TELV_EXPORT void ResetUIConst(KelpanData *store, const char *key, const char *choice) {
  mark_constraints(store, FindOptionList(items_of(store), key, choice), -1);
}

TELV_EXPORT void MarkDisable(KelpanData *store, const char *key, const char *value, int delta,
                             int mode) {
  if (!store || !key || !value) return;
  mark_device_rules(store, key, value, delta, mode);
  mark_conflicts(store, FindOptionList(items_of(store), key, value), delta, mode);
}

TELV_EXPORT int GetDisableOpt(UIItemsList *items, const char *key, const char *choice) {
  UIOptionList *o = FindOptionList(items, key, choice);
  return o ? o->disable : -1;
}

TELV_EXPORT int GetDisable(UIItemsList *items, const char *key) {
  UIItemsList *item = FindItemsList(items, key);
  if (!item) return -1;
  int sum = 0;
  for (UIOptionList *o = item->opt_lists; o; o = o->next) sum += o->disable;
  return sum;
}

TELV_EXPORT void ResetUIDisable(KelpanData *store) {
  for (UIItemsList *item = items_of(store); item; item = item->next)
    for (UIOptionList *o = item->opt_lists; o; o = o->next) o->disable = 0;
}

TELV_EXPORT void AllUpdatePPDData(KelpanData *store) {
  for (UIItemsList *item = items_of(store); item; item = item->next)
    mark_choice(store, item, +1, 0);
}

TELV_EXPORT void InitUIDisable(KelpanData *store) {
  ResetCurrOption(items_of(store));
  for (UIItemsList *item = items_of(store); item; item = item->next) {
    if (!item->current_option) continue;
    mark_choice(store, item, +1, 0);
    RemarkOptValue(store, item->name);
  }
}

// Moves an item off a disabled current choice: to its default when that is
// enabled, else to the enabled choice at position n.
static void update_enable_data(KelpanData *store, UIItemsList *item, int n) {
  UIOptionList *def = FindOptions(item->opt_lists, item->default_option);
  if (def && def->disable == 0) {
    UpdatePPDData(store, item->name, def->key);
    return;
  }
  int seen = 0;
  for (UIOptionList *o = item->opt_lists; o; o = o->next) {
    if (o->disable != 0) continue;
    if (seen++ == n) {
      UpdatePPDData(store, item->name, o->key);
      return;
    }
  }
}

TELV_EXPORT void RemarkOptValue(KelpanData *store, const char *key) {
  int n = key && std::strcmp(key, "BindEdge") == 0 ? 1 : 0;
  for (UIItemsList *item = items_of(store); item; item = item->next)
    if (item->current_option && item->current_option->disable != 0)
      update_enable_data(store, item, n);
}

TELV_EXPORT void UpdatePPDData(KelpanData *store, const char *key, const char *choice) {
  UIItemsList *item = FindItemsList(items_of(store), key);
  if (!item || select_depth >= kMaxSelectDepth) return;
  ++select_depth;
  const char *wanted = choice ? choice : item->default_option;
  set_text(&item->new_option, wanted);
  mark_choice(store, item, -1, 1);
  UIOptionList *before = item->current_option;
  UpdateCurrOption(item);
  mark_choice(store, item, +1, 1);
  if (before != item->current_option) AddUpdateOption(store, item->name);
  RemarkOptValue(store, item->name);
  if (UIOptionList *c = item->current_option) change_default(store, c);
  --select_depth;
}

TELV_EXPORT void SetDefaultOptIfAllOptConflict(KelpanData *store) {
  for (UIItemsList *item = items_of(store); item; item = item->next) {
    bool all = item->opt_lists != nullptr;
    for (UIOptionList *o = item->opt_lists; o && all; o = o->next) all = o->disable > 0;
    if (all) item->current_option = FindOptions(item->opt_lists, item->default_option);
  }
}

TELV_EXPORT void UpdateUIValue(KelpanData *store, const char *name, const char *value) {
  if (!store || !store->ppd_opt || !name || !value) return;
  UIValueList *v = FindUIValueList(store->ppd_opt->uivalue, name);
  if (!v) return;
  std::string old = v->value ? v->value : "";
  MarkDisable(store, name, old.c_str(), -1, 1);
  set_text(&v->value, value);
  MarkDisable(store, name, value, +1, 1);
  RemarkOptValue(store, name);
}

TELV_EXPORT char *kelpanSetValue(KelpanData *store, const char *name, const char *value) {
  if (!store) return nullptr;
  InitUpdateOption(store);
  UpdateUIValue(store, name, value);
  return ExitUpdateOption(store);
}

}  // extern "C"

extern "C" {

TELV_EXPORT void kelpanDeleteChangeDefault(KelpanData *store) {
  for (UIItemsList *item = items_of(store); item; item = item->next) {
    for (UIOptionList *o = item->opt_lists; o; o = o->next) {
      free_ext_rules(o->uichgdef);
      o->uichgdef = nullptr;
    }
  }
}

}  // extern "C"
