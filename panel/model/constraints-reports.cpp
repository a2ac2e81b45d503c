// Why a choice is unavailable: the device-option and function-version
// conflict lists the dialog shows beside disabled choices, and the small
// conflict predicates of the print command.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "panel/model/model-private.h"
#include "panel/model/rules-private.h"

using namespace telv::panel;

namespace {

// The installable equipment and device capabilities.
const char *const kDevOptionKeys[] = {
    "QXSrcOption",
    "QXFinisher",
    "QXPuncher",
    "QXFolder",
    "QXTrimmer",
    "QXInsertUnit",
    "QXTrayCSetting",
    "QXSidePaperDeck",
    "QXHardDisk",
    "QXSpecID",
    "QXTotalMemSize",
    "QXDupUnit",
    "QXEnableMultiInserter",
    "QXCopyTray",
    "QXFinTray",
    "QXStacker",
    "QXBinderOption",
    "QXOptionStaple",
    "QXOptionEcoStaple",
    "QXOptionStore",
    "QXFAXNumOfLine",
    "QXFAXDialLineA",
    "QXFAXDialLineB",
    "QXFAXDialLineC",
    "QXFAXDialLineD",
    "QXProPuncher",
    "QXTopBottomTrimmer",
    "QXSaddleUnit",
    "QXInnerTrimmer",
    "QXUserSeparateMode",
    "QXUseSecuredPrint",
    "QXEnableCMSSettings",
    "QXUseJobAccount",
    "QXUseUsrManagement",
    "QXEnvelopeFeeder",
    "QXPlatformVersion",
    "QXUseJobResultNotice",
    "QXUseJRNModeEmail",
    "QXUseJRNModeErrorOnly",
    "QXSrcEnvelopeOption",
    "QXDuplexOption",
};

// The match is exact and case-sensitive. A null key matches nothing, so a condition without a key
// never counts as a device condition.
bool is_dev_option(const char *key) {
  for (const char *k : kDevOptionKeys)
    if (key && std::strcmp(k, key) == 0) return true;
  return false;
}

// False when the item has no current choice or the condition names none, so an incomplete
// condition fails instead of matching by accident.
bool current_is(UIItemsList *items, const char *key, const char *choice) {
  const char *c = FindCurrOpt(items, key);
  return c && choice && std::strcmp(c, choice) == 0;
}

// An empty condition list holds, so a rule without conditions applies whenever its target matches.
// With device_keys_only, one condition on a key outside kDevOptionKeys rejects the whole rule,
// even if that condition is currently met: the conflict then does not come from the equipment
// alone.
bool all_hold(UIItemsList *items, UIConstList *conditions, bool device_keys_only) {
  for (UIConstList *c = conditions; c; c = c->next) {
    if (device_keys_only && !is_dev_option(c->key)) return false;
    if (!current_is(items, c->key, c->option)) return false;
  }
  return true;
}

// True when a rule names (key, choice) among its targets, or names a
// "###" choice of the key.
bool targets(UIExtRule *rule, const char *key, const char *choice) {
  for (UIConstList *t = rule->targets; t; t = t->next) {
    if (!equal_ci(t->key, key) || !t->option) continue;
    // Only the first three characters are compared, so any option starting with "###" covers every
    // choice of the key. A target without an option was skipped above and covers none.
    if (std::strncmp(t->option, "###", 3) == 0 || equal_ci(t->option, choice)) return true;
  }
  return false;
}

// How much of a choice's count comes from the current choice d of
// another item: its constraint entries and satisfied conflict rules.
int count_from(UIItemsList *items, UIOptionList *d, const char *key, const char *choice,
               bool device_keys_only) {
  // Null when the other item has no current choice to blame; it then contributes nothing.
  if (!d) return 0;
  // Each matching constraint entry adds one, duplicates included, while a rule adds at most one
  // however many of its targets match. Two matching entries and one satisfied rule give 3.
  int n = 0;
  for (UIConstList *c = d->uiconst; c; c = c->next)
    if (c->key && c->option && std::strcmp(c->key, key) == 0 && std::strcmp(c->option, choice) == 0)
      ++n;
  for (UIExtRule *rule = d->uiconflict; rule; rule = rule->next)
    if (targets(rule, key, choice) && all_hold(items, rule->conditions, device_keys_only)) ++n;
  return n;
}

// The part of a choice's count that the installed equipment causes.
int device_count(UIItemsList *items, const char *key, const char *choice) {
  // Sums over the current choice of every listed device key. Passing true keeps out rules that
  // also depend on ordinary print settings.
  int n = 0;
  for (const char *dev : kDevOptionKeys)
    n += count_from(items, FindCurrOption(items, dev), key, choice, true);
  return n;
}

// Builds the "name<n>" token that GetValue splits again, for example "Off<2>". Sixteen bytes hold
// any 32-bit int with its sign, both brackets and the terminator.
std::string entry(const char *text, int n) {
  char number[16];
  std::snprintf(number, sizeof number, "<%d>", n);
  return std::string(text) + number;
}

// No entries give null, not an empty string, so callers can tell "no list" from a list whose
// counts are all 0.
char *joined(const std::vector<std::string> &entries) {
  if (entries.empty()) return nullptr;
  std::string out;
  for (const std::string &e : entries) out += (out.empty() ? "" : ",") + e;
  return dup_text(out);
}

// Option IDs start at 1 but the lookup is zero-based, so ID 1 asks for index 0. IDs outside the
// PPD range give null.
const char *key_of_id(int id) {
  return id >= 1 && id < ID_PPD_OPTION_BOTTOM ? IDtoPPDOption(id - 1) : nullptr;
}

}  // namespace

