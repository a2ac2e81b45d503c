// Setting PPD options by ID. A plain choice is selected with full
// constraint handling; the composite options (duplex, booklet, binding edge,
// punching, colour mode, saddle and fold settings, print style, function
// version, paper size) drive several items at once through a table of
// setters.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/model/model-private.h"
#include "panel/model/rules-private.h"

using namespace telv::panel;

namespace {

UIItemsList *items_of(KelpanData *store) {
  return model_items(store);
}

const char *current(KelpanData *store, const char *key) {
  return FindCurrOpt(items_of(store), key);
}

bool current_is(KelpanData *store, const char *key, const char *choice) {
  return equal_ci(current(store, key), choice);
}

void select(KelpanData *store, const char *key, const char *choice) {
  UpdatePPDData(store, key, choice);
}

void report(KelpanData *store, const char *key) {
  AddUpdateOption(store, key);
}

int duplex_style(KelpanData *store) {
  return store->ppd_opt->duplex_valuetype;
}

void duplex_off(KelpanData *store) {
  select(store, "Duplex", duplex_style(store) == 2 ? "None" : "False");
}

void duplex_on(KelpanData *store) {
  if (duplex_style(store) != 2) {
    select(store, "Duplex", "True");
    return;
  }
  const char *edge = current(store, "BindEdge");
  if (!edge) return;
  bool short_edge = equal_ci(edge, "Top") || equal_ci(edge, "Bottom");
  select(store, "Duplex", short_edge ? "DuplexTumble" : "DuplexNoTumble");
}

const char *const kBookletFinishing[] = {"QXTrimming", "QXSaddleStitch", "QXCreep", "QXVfolding",
                                         "QXVfoldingTrimming"};

void booklet_off(KelpanData *store) {
  for (const char *key : kBookletFinishing) select(store, key, "False");
  select(store, "Booklet", "None");
}

void set_booklet(KelpanData *store, const char *value) {
  if (equal_ci(value, "true")) {
    // A copy: the selection may free or move the current choice.
    std::string again = current(store, "Booklet") ? current(store, "Booklet") : "";
    select(store, "Booklet", again.empty() || again == "None" ? "Left" : again.c_str());
    duplex_off(store);
  } else {
    booklet_off(store);
  }
}

const char *const kStapleCollates[] = {"Staple", "StapleCollate", "StapleGroup", "EcoStapleCollate",
                                       "EcoStapleGroup"};

void check_staple_location(KelpanData *store) {
  const char *collate = current(store, "Collate");
  if (!current(store, "StapleLocation") || !collate) return;
  bool stapled = false;
  for (const char *c : kStapleCollates) stapled = stapled || std::strcmp(collate, c) == 0;
  if (stapled)
    UpdateEnableData(store, "StapleLocation", 1);
  else
    select(store, "StapleLocation", "None");
  report(store, "StapleLocation");
}

// Sets the binding edge; with the three-choice duplex the duplex direction
// follows the edge and the staple location is chosen again.
void set_edge(KelpanData *store, const char *value) {
  if (duplex_style(store) != 2) {
    select(store, "BindEdge", value);
    return;
  }
  std::string duplex = current(store, "Duplex") ? current(store, "Duplex") : "";
  std::string staple = current(store, "StapleLocation") ? current(store, "StapleLocation") : "";
  select(store, "StapleLocation", "None");
  select(store, "BindEdge", value);
  if (!staple.empty() && staple != "None") UpdateEnableData(store, "StapleLocation", 1);
  if (!duplex.empty() && duplex != "None") {
    bool short_edge = equal_ci(value, "Top") || equal_ci(value, "Bottom");
    bool long_edge = equal_ci(value, "Left") || equal_ci(value, "Right");
    if (short_edge) select(store, "Duplex", "DuplexTumble");
    if (long_edge) select(store, "Duplex", "DuplexNoTumble");
  }
}

void set_bind_edge(KelpanData *store, const char *value) {
  PPDOptions *r = store->ppd_opt;
  if (FindItemsList(items_of(store), "QXMultiPunch") &&
      GetOptionDisableCount(r, "QXMultiPunch", "BindEdge", value) > 0) {
    if (current(store, "QXPunch")) {
      select(store, "QXPunch", "None");
      check_staple_location(store);
      UIItemsList *multi = FindItemsList(items_of(store), "QXMultiPunch");
      copy_field(r->multi_punch, MULTIPUNCH_SIZE, multi->default_option);
      select(store, "QXMultiPunch", "Off");
      report(store, "QXPunch");
    }
    set_edge(store, value);
    return;
  }
  set_edge(store, value);
  const char *p = current(store, "QXPunch");
  if (!p) return;
  bool punched = std::strcmp(p, "None") != 0;
  select(store, "QXPunch", "None");
  check_staple_location(store);
  if (punched) {
    const char *edge = current(store, "BindEdge");
    UIOptionList *o = FindOptionList(items_of(store), "QXPunch", edge);
    select(store, "QXPunch", o && o->disable == 0 ? o->key : "None");
  }
  report(store, "QXPunch");
}

void set_punch(KelpanData *store, const char *value) {
  PPDOptions *r = store->ppd_opt;
  if (!equal_ci(value, "true")) {
    select(store, "QXPunch", "None");
    if (const char *multi = current(store, "QXMultiPunch")) {
      // Kept with a bound: the keyword comes from the PPD file.
      std::memset(r->multi_punch, 0, MULTIPUNCH_SIZE);
      copy_field(r->multi_punch, MULTIPUNCH_SIZE, multi);
      select(store, "QXMultiPunch", "Off");
    }
  } else {
    std::string edge = current(store, "BindEdge") ? current(store, "BindEdge") : "";
    if (!edge.empty()) select(store, "QXPunch", edge.c_str());
    if (r->multi_punch[0]) {
      std::string multi(r->multi_punch, strnlen(r->multi_punch, MULTIPUNCH_SIZE));
      select(store, "QXMultiPunch", multi.c_str());
    }
  }
  report(store, "QXPunch");
}

void set_color_mode(KelpanData *store, const char *value) {
  select(store, "QXColorMode", value);
  report(store, "QXColorMode");
  bool mono = equal_ci(value, "mono");
  for (const char *key : {"QXMatchingMethod", "QXMonitorProfile"})
    if (FindItemsList(items_of(store), key)) select(store, key, mono ? "None" : nullptr);
  if (FindItemsList(items_of(store), "QXNumberOfColors")) report(store, "QXNumberOfColors");
}

void set_pure_black(KelpanData *store, const char *value) {
  select(store, "QXPureBlackText", value);
  report(store, "QXPureBlackText");
  if (CurrDisable(items_of(store), "QXBlackOverprint")) select(store, "QXBlackOverprint", nullptr);
}

// The function version: the choice itself, else the largest version below
// the value, else the smallest non-zero one (all read as hexadecimal).
void set_spec_id(KelpanData *store, const char *value) {
  UIItemsList *item = FindItemsList(items_of(store), "QXSpecID");
  if (!item) return;
  if (FindOptions(item->opt_lists, value)) {
    select(store, "QXSpecID", value);
    return;
  }
  auto hex = [](const char *text, unsigned long *out) {
    if (!text || !*text) return false;
    errno = 0;
    char *end = nullptr;
    *out = std::strtoul(text, &end, 16);
    return errno == 0 && end && *end == '\0';
  };
  unsigned long wanted;
  if (!hex(value, &wanted)) return;
  bool have_below = false, have_smallest = false;
  unsigned long best_below = 0, smallest = 0;
  for (UIOptionList *o = item->opt_lists; o; o = o->next) {
    unsigned long v;
    if (!hex(o->key, &v)) continue;
    if (v < wanted && (!have_below || v > best_below)) {
      best_below = v;
      have_below = true;
    }
    if (v != 0 && (!have_smallest || v < smallest)) {
      smallest = v;
      have_smallest = true;
    }
  }
  if (!have_below && !have_smallest) return;
  char text[32];
  std::snprintf(text, sizeof text, "%04lX", have_below ? best_below : smallest);
  select(store, "QXSpecID", text);
}

struct SaddleLabel {
  const char *label;
  // For QXVfolding, QXSaddleStitch, QXVfoldingTrimming, QXTrimming; nullptr
  // leaves the item as it is.
  const char *choices[4];
};
const char *const kSaddleKeys[4] = {"QXVfolding", "QXSaddleStitch", "QXVfoldingTrimming",
                                    "QXTrimming"};
const SaddleLabel kSaddleLabels[] = {
    {"Fold Only", {"True", "False", "False", "False"}},
    {"Fold + Saddle Stitch", {"True", "True", "False", "False"}},
    {"Fold + Trim", {"True", "False", "True", "True"}},
    {"Fold + Saddle Stitch + Trim", {"True", "True", "False", "True"}},
    {"Saddle Stitch", {nullptr, "True", nullptr, "False"}},
    {"Saddle Stitch + Trim", {nullptr, "True", nullptr, "True"}},
};

void set_saddle(KelpanData *store, const char *value) {
  static const SaddleLabel kNone = {nullptr, {"False", "False", "False", "False"}};
  const SaddleLabel *chosen = &kNone;
  for (const SaddleLabel &l : kSaddleLabels)
    if (equal_ci(value, l.label)) chosen = &l;
  for (int i = 0; i < 4; ++i)
    if (chosen->choices[i]) select(store, kSaddleKeys[i], chosen->choices[i]);
}

struct Fold {
  const char *label;
  const char *key;
  const char *setting;  // the item of the fold's details, or nullptr
};
const Fold kFolds[] = {
    {"Z-fold", "QXZfolding", nullptr},
    {"C-fold", "QXCfolding", "QXCfoldSetting"},
    {"Half Fold", "QXHalfFolding", "QXHalfFoldSetting"},
    {"Accordion Z-fold", "QXAccordionZfolding", "QXAccordionZfoldSetting"},
    {"Double Parallel Fold", "QXDoubleParallelFolding", "QXDoubleParallelFoldSetting"},
    {"Saddle Fold", "QXSaddleFolding", "QXSaddleFoldSetting"},
    {"Saddle C-fold", "QXSaddleCfolding", "QXSaddleCfoldSetting"},
};

void set_fold(KelpanData *store, const char *value) {
  for (const Fold &f : kFolds) select(store, f.key, equal_ci(value, f.label) ? "True" : "None");
  report(store, "QXFoldDetail");
}

void set_fold_detail(KelpanData *store, const char *value) {
  for (const Fold &f : kFolds)
    if (f.setting && current_is(store, f.key, "True")) select(store, f.setting, value);
}

void set_print_style(KelpanData *store, const char *value) {
  if (equal_ci(value, "2-sided Printing")) {
    duplex_on(store);
    select(store, "Booklet", "None");
  } else if (equal_ci(value, "Booklet Printing") || equal_ci(value, "Booklet Printing + Offset")) {
    set_booklet(store, "true");
  } else {
    for (const char *key : kBookletFinishing) select(store, key, "False");
    duplex_off(store);
    select(store, "Booklet", "None");
  }
}

void set_duplex(KelpanData *store, const char *value) {
  if (equal_ci(value, "true")) {
    duplex_on(store);
    select(store, "Booklet", "None");
  } else {
    duplex_off(store);
  }
}

void set_page_size(KelpanData *store, const char *value) {
  if (UpdatePageSize(store, value) != 1) report(store, "PageSize");
}

void set_media_type(KelpanData *store, const char *value) {
  select(store, "MediaType", value);
  report(store, "QXOHPPrintMode");
  // The current main brand follows the media type.
  UpdateMediaBrandWithCurrMediaType(store, 0);
}

// The perfect-binding papers: a custom size within the paper's limits, or a
// named size.
void set_bind_paper(KelpanData *store, int id, const char *value) {
  UpdateBindCover(store, IDtoPPDOption(id - 1), value);
}
void set_bind_cover(KelpanData *store, const char *value) {
  set_bind_paper(store, 137, value);
}
void set_bind_finishing(KelpanData *store, const char *value) {
  set_bind_paper(store, 138, value);
}
void set_bind_main(KelpanData *store, const char *value) {
  set_bind_paper(store, 139, value);
}

void set_output_bin(KelpanData *store, const char *value) {
  select(store, "OutputBin", value);
  report(store, "OutputBin");
}

void set_collate(KelpanData *store, const char *value) {
  select(store, "Collate", value);
  check_staple_location(store);
}

// A setter of one PPD ID; `key` is the ID's keyword.
struct Setter {
  int id;
  void (*set)(KelpanData *store, const char *value);
};
const Setter kSetters[] = {
    {1, set_page_size},     {2, set_media_type},       {4, set_output_bin},  {5, set_duplex},
    {6, set_booklet},       {7, set_bind_edge},        {9, set_collate},     {14, set_punch},
    {17, set_color_mode},   {49, set_pure_black},      {161, set_spec_id},   {207, set_saddle},
    {137, set_bind_cover},  {138, set_bind_finishing}, {139, set_bind_main}, {251, set_fold},
    {252, set_print_style}, {253, set_fold_detail},
};

bool in_list(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

// IDs whose key is reported before it is selected.
const std::initializer_list<int> kReportFirst = {36, 38, 91, 94, 330};
// IDs whose value "false" stands for the choice "None".
const std::initializer_list<int> kFalseIsNone = {13, 136, 201, 202, 203, 310, 331};
// IDs whose key is reported whether it changed or not.
const std::initializer_list<int> kAlwaysReport = {8,   12,  28,  101, 106, 120, 136, 140,
                                                  143, 144, 201, 202, 203, 219, 232, 240,
                                                  241, 246, 298, 310, 313, 331};

// The device values that a change of paper size keeps: the installed
// equipment, the device type and the security and colour-management
// switches, selected again in this order.
const char *const kKeptOnPageSize[] = {
    "QXDeviceType",        "QXFinisher",       "QXPuncher",          "QXFolder",
    "QXInsertUnit",        "QXTrimmer",        "QXTopBottomTrimmer", "QXDuplexUnit",
    "QXSrcOption",         "QXTrayCSetting",   "QXSidePaperDeck",    "QXHardDisk",
    "QXEnableTrustPrint",  "QXInnerTrimmer",   "QXProPuncher",       "QXUseSecuredPrint",
    "QXEnableCMSSettings", "QXEnvelopeFeeder",
};

// An item's current choice and counts, to tell what a rebuild changed.
struct ItemState {
  const char *name;
  const UIOptionList *current;
  std::vector<int32_t> counts;
  bool operator==(const ItemState &o) const { return current == o.current && counts == o.counts; }
};

std::vector<ItemState> item_states(KelpanData *store) {
  std::vector<ItemState> states;
  for (UIItemsList *i = items_of(store); i; i = i->next) {
    ItemState s{i->name, i->current_option, {}};
    for (UIOptionList *o = i->opt_lists; o; o = o->next) s.counts.push_back(o->disable);
    states.push_back(std::move(s));
  }
  return states;
}

// The change of paper size: every option except the installed equipment,
// the device type and the security and colour-management switches returns
// to its default.
void change_page_size(KelpanData *store, const char *value) {
  struct Kept {
    const char *key;
    std::string choice;
  };
  std::vector<Kept> kept;
  for (const char *key : kKeptOnPageSize)
    if (const char *c = current(store, key)) kept.push_back({key, c});
  ResetUIDisable(store);
  InitUIDisable(store);
  select(store, "PageSize", value);
  for (const Kept &k : kept) select_if_exists(store, k.key, k.choice.c_str());
  ResetCupsOptions(store);
  PPDOptions *r = store->ppd_opt;
  reset_job_values(r);
  if (r->selectby != 0) r->selectby = 1;
  // The CUPS options went back to their defaults without passing the rules.
  refresh_device_rules(store);
  RemarkOptValue(store, "PageSize");
}

}  // namespace

extern "C" {

TELV_EXPORT int ChkChgOpt(UIItemsList *items, const char *key, const char *value) {
  return equal_ci(FindCurrOpt(items, key), value) ? 1 : 0;
}

TELV_EXPORT void ChkStapleLocation(KelpanData *store, UIItemsList *) {
  if (store && store->ppd_opt) check_staple_location(store);
}

TELV_EXPORT int UpdatePageSize(KelpanData *store, const char *value) {
  if (!store || !store->ppd_opt) return 0;
  // A custom size ("Custom.<width>x<height>") selects the choice "Custom".
  std::string choice = value ? value : "";
  bool custom = value && std::strstr(value, "Custom");
  if (custom && choice.find('.') != std::string::npos) choice.erase(choice.find('.'));
  // The rebuild touches every count; the change list names only the items
  // whose current choice or counts differ afterwards, so the dialog
  // refreshes just those.
  std::vector<ItemState> before = item_states(store);
  int collecting = store->update;
  store->update = 0;
  // The same custom size again changes nothing. "Custom" without a size
  // (or with one that does not read) selects the custom size stored.
  if (SetCustomSize(store, value) == 1) {
    store->update = collecting;
    return 1;
  }
  change_page_size(store, value ? choice.c_str() : nullptr);
  store->update = collecting;
  std::vector<ItemState> after = item_states(store);
  // PageSize itself is reported by the caller, after the items it moved.
  for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
    if (!(after[i] == before[i]) && std::strcmp(after[i].name, "PageSize") != 0)
      report(store, after[i].name);
  return 0;
}

TELV_EXPORT void SetDataPPD(KelpanData *store, int id, const char *value) {
  if (!store || !store->ppd_opt) return;
  if (id == 1001) {
    if (equal_ci(value, "true")) {
      duplex_off(store);
      select(store, "Booklet", "None");
    }
    return;
  }
  if (id == 1003) {
    if (value) select(store, "Booklet", value);
    return;
  }
  if (id > ID_DEVICE_INFO) {
    set_device_value(store, id, value);
    return;
  }
  const char *key = id >= 1 && id < ID_PPD_OPTION_BOTTOM ? IDtoPPDOption(id - 1) : nullptr;
  if (!key || !value) return;
  // The choice that is already current changes nothing.
  if (equal_ci(current(store, key), value)) return;
  for (const Setter &s : kSetters) {
    if (s.id == id) {
      s.set(store, value);
      return;
    }
  }
  if (in_list(id, kReportFirst)) report(store, key);
  const char *choice = in_list(id, kFalseIsNone) && equal_ci(value, "false") ? "None" : value;
  select(store, key, choice);
  if (in_list(id, kAlwaysReport)) report(store, key);
}

}  // extern "C"
