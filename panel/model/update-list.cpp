// Option IDs and keys, and the update list: the keys that a set operation
// touched, handed back to the caller as option IDs.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// Keys that name values without a table row.
struct KeyId {
  const char *key;
  int id;
};
// ToID consults these after the tables. Some of the IDs directly follow a table's last key: the
// common keys end at 2010, and 2011 and 2012 are taken here, so an eleventh common key would
// collide with PrinterName. kelpanIDtoKey does not read this list and returns null for 2012.
constexpr KeyId kExtraKeys[] = {
    {"Filter", 2012},       {"Reso-Scale", 2107},
    {"Margin", 2209},       {"PrintStyle", 1001},
    {"SelectBy", 1002},     {"JobAccount", 1011},
    {"PrinterName", 2011},  {"DataName", 1004},
    {"HoldDataName", 1076}, {"UserAuthentication", 1126},
};

// Position of `key` in a NULL-closed table, or -1.
int find_in(const char *const *table, const char *key) {
  for (int i = 0; table[i]; ++i)
    if (std::strcmp(table[i], key) == 0) return i;
  return -1;
}

// The count leaves out the closing null, so an index outside the keys, negative ones included,
// gives null.
const char *at(const char *const *table, int count, int index) {
  return index >= 0 && index < count ? table[index] : nullptr;
}

}  // namespace

extern "C" {

// An ID is the table's base plus the key's position: "ppi" is third in the image table, so 2101 +
// 2 = 2103. The tables are searched in this order and the first match wins.
TELV_EXPORT int ToID(const char *key) {
  if (!key) return -1;
  struct Range {
    const char *const *table;
    int base;
  };
  const Range ranges[] = {{items_table, 1},
                          {items_table_common, 2001},
                          {items_table_image, 2101},
                          {items_table_text, 2201},
                          {items_table_hpgl, 2301}};
  for (const Range &r : ranges) {
    int i = find_in(r.table, key);
    if (i >= 0) return r.base + i;
  }
  for (const KeyId &k : kExtraKeys)
    if (std::strcmp(k.key, key) == 0) return k.id;
  return -1;
}

// This and the four lookups below take a zero-based position, not an ID; kelpanIDtoKey subtracts
// the base.
TELV_EXPORT const char *IDtoPPDOption(int index) {
  return at(items_table, ITEMS_TABLE_COUNT - 1, index);
}
TELV_EXPORT const char *IDtoCommonOption(int index) {
  return at(items_table_common, 10, index);
}
TELV_EXPORT const char *IDtoImageOption(int index) {
  return at(items_table_image, 6, index);
}
TELV_EXPORT const char *IDtoTextOption(int index) {
  return at(items_table_text, 8, index);
}
TELV_EXPORT const char *IDtoHPGLOption(int index) {
  return at(items_table_hpgl, 3, index);
}

TELV_EXPORT const char *IDtoDevOption(int id) {
  for (const IDKeyInfo *row = IDKeyDevOptionTbl; row->id != -1; ++row)
    if (row->id == id) return row->key;
  return nullptr;
}

// Picks the table by number range, then copies the key for the caller to free. 2302 becomes
// position 1 of the HP-GL table, "fitplot"; 0 becomes position -1 and gives null.
TELV_EXPORT char *kelpanIDtoKey(int id) {
  const char *key;
  if (id < 1000)
    key = IDtoPPDOption(id - 1);
  else if (id < 2000)
    key = IDtoDevOption(id);
  else if (id < 2100)
    key = IDtoCommonOption(id - 2001);
  else if (id < 2200)
    key = IDtoImageOption(id - 2101);
  else if (id < 2300)
    key = IDtoTextOption(id - 2201);
  else if (id >= 2500)
    key = nullptr;
  else
    key = IDtoHPGLOption(id - 2301);
  return ToChar(key);
}

// Takes over `list`, which must be null or from malloc, and returns its replacement: "5,12" with
// 2002 gives "5,12,2002". If memory runs out the old list comes back unchanged, so callers always
// assign the result.
TELV_EXPORT char *IDAddList(char *list, int id) {
  std::string s = list ? list : "";
  if (!s.empty()) s += ',';
  s += std::to_string(id);
  char *result = dup_text(s);
  if (!result) return list;
  std::free(list);
  return result;
}

// Keys without an ID are left out, and the result is null if none has one. An element over 254
// characters ends the scan, but the IDs found before it are still returned.
TELV_EXPORT char *OptionToIDList(const char *keys) {
  if (!keys) return nullptr;
  char *list = nullptr;
  std::string_view rest(keys);
  while (true) {
    std::size_t comma = rest.find(',');
    std::string element(rest.substr(0, comma));
    if (element.size() > 254) break;
    int id = ToID(element.c_str());
    if (id != -1) list = IDAddList(list, id);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return list;
}

// Opens a collection: AddUpdateOption ignores keys until this has set update, and ExitUpdateOption
// closes it. Keys left from the previous round are dropped here.
TELV_EXPORT void InitUpdateOption(KelpanData *store) {
  if (!store) return;
  store->update = 1;
  std::free(store->update_option);
  store->update_option = nullptr;
}

TELV_EXPORT void AddUpdateOption(KelpanData *store, const char *key) {
  if (!store || !key || store->update == 0) return;
  if (!store->update_option || !*store->update_option) {
    set_text(&store->update_option, key);
    return;
  }
  std::string_view list(store->update_option);
  std::string_view k(key);
  while (true) {
    std::size_t comma = list.find(',');
    std::string_view element = list.substr(0, comma);
    // Whole elements are compared, so "QXShiftRight" in the list does not hide a new "QXShift".
    if (element.size() <= 255 && element == k) return;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // The new list is complete before the old one is freed; if the copy fails, the old list stays.
  std::string joined = std::string(store->update_option) + "," + key;
  char *copy = dup_text(joined);
  if (!copy) return;
  std::free(store->update_option);
  store->update_option = copy;
}

TELV_EXPORT char *ExitUpdateOption(KelpanData *store) {
  if (!store || store->update == 0) return nullptr;
  // Collection ends here even when nothing was reported, so that later
  // changes outside a set operation are not gathered.
  store->update = 0;
  // The caller owns the returned ID list, while the key list stays in the store until the next
  // InitUpdateOption.
  if (!store->update_option || !*store->update_option) return nullptr;
  return OptionToIDList(store->update_option);
}

}  // extern "C"