namespace telv::panel {

// Makes device_count available outside this file. The null check has to come first, because
// count_from passes key and choice to strcmp.
int device_option_count(UIItemsList *items, const char *key, const char *choice) {
  return key && choice ? device_count(items, key, choice) : 0;
}

}  // namespace telv::panel

extern "C" {

TELV_EXPORT int GetOptionDisableCount(PPDOptions *record, const char *key0, const char *key,
                                      const char *choice) {
  if (!record || !key || !choice) return 0;
  UIItemsList *items = record->items_list;
  // Looks only at the current choice of key0. Passing false lets rule conditions on any key count,
  // not just those on device keys.
  return count_from(items, FindCurrOption(items, key0), key, choice, false);
}

TELV_EXPORT char *MakeQXSaddleSettingDevOptConfList(KelpanData *store) {
  UIItemsList *items = model_items(store);
  struct Saddle {
    const char *key;
    const char *label;
  };
  const Saddle kSaddle[] = {{"QXVfolding", "VFolding"},
                            {"QXSaddleStitch", "SaddleStitch"},
                            {"QXVfoldingTrimming", "VFoldingTrimming"},
                            {"QXTrimming", "Trimming"}};
  std::vector<std::string> entries;
  // Four separate on/off items are presented as choices of one setting. An item the model lacks
  // leaves no entry; the others report the count of their "True" choice under the label.
  for (const Saddle &s : kSaddle)
    if (FindItemsList(items, s.key))
      entries.push_back(entry(s.label, device_count(items, s.key, "True")));
  // Must precede the insertion below, which would otherwise make the list non-empty even when none
  // of the four items exists.
  if (entries.empty()) return nullptr;
  entries.insert(entries.begin(), entry("Off", device_count(items, "QXSaddleStitch", "True")));
  return joined(entries);
}

TELV_EXPORT char *GetPPDDevOptionConflict(KelpanData *store, int id) {
  if (id == 207) return MakeQXSaddleSettingDevOptConfList(store);
  UIItemsList *items = model_items(store);
  const char *key = key_of_id(id);
  UIItemsList *item = FindItemsList(items, key);
  if (!item) return nullptr;
  // A choice whose disable total is 0 is reported as 0 without scanning the device keys.
  auto count = [items, item](UIOptionList *o) {
    return o && o->disable != 0 ? device_count(items, item->name, o->key) : 0;
  };
  std::vector<std::string> entries;
  // This item is shown as an on/off setting: "Left" becomes "True" with its device count, "None"
  // becomes "False" with a fixed 0, and other choices are dropped. If "Left" counts 2 and comes
  // first, the result is "True<2>,False<0>".
  if (id == 14) {
    for (UIOptionList *o = item->opt_lists; o; o = o->next) {
      if (std::strcmp(o->key, "Left") == 0) entries.push_back(entry("True", count(o)));
      if (std::strcmp(o->key, "None") == 0) entries.push_back(entry("False", 0));
    }
    return joined(entries);
  }
  for (UIOptionList *o = item->opt_lists; o; o = o->next)
    entries.push_back(entry(o->key, count(o)));
  return joined(entries);
}

TELV_EXPORT char *GetPPDDevOptionConflict_DeviceInfo(KelpanData *store, int id) {
  if (!store || !store->ppd_opt) return nullptr;
  JobAccount *a = store->ppd_opt->job_account;
  // Both values get the same count, so they are blocked or free together: "True<1>,False<1>" when
  // show_account is 0, otherwise "True<0>,False<0>". If this test fails, ID 1025 reaches the
  // default case and gives null.
  if (id == 1025 && a && a->show_disable_bw == 1) {
    int n = a->show_account ? 0 : 1;
    return joined({entry("True", n), entry("False", n)});
  }
  switch (id) {
    case 1049:
    case 1053:
      return media_brand_conflict_list(store, "MediaType");
    case 1056:
      return media_brand_conflict_list(store, "QXInterleafMediaType");
    case 1091:
      return media_brand_conflict_list(store, "QXPBindCoverMediaType");
    default:
      return nullptr;
  }
}

TELV_EXPORT char *GetPPDFuncVerConflict(KelpanData *store, int id) {
  if (!store || !store->ppd_opt) return nullptr;
  UIItemsList *item = FindItemsList(model_items(store), key_of_id(id));
  if (!item) return nullptr;
  std::vector<std::string> entries;
  for (UIOptionList *o = item->opt_lists; o; o = o->next) {
    // Only the current QXSpecID choice is charged here; counts caused by other equipment do not
    // appear in this list.
    int n =
        o->disable > 0 ? GetOptionDisableCount(store->ppd_opt, "QXSpecID", item->name, o->key) : 0;
    entries.push_back(entry(o->key, n));
  }
  return joined(entries);
}

// Tests one direction only: the entries and rules stored with choice1 that name choice2. choice1
// need not be the current choice, but rule conditions are checked against current values and must
// all be on device keys.
TELV_EXPORT int IsConflictBetweenFunctions(KelpanData *store, const char *key1, const char *choice1,
                                           const char *key2, const char *choice2) {
  if (!key1 || !choice1 || !key2 || !choice2) return 0;
  UIItemsList *items = model_items(store);
  UIOptionList *o = FindOptionList(items, key1, choice1);
  if (!o) return 0;
  for (UIConstList *c = o->uiconst; c; c = c->next)
    if (equal_ci(c->key, key2) && equal_ci(c->option, choice2)) return 1;
  for (UIExtRule *rule = o->uiconflict; rule; rule = rule->next)
    if (targets(rule, key2, choice2) && all_hold(items, rule->conditions, true)) return 1;
  return 0;
}

TELV_EXPORT int GetOffsetNumConflict(KelpanData *store) {
  UIItemsList *items = model_items(store);
  // Unless offset output and collation are both on, the answer is 1 and stapling is not looked at.
  if (!equal_ci(FindCurrOpt(items, "QXOutputPartition"), "offset") ||
      !equal_ci(FindCurrOpt(items, "Collate"), "True"))
    return 1;
  if (IsConflictBetweenFunctions(store, "QXStaple", "True", "QXOutputPartition", "offset"))
    return 0;
  return equal_ci(FindCurrOpt(items, "QXStaple"), "True") ? 1 : 0;
}

// The sources of QXInsertInputSlot that no installed equipment rules out
// (for tab sheets also those that tab sheets may come from), in file order.
TELV_EXPORT char *MakeEnableInsertPosPaperSource(KelpanData *store, int tab) {
  UIItemsList *items = model_items(store);
  UIItemsList *item = FindItemsList(items, "QXInsertInputSlot");
  if (!item) return nullptr;
  std::vector<std::string> sources;
  for (UIOptionList *o = item->opt_lists; o; o = o->next) {
    // A source disabled only by other print settings stays in the list; it is dropped only when
    // equipment contributes to its count.
    if (o->disable != 0 && device_count(items, item->name, o->key) != 0) continue;
    if (tab && IsConflictBetweenFunctions(store, "QXSheetForInsertion", "TAB1", item->name, o->key))
      continue;
    sources.push_back(o->key);
  }
  // Also protects the front() call below, which needs at least one source.
  if (sources.empty()) return nullptr;
  // The default source leads if it survived the filter, otherwise the first survivor does. The
  // leader also stays in the list: survivors A, B, C with default B give "B:A,B,C", where
  // CurrentPart reads "B" as the current value.
  std::string first = sources.front();
  for (const std::string &s : sources)
    if (item->default_option && s == item->default_option) first = s;
  std::string list;
  for (const std::string &s : sources) list += (list.empty() ? "" : ",") + s;
  return dup_text(first + ":" + list);
}

// Passes show_account through unchanged, so callers should test for non-zero rather than for 1.
TELV_EXPORT int isUseJobAccount(PPDOptions *record) {
  return record && record->job_account ? record->job_account->show_account : 0;
}

TELV_EXPORT int isUseUserManagement(PPDOptions *record) {
  return record && equal_ci(FindCurrOpt(record->items_list, "QXUsrManagement"), "User") ? 1 : 0;
}

TELV_EXPORT int isSupportDuplex(UIItemsList *items) {
  // QXDuplex must offer the DuplexFront choice, whereas for Duplex the item's mere presence is
  // enough.
  return FindOptionList(items, "QXDuplex", "DuplexFront") || FindItemsList(items, "Duplex") ? 1 : 0;
}

TELV_EXPORT char *kelpanGetDevOptionConflict(KelpanData *store, int id) {
  if (!store) return nullptr;
  // IDs below 1000 are looked up as PPD options, those from 1000 to 1999 as device information. ID
  // 0 passes this test but has no key in key_of_id.
  if (id >= 0 && id < 1000) return GetPPDDevOptionConflict(store, id);
  if (id >= 1000 && id < 2000) return GetPPDDevOptionConflict_DeviceInfo(store, id);
  return nullptr;
}

TELV_EXPORT char *kelpanGetFuncVerConflict(KelpanData *store, int id) {
  return store && id >= 0 && id < 1000 ? GetPPDFuncVerConflict(store, id) : nullptr;
}

}  // extern "C"
