// Colour profiles and matching methods that the device reports: they become
// extra choices of their UI items, recorded in a profile item per key so that
// the next report can replace them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/model/model-private.h"
#include "panel/model/rules-private.h"

using namespace telv::panel;

namespace {

constexpr std::size_t kMaxProfileName = 126;

constexpr const char *kMonitorProfiles[] = {"QXMonitorProfile", "QXImageMonitorProfile",
                                            "QXGraphicsMonitorProfile", "QXTextMonitorProfile"};
constexpr const char *kMatchingMethods[] = {"QXMatchingMethod", "QXImageMatchingMethod",
                                            "QXGraphicsMatchingMethod", "QXTextMatchingMethod"};

bool is(const char *a, const char *b) {
  return a && b && std::strcmp(a, b) == 0;
}

// The keys whose built-in rules depend on the choices of profile item `key`.
std::vector<const char *> dependent_keys(const PPDOptions *r, const char *key) {
  std::vector<const char *> keys;
  if ((r->ui_conf_flag & 0x10) && is(key, "QXOutputProfile")) keys.push_back("QXRGBMatchingMethod");
  if (r->ui_conf_flag & 0x20)
    for (const char *m : kMonitorProfiles)
      if (is(key, m)) {
        keys.push_back("QXMatchingMode");
        keys.push_back("QXGraphicsMode");
      }
  if (is(key, "QXRGBInputLightClrSpace")) keys.push_back("QXRGBMatchingMode");
  if (is(key, "QXCMYKInputLightClrSpace")) keys.push_back("QXCMYKMatchingMode");
  return keys;
}

void mark_dependents(KelpanData *store, const std::vector<const char *> &keys, int delta) {
  for (const char *k : keys) {
    const char *current = FindCurrOpt(store->ppd_opt->items_list, k);
    if (current) MarkDisable(store, k, current, delta, 1);
  }
}

std::vector<std::string> split_names(const char *names) {
  std::vector<std::string> out;
  std::string_view rest = names;
  while (true) {
    std::size_t comma = rest.find(',');
    out.emplace_back(rest.substr(0, std::min(comma, kMaxProfileName)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

UIOptionList *new_choice(const std::string &name) {
  auto *o = static_cast<UIOptionList *>(std::calloc(1, sizeof(UIOptionList)));
  if (!o) return nullptr;
  o->key = dup_text(name);
  o->text = dup_text(name);
  if (!o->key || !o->text) {
    std::free(o->key);
    std::free(o->text);
    std::free(o);
    return nullptr;
  }
  return o;
}

// A choice list with one choice per name, or nullptr when memory ran out.
UIOptionList *make_choices(const std::vector<std::string> &names) {
  UIOptionList *head = nullptr, **tail = &head;
  for (const std::string &n : names) {
    UIOptionList *o = new_choice(n);
    if (!o) {
      free_options(head);
      return nullptr;
    }
    *tail = o;
    tail = &o->next;
  }
  return head;
}

// Removes from `item` every choice named in the profile item.
void remove_reported(UIItemsList *item, const UIItemsList *profile) {
  for (const UIOptionList *p = profile->opt_lists; p; p = p->next) {
    for (UIOptionList **o = &item->opt_lists; *o;) {
      if (is((*o)->key, p->key)) {
        UIOptionList *gone = *o;
        *o = gone->next;
        gone->next = nullptr;
        free_options(gone);
        --item->num_options;
      } else {
        o = &(*o)->next;
      }
    }
  }
}

UIItemsList **profile_slot(PPDOptions *r, const char *key) {
  UIItemsList **slot = &r->profile_items;
  while (*slot && !is((*slot)->name, key)) slot = &(*slot)->next;
  return slot;
}

bool in_profile(const UIItemsList *profile, const char *choice) {
  for (const UIOptionList *p = profile ? profile->opt_lists : nullptr; p; p = p->next)
    if (is(p->key, choice)) return true;
  return false;
}

}  // namespace

extern "C" {

TELV_EXPORT UIOptionList *MakeDeviceProfileOptionList(const char *, const char *names, int *count) {
  if (!names) return nullptr;
  std::vector<std::string> list = split_names(names);
  UIOptionList *choices = make_choices(list);
  if (choices && count) *count = static_cast<int>(list.size());
  return choices;
}

TELV_EXPORT UIItemsList *MakeDeviceProfileItemList(const char *key, const char *names) {
  if (!key || !names) return nullptr;
  auto *item = static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
  if (!item) return nullptr;
  item->type = UI_TYPE_PICKONE;
  item->name = dup_text(key);
  item->string = dup_text(key);
  item->opt_lists = MakeDeviceProfileOptionList(key, names, &item->num_options);
  if (!item->name || !item->string || !item->opt_lists) {
    free_items(item, true);
    return nullptr;
  }
  return item;
}

TELV_EXPORT int UpdateDeviceProfileList(KelpanData *store, const char *key, const char *names) {
  if (!store || !store->ppd_opt || !key) return 1;
  PPDOptions *r = store->ppd_opt;
  UIItemsList *item = FindItemsList(r->items_list, key);
  if (!item || !item->current_option || !item->current_option->key) return 1;

  UIItemsList *fresh = nullptr;
  if (names) {
    fresh = MakeDeviceProfileItemList(key, names);
    if (!fresh) return 1;
  }
  UIItemsList *extra = nullptr;
  if (fresh) {
    extra = MakeDeviceProfileItemList(key, names);
    if (!extra) {
      free_items(fresh, true);
      return 1;
    }
  }

  std::string remembered = item->current_option->key;
  std::vector<const char *> dependents = dependent_keys(r, key);
  mark_dependents(store, dependents, -1);

  UIItemsList **slot = profile_slot(r, key);
  // A current choice that the device reported is about to go: the item
  // moves to its default first, without moving anything else, so that
  // nothing points at a freed choice; the old choice's contributions are
  // withdrawn and the default's applied, so every count stays right.
  bool current_goes = in_profile(*slot, remembered.c_str());
  if (current_goes)
    set_current_quietly(store, item, FindOptions(item->opt_lists, item->default_option));

  // The built-in rules' marks on the choices about to be replaced go with
  // them; they are applied again to the new choices below.
  withdraw_device_rules_on(store, item->name);
  if (*slot) remove_reported(item, *slot);
  if (fresh) {
    // The reported names go before the first "Off" choice, else at the end.
    UIOptionList **at = &item->opt_lists;
    while (*at && !is((*at)->key, "Off")) at = &(*at)->next;
    UIOptionList *last = extra->opt_lists;
    while (last->next) last = last->next;
    last->next = *at;
    *at = extra->opt_lists;
    item->num_options += extra->num_options;
    extra->opt_lists = nullptr;
    free_items(extra, true);
  }
  if (*slot) {
    UIItemsList *old = *slot;
    if (fresh) {
      fresh->next = old->next;
      *slot = fresh;
    } else {
      *slot = old->next;
    }
    old->next = nullptr;
    free_items(old, true);
  } else if (fresh) {
    *slot = fresh;
  }

  // The remembered choice is current again when the device still reports
  // it; otherwise the default stays.
  if (current_goes)
    if (UIOptionList *again = FindOptions(item->opt_lists, remembered.c_str()))
      set_current_quietly(store, item, again);
  mark_dependents(store, dependents, +1);
  refresh_device_rules(store);
  return 0;
}

TELV_EXPORT int UpdateMonitorProfileList(KelpanData *store, const char *names) {
  int result = 0;
  for (const char *key : kMonitorProfiles) result |= UpdateDeviceProfileList(store, key, names);
  return result;
}

TELV_EXPORT int UpdateMatchingMethodList(KelpanData *store, const char *names) {
  int result = 0;
  for (const char *key : kMatchingMethods) result |= UpdateDeviceProfileList(store, key, names);
  return result;
}

}  // extern "C"
