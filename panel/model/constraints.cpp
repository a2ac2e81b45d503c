// Constraint marking: the disable counts of the choices, raised and lowered
// as choices are selected, moving items off choices that became disabled,
// change-default rules and the rebuilds.
//
// Every count is the sum of the contributions of the sources now active:
// constraint entries of current choices, satisfied conflict rules and the
// built-in device rules. Each operation adds or removes exactly the
// contribution of one choice, so a count equals what a rebuild from the same
// current choices gives, whatever order the changes came in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/model/model-private.h"
#include "panel/model/rules-private.h"

using namespace telv::panel;

namespace {

// Selection recurses through the moves off disabled choices and the
// change-default rules. Rules that form a cycle would recurse without end:
// the depth and the number of selections of one outermost call are bounded,
// and the cycle is reported once on stderr.
constexpr int kMaxSelectDepth = 64;
constexpr long kMaxSelections = 20000;
int select_depth = 0;
long selections = 0;
bool cycle_reported = false;

UIItemsList *items_of(KelpanData *store) {
  return model_items(store);
}

// Adds `delta` to the count of every choice named by the constraints of a
// choice, reporting each named key.
void mark_constraints(KelpanData *store, UIOptionList *option, int delta) {
  if (!option) return;
  for (UIConstList *c = option->uiconst; c; c = c->next) {
    if (!c->option || !*c->option) continue;
    if (mark_choice(store, items_of(store), c->key, c->option, delta))
      AddUpdateOption(store, c->key);
  }
}

// True when every condition's key has the condition's choice as current.
// The reader spells conditions like the choices' keywords, so the test is
// exact.
bool conditions_hold(UIItemsList *items, UIConstList *conditions) {
  for (UIConstList *c = conditions; c; c = c->next) {
    const char *current = FindCurrOpt(items, c->key);
    if (!current || !c->option || std::strcmp(current, c->option) != 0) return false;
  }
  return true;
}

int count_list(UIConstList *list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// Adds `weight` to every target of a rule: a choice beginning with "###"
// stands for every choice of its key; a target without a choice is skipped.
void mark_targets(KelpanData *store, UIConstList *targets, int weight) {
  UIItemsList *items = items_of(store);
  for (UIConstList *t = targets; t; t = t->next) {
    if (!t->option || !*t->option) continue;
    UIItemsList *item = FindItemsList(items, t->key);
    if (!item) continue;
    if (std::strncmp(t->option, "###", 3) == 0) {
      for (UIOptionList *o = item->opt_lists; o; o = o->next)
        mark_choice(store, items, item->name, o->key, weight);
    } else {
      mark_choice(store, items, item->name, t->option, weight);
    }
    AddUpdateOption(store, item->name);
  }
}

// The conflict rules of a choice whose conditions hold change the counts of
// their targets: by delta in a rebuild (mode 0), where each participant
// contributes once, and by delta times the number of participants for a
// single change (mode 1), which adds or removes the whole contribution.
void mark_conflicts(KelpanData *store, UIOptionList *option, int delta, int mode) {
  if (!option) return;
  UIItemsList *items = items_of(store);
  for (UIExtRule *rule = option->uiconflict; rule; rule = rule->next) {
    if (!conditions_hold(items, rule->conditions)) continue;
    int weight = mode == 0 ? delta : delta * (count_list(rule->conditions) + 1);
    mark_targets(store, rule->targets, weight);
  }
}

// Withdraws (delta -1) or applies (+1) the contributions of an item's
// current choice, going by the choice itself rather than by its name.
void mark_current(KelpanData *store, UIItemsList *item, int delta, int mode) {
  UIOptionList *c = item->current_option;
  if (!c) return;
  mark_constraints(store, c, delta);
  if (mode == 1) refresh_device_rules(store);
  mark_conflicts(store, c, delta, mode);
}

enum SelectFlags {
  kMove = 1,           // move other items off disabled choices
  kChangeDefault = 2,  // apply change-default rules
  kPriority = 4,       // return constrained items to their defaults first
};

void select(KelpanData *store, const char *key, const char *choice, int flags);

// The keys named by the constraints of a choice, each once, in order.
std::vector<std::string> constrained_keys(UIOptionList *choice) {
  std::vector<std::string> keys;
  for (UIConstList *c = choice ? choice->uiconst : nullptr; c; c = c->next) {
    bool seen = false;
    for (const std::string &k : keys) seen = seen || k == c->key;
    if (!seen) keys.push_back(c->key);
  }
  return keys;
}

void select_body(KelpanData *store, UIItemsList *item, const char *choice, int flags) {
  const char *wanted = choice ? choice : item->default_option;
  set_text(&item->new_option, wanted);
  UIOptionList *before = item->current_option;
  mark_current(store, item, -1, 1);
  UpdateCurrOption(item);
  // The new choice's contributions are applied before anything else moves,
  // so that every later change withdraws and applies against a complete
  // state.
  mark_current(store, item, +1, 1);
  if (before != item->current_option) AddUpdateOption(store, item->name);
  if (flags & kPriority) {
    std::string self = item->name;
    for (const std::string &k : constrained_keys(item->current_option))
      if (k != self) select(store, k.c_str(), nullptr, flags);
  }
  if (flags & kMove) RemarkOptValue(store, item->name);
  if ((flags & kChangeDefault) && item->current_option)
    ChangeDefault(store, item->name, item->current_option->key);
}

void select(KelpanData *store, const char *key, const char *choice, int flags) {
  UIItemsList *item = FindItemsList(items_of(store), key);
  if (!item) return;
  if (select_depth == 0) {
    selections = 0;
    cycle_reported = false;
  }
  if (select_depth >= kMaxSelectDepth || ++selections > kMaxSelections) {
    if (!cycle_reported)
      std::fprintf(stderr,
                   "libuictltelvr: the constraint rules around %s form a cycle; "
                   "stopped following them\n",
                   item->name);
    cycle_reported = true;
    return;
  }
  ++select_depth;
  select_body(store, item, choice, flags);
  --select_depth;
}

}  // namespace

namespace telv::panel {

void set_current_quietly(KelpanData *store, UIItemsList *item, UIOptionList *choice) {
  if (!item || choice == item->current_option) return;
  mark_current(store, item, -1, 1);
  item->current_option = choice;
  mark_current(store, item, +1, 1);
  AddUpdateOption(store, item->name);
}

void select_if_exists(KelpanData *store, const char *key, const char *choice) {
  if (FindOptionList(items_of(store), key, choice)) UpdatePPDData(store, key, choice);
}

}  // namespace telv::panel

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
  // The built-in rules follow the current state: whatever just changed,
  // their marks are brought in line with it.
  refresh_device_rules(store);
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

TELV_EXPORT int CurrDisable(UIItemsList *items, const char *key) {
  UIOptionList *c = FindCurrOption(items, key);
  return c && c->disable != 0 ? 1 : 0;
}

TELV_EXPORT void ResetUIDisable(KelpanData *store) {
  for (UIItemsList *item = items_of(store); item; item = item->next)
    for (UIOptionList *o = item->opt_lists; o; o = o->next) o->disable = 0;
  if (store && store->ppd_opt) {
    for (UIItemsList *item = store->ppd_opt->profile_items; item; item = item->next)
      for (UIOptionList *o = item->opt_lists; o; o = o->next) o->disable = 0;
    forget_device_rules(store->ppd_opt);
  }
}

TELV_EXPORT void AllUpdatePPDData(KelpanData *store) {
  // Linear in the size of the model: each item's own choice, no lookups by
  // name; the built-in rules, which follow the whole state, once at the end.
  for (UIItemsList *item = items_of(store); item; item = item->next)
    mark_current(store, item, +1, 0);
  refresh_device_rules(store);
}

TELV_EXPORT void InitUIDisable(KelpanData *store) {
  ResetCurrOption(items_of(store));
  // Every contribution is in place before any item moves: a move withdraws
  // the whole contribution of a rule, which must then be there to withdraw.
  AllUpdatePPDData(store);
  for (UIItemsList *item = items_of(store); item; item = item->next)
    if (item->current_option) RemarkOptValue(store, item->name);
}

TELV_EXPORT void UpdateEnableData(KelpanData *store, const char *key, int n) {
  UIItemsList *item = FindItemsList(items_of(store), key);
  if (!item) return;
  UIOptionList *def = FindOptions(item->opt_lists, item->default_option);
  if (def && def->disable == 0 && std::strcmp(def->key, item->default_option) == 0) {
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

TELV_EXPORT void CheckOptValid(KelpanData *store, const char *, int n) {
  for (UIItemsList *item = items_of(store); item; item = item->next) {
    if (!item->current_option || item->current_option->disable == 0) continue;
    UpdateEnableData(store, item->name, n);
    // The current main brand follows a media type that had to move.
    if (std::strcmp(item->name, "MediaType") == 0) UpdateMediaBrandWithCurrMediaType(store, 1);
  }
}

TELV_EXPORT void RemarkOptValue(KelpanData *store, const char *key) {
  int n = key && std::strcmp(key, "BindEdge") == 0 ? 1 : 0;
  CheckOptValid(store, key, n);
}

TELV_EXPORT void UpdatePPDData(KelpanData *store, const char *key, const char *choice) {
  select(store, key, choice, kMove | kChangeDefault);
}

TELV_EXPORT void UpdatePPDDataForCancel(KelpanData *store, const char *key, const char *choice) {
  select(store, key, choice, 0);
}

TELV_EXPORT void UpdatePPDDataForDefault(KelpanData *store, const char *key) {
  select(store, key, nullptr, kChangeDefault);
}

TELV_EXPORT void UpdatePPDData_Priority(KelpanData *store, const char *key, const char *choice) {
  select(store, key, choice, kMove | kChangeDefault | kPriority);
}

TELV_EXPORT int CheckUIChgOtherElem(UIItemsList *items, UIExtRule *rule) {
  return rule && conditions_hold(items, rule->conditions) ? 1 : 0;
}

TELV_EXPORT void ChangeDefault(KelpanData *store, const char *key, const char *choice) {
  UIItemsList *items = items_of(store);
  UIOptionList *option = FindOptionList(items, key, choice);
  if (!option) return;
  for (UIExtRule *rule = option->uichgdef; rule; rule = rule->next) {
    if (!CheckUIChgOtherElem(items, rule)) continue;
    for (UIConstList *t = rule->targets; t; t = t->next) {
      if (!FindOptionList(items, t->key, t->option)) continue;
      UpdatePPDData(store, t->key, t->option);
      AddUpdateOption(store, t->key);
    }
  }
}

// An item whose every choice is disabled goes to its default choice. The
// old choice's contributions are withdrawn and the new one's applied, so
// the counts stay those of the current choices; nothing else moves.
TELV_EXPORT void SetDefaultOptIfAllOptConflict(KelpanData *store) {
  for (UIItemsList *item = items_of(store); item; item = item->next) {
    bool all = item->opt_lists != nullptr;
    for (UIOptionList *o = item->opt_lists; o && all; o = o->next) all = o->disable > 0;
    if (!all) continue;
    set_current_quietly(store, item, FindOptions(item->opt_lists, item->default_option));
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

TELV_EXPORT void kelpanDeleteChangeDefault(KelpanData *store) {
  for (UIItemsList *item = items_of(store); item; item = item->next)
    for (UIOptionList *o = item->opt_lists; o; o = o->next) {
      free_ext_rules(o->uichgdef);
      o->uichgdef = nullptr;
    }
}

}  // extern "C"
