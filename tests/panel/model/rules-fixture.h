// A store built from a PPD file the way the panel builds it for a queue
// (reader, CUPS option sets, disable counts from the defaults), without a
// print system: the tests of constraint marking need only the model.
#ifndef TELV_TESTS_PANEL_RULES_FIXTURE_H
#define TELV_TESTS_PANEL_RULES_FIXTURE_H

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panel/model/model-private.h"

namespace telv::panel::test {

inline std::string fixture(const std::string &name) {
  return std::string(TEST_FIXTURES) + "/" + name;
}

struct StoreDeleter {
  void operator()(KelpanData *store) const {
    FreePPDOptions(store->ppd_opt);
    store->ppd_opt = nullptr;
    kelpanDestroy(store);
  }
};
using Store = std::unique_ptr<KelpanData, StoreDeleter>;

// The model of `path` with every item on its default and the counts built.
inline Store load_store(const std::string &path) {
  Store store(static_cast<KelpanData *>(std::calloc(1, sizeof(KelpanData))));
  if (!store || CreateCupsOptions(store.get()) != 0) return nullptr;
  auto *r = static_cast<PPDOptions *>(std::calloc(1, sizeof(PPDOptions)));
  store->ppd_opt = r;
  if (!r) return nullptr;
  init_ppd_defaults(r);
  r->items_list = static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
  if (!r->items_list || ParsePPD(r, path.c_str()) < 0) return nullptr;
  InitUIDisable(store.get());
  SetDefaultOptIfAllOptConflict(store.get());
  return store;
}

// Every choice's count, keyed "item/choice".
inline std::map<std::string, int> counts(KelpanData *store) {
  std::map<std::string, int> out;
  for (UIItemsList *i = store->ppd_opt->items_list; i; i = i->next)
    for (UIOptionList *o = i->opt_lists; o; o = o->next)
      out[std::string(i->name) + "/" + o->key] = o->disable;
  return out;
}

// Every item's current choice ("" for none).
inline std::map<std::string, std::string> currents(KelpanData *store) {
  std::map<std::string, std::string> out;
  for (UIItemsList *i = store->ppd_opt->items_list; i; i = i->next)
    out[i->name] = i->current_option ? i->current_option->key : "";
  return out;
}

inline std::string current(KelpanData *store, const char *key) {
  const char *c = FindCurrOpt(store->ppd_opt->items_list, key);
  return c ? c : "";
}

inline int count_of(KelpanData *store, const char *key, const char *choice) {
  return GetDisableOpt(store->ppd_opt->items_list, key, choice);
}

// Takes ownership of a malloc'd text; "" for none.
inline std::string take(char *text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

// kelpanSetData with the change list as keys of the store's items, so
// tests need not know the ID numbers.
inline std::string set(KelpanData *store, int id, const char *value) {
  return take(kelpanSetData(store, id, value));
}

}  // namespace telv::panel::test

#endif
