// Reading PPD and device-information options by ID: the IDs a printer
// offers and the value strings of each ID.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// Maps a null record to a null list, so the lookups below can pass a record on without testing it
// first.
UIItemsList *items_of(PPDOptions *r) {
  return r ? r->items_list : nullptr;
}

bool exists(PPDOptions *r, const char *key) {
  return FindItemsList(items_of(r), key) != nullptr;
}

// A value that is not defined counts as false, the same as one defined with other text.
bool ui_true(PPDOptions *r, const char *name) {
  UIValueList *v = r ? FindUIValueList(r->uivalue, name) : nullptr;
  return v && equal_ci(v->value, "True");
}

std::string entry(const char *key, int n) {
  return std::string(key ? key : "") + "<" + std::to_string(n) + ">";
}

// "label:None<0>,label1<n1>,..." of the saddle and fold settings.
struct LabelEntry {
  // The item whose "True" choice makes this entry the selected one.
  const char *item;
  std::string label;
  // The number printed in angle brackets after the label.
  int count;
};

// Entry order matters: each item that is "True" replaces the selection made before it, so the last
// one wins. The exception is keep_selected: once that label is selected, later entries are still
// listed but no longer take over. With only Saddle Stitch on and free, the result is "Saddle
// Stitch:None<0>,Saddle Stitch<0>".
char *label_list(PPDOptions *r, const std::vector<LabelEntry> &entries, const char *keep_selected) {
  std::string selected = "None";
  std::string list;
  for (const LabelEntry &e : entries) {
    list += "," + entry(e.label.c_str(), e.count);
    if (equal_ci(FindCurrOpt(items_of(r), e.item), "True")) {
      if (keep_selected && selected == keep_selected) continue;
      selected = e.label;
    }
  }
  if (entries.empty()) return nullptr;
  return dup_text(selected + ":None<0>" + list);
}

// A negative result from GetDisableOpt is turned into 0, so it neither appears in a list nor
// lowers the sum built for trimming.
int true_count(PPDOptions *r, const char *item) {
  int n = GetDisableOpt(items_of(r), item, "True");
  return n < 0 ? 0 : n;
}

// Over the current choice of key0: how many of its constraints and holding
// conflict rules name (key, choice).
int option_disable_count(PPDOptions *r, const char *key0, const char *key, const char *choice) {
  UIItemsList *items = items_of(r);
  UIOptionList *d = FindCurrOption(items, key0);
  if (!d) return 0;
  int n = 0;
  // Every matching constraint adds one, and only an exact choice matches here; the "###" form is
  // accepted for rule targets alone.
  for (UIConstList *c = d->uiconst; c; c = c->next)
    if (equal_ci(c->key, key) && equal_ci(c->option, choice)) ++n;
  for (UIExtRule *rule = d->uiconflict; rule; rule = rule->next) {
    // A rule adds at most one, however many of its targets match. A target option starting with
    // "###" stands for whichever choice is asked about, provided the key matches.
    bool target = false;
    for (UIConstList *t = rule->targets; t; t = t->next)
      if (equal_ci(t->key, key) &&
          (equal_ci(t->option, choice) || (t->option && std::strncmp(t->option, "###", 3) == 0)))
        target = true;
    if (!target) continue;
    // All conditions must match the current choices. A rule without conditions therefore holds at
    // once.
    bool hold = true;
    for (UIConstList *c = rule->conditions; c && hold; c = c->next)
      hold = equal_ci(FindCurrOpt(items, c->key), c->option);
    if (hold) ++n;
  }
  return n;
}

// Folds four separate items into one list. The push order is also the priority order used by
// label_list, and "Fold + Trim" is passed as the label that a later "True" item must not replace.
char *saddle_setting_list(PPDOptions *r) {
  bool vfold = exists(r, "QXVfolding");
  std::vector<LabelEntry> e;
  if (vfold) e.push_back({"QXVfolding", "Fold Only", true_count(r, "QXVfolding")});
  if (exists(r, "QXSaddleStitch"))
    e.push_back({"QXSaddleStitch", vfold ? "Fold + Saddle Stitch" : "Saddle Stitch",
                 true_count(r, "QXSaddleStitch")});
  if (exists(r, "QXVfoldingTrimming"))
    e.push_back({"QXVfoldingTrimming", "Fold + Trim", true_count(r, "QXVfoldingTrimming")});
  // This entry stands for stitching and trimming together, so both counts are added. What the
  // current stitch choice itself holds against trimming is taken off again, because picking the
  // entry would change that choice. With trimming at 1, stitching at 0 and that 1 caused by the
  // current stitch choice, the count is 1 + 0 - 1 = 0.
  if (exists(r, "QXTrimming"))
    e.push_back({"QXTrimming", vfold ? "Fold + Saddle Stitch + Trim" : "Saddle Stitch + Trim",
                 true_count(r, "QXTrimming") + true_count(r, "QXSaddleStitch") -
                     option_disable_count(r, "QXSaddleStitch", "QXTrimming", "True")});
  return label_list(r, e, "Fold + Trim");
}

char *fold_setting_list(PPDOptions *r) {
  // Table order is the display order and also the priority: no label is protected here, so the
  // last fold that is "True" becomes the selected one. GetAllOptionID tests the same seven items
  // before offering ID 251, so the two lists must change together.
  static const std::pair<const char *, const char *> kFolds[] = {
      {"QXZfolding", "Z-fold"},
      {"QXCfolding", "C-fold"},
      {"QXSaddleFolding", "Saddle Fold"},
      {"QXSaddleCfolding", "Saddle C-fold"},
      {"QXHalfFolding", "Half Fold"},
      {"QXAccordionZfolding", "Accordion Z-fold"},
      {"QXDoubleParallelFolding", "Double Parallel Fold"}};
  std::vector<LabelEntry> e;
  for (const auto &[item, label] : kFolds)
    if (exists(r, item)) e.push_back({item, label, true_count(r, item)});
  return label_list(r, e, nullptr);
}

// Sum of all numbers between "<" and ">" of a value string.
int sum_counts(const char *list) {
  int sum = 0;
  // atoi stops at the ">", so "False:True<1>,False<0>" gives 1 + 0 = 1. A null list or one without
  // "<" gives 0.
  for (const char *p = list ? std::strchr(list, '<') : nullptr; p; p = std::strchr(p + 1, '<'))
    sum += std::atoi(p + 1);
  return sum;
}

// Merges Duplex and Booklet into one choice. Booklet is examined last, so an active booklet
// overrides a two-sided selection. One-sided printing is both the starting selection and a fixed
// entry with count 0, which means the result has content even when neither item exists.
char *print_style_list(PPDOptions *r) {
  UIItemsList *items = items_of(r);
  std::string selected = "1-sided Printing";
  std::string list;
  // With value type 1 Duplex is a plain True/False item. With type 2 its choices are the tumble
  // names, so the count comes from the summary text of MakeDuplexBoolList and the selection from
  // the two names.
  if (exists(r, "Duplex") && r->duplex_valuetype == 1) {
    list += "," + entry("2-sided Printing", true_count(r, "Duplex"));
    if (equal_ci(FindCurrOpt(items, "Duplex"), "True")) selected = "2-sided Printing";
  } else if (exists(r, "Duplex") && r->duplex_valuetype == 2) {
    char *duplex = MakeDuplexBoolList(r);
    list += "," + entry("2-sided Printing", sum_counts(duplex));
    // The summary is a heap copy owned by this function and is needed only for the sum.
    std::free(duplex);
    const char *c = FindCurrOpt(items, "Duplex");
    if (equal_ci(c, "DuplexNoTumble") || equal_ci(c, "DuplexTumble")) selected = "2-sided Printing";
  }
  if (exists(r, "Booklet")) {
    // Only the count of "Left" is used for the entry, although "Left" and "Right" both select it.
    int n = GetDisableOpt(items, "Booklet", "Left");
    list += "," + entry("Booklet Printing", n < 0 ? 0 : n);
    const char *c = FindCurrOpt(items, "Booklet");
    if (equal_ci(c, "Left") || equal_ci(c, "Right"))
      selected = r->booklet_offset ? "Booklet Printing + Offset" : "Booklet Printing";
  }
  return dup_text(selected + ":1-sided Printing<0>" + list);
}

// Reduces the punch edges to a True/False list. Any edge already chosen reads as True. Otherwise
// punching is offered only if the choice matching the current BindEdge has a count of exactly 0;
// with no BindEdge, n is set to 1 so that True comes out disabled.
char *punch_list(PPDOptions *r, const char *key) {
  UIItemsList *items = items_of(r);
  const char *current = FindCurrOpt(items, key);
  if (!current) return nullptr;
  for (const char *edge : {"Left", "Right", "Top", "Bottom"})
    if (equal_ci(current, edge)) return dup_text("True:True<0>,False<0>");
  const char *edge = FindCurrOpt(items, "BindEdge");
  int n = edge ? GetDisableOpt(items, key, edge) : 1;
  return dup_text(!edge || n != 0 ? "False:True<4>,False<0>" : "False:True<0>,False<0>");
}

// A double shown as decimal while lengths are decimal (US type 1), else
// as the integer.
char *length_text(PPDOptions *r, int i, double d) {
  return r->us_type == 1 ? DoubleToChar(d) : int_text(i);
}

// Serves the IDs accepted by is_account_id, and the two must list the same numbers. Without an
// account record the answer is nullptr, and GetDataPPDOption returns that directly without trying
// other sources.
char *account_field(PPDOptions *r, int id) {
  JobAccount *a = r->job_account;
  if (!a) return nullptr;
  switch (id) {
    case 1004:
      return int_text(a->docname_kind);
    case 1005:
      return dup_text(a->box_docname);
    case 1006:
      return int_text(a->box_num);
    case 1008:
      return dup_text(a->secured_docname);
    case 1009:
      return dup_text(a->usr_name);
    case 1010:
      return dup_text(a->secured_passwd);
    case 1011:
      return int_text(a->show_account);
    case 1012:
      return dup_text(a->id);
    case 1013:
      return dup_text(a->passwd);
    case 1025:
      return int_text(a->disable_bw);
    case 1026:
      return int_text(a->show_disable_bw);
    case 1066:
      return dup_text(a->overlay_filename);
    case 1067:
      return dup_text(a->form_handle);
    case 1075:
      return dup_text(a->hold_docname);
    case 1076:
      return int_text(a->hold_docname_kind);
    case 1124:
      return int_text(a->support_jobaccount);
    case 1125:
      return int_text(a->support_userauth);
    case 1126:
      return int_text(a->use_userauth);
    case 1127:
      return dup_text(a->usr_name);
    case 1128:
      return dup_text(a->usr_password);
    default:
      return nullptr;
  }
}

// 1007 is cut out of the range because GetDataPPDOption answers it with the gutter length. An
// account ID added to account_field but not here would never reach it.
bool is_account_id(int id) {
  return (id >= 1004 && id <= 1013 && id != 1007) || id == 1025 || id == 1026 || id == 1066 ||
         id == 1067 || id == 1075 || id == 1076 || (id >= 1124 && id <= 1128);
}

// Returns a pointer into the record, which the caller copies before handing it out. An unset field
// looks the same as an unknown ID, so in both cases GetDataPPDOption goes on to choice_list_of_id.
const char *text_field(PPDOptions *r, int id) {
  switch (id) {
    case 1048:
      return r->drv_root_path;
    case 1064:
      return r->insert_pos;
    case 1065:
      return r->tab_insert_pos;
    case 1090:
      return r->feed_paper_name;
    case 1099:
      return r->insert_pos_paper_source;
    case 1100:
      return r->insert_pos_printon;
    case 1101:
      return r->tab_insert_pos_paper_source;
    case 1102:
      return r->tab_insert_pos_printon;
    case 1103:
      return r->bin_name;
    case 1104:
      return r->bin_name_array;
    case 1108:
      return r->pcfilename;
    case 1109:
      return r->manufacturer;
    case 1110:
      return r->nickname;
    case 1111:
      return r->pdl_type;
    case 1112:
      return r->printer_icon_path;
    case 1114:
      return r->tab_insert_multi_paper_source;
    case 1115:
      return r->tab_insert_multi_paper_type;
    case 1131:
      return r->account_name;
    case 1133:
      return r->carbon_copy_input_slot;
    case 1134:
      return r->job_result_notice_address;
    default:
      return nullptr;
  }
}

// Success is reported apart from the number because 0 and negative numbers are valid field
// contents. For an unknown ID out is left unwritten, so it may be read only after a true result.
bool int_field(PPDOptions *r, int id, int *out) {
  switch (id) {
    case 1002:
      *out = r->selectby;
      return true;
    case 1014:
      *out = r->printer_type;
      return true;
    case 1015:
      *out = r->color_mode;
      return true;
    case 1017:
      *out = r->max_copies;
      return true;
    case 1018:
      *out = r->max_boxid;
      return true;
    case 1020:
      *out = r->max_docname;
      return true;
    case 1021:
      *out = r->startnum_value;
      return true;
    case 1022:
      *out = r->list_mediatype;
      return true;
    case 1033:
      *out = r->inputslot_tbl;
      return true;
    case 1034:
      *out = r->shift_start_type;
      return true;
    case 1043:
      *out = r->offset_num;
      return true;
    case 1079:
      *out = r->list_pagesize;
      return true;
    case 1096:
      *out = r->stack_copies_num;
      return true;
    case 1105:
      *out = r->saddle_press_adjust;
      return true;
    case 1106:
      *out = r->list_special_print_mode;
      return true;
    case 1113:
      *out = r->tab_insert_multi_paper_number;
      return true;
    case 1130:
      *out = r->saddle_fold_sheets_num;
      return true;
    case 1132:
      *out = r->value_1132;
      return true;
    default:
      return false;
  }
}

// Hands back an address rather than the number, so a stored 0.0 can be told from an ID that has no
// such field.
const double *double_field(PPDOptions *r, int id) {
  switch (id) {
    case 1045:
      return &r->gutter_shift_num_d;
    case 1047:
      return &r->tab_shift_d;
    case 1063:
      return &r->insert_tab_shift_d;
    case 1069:
      return &r->adjust_trim_d;
    case 1088:
      return &r->adjust_fore_trim_d;
    case 1089:
      return &r->adjust_top_bottom_trim_d;
    case 1094:
      return &r->pbind_fore_trim_d;
    case 1095:
      return &r->pbind_top_bottom_trim_d;
    default:
      return nullptr;
  }
}

// Gives the name under which GetUIValue looks up the limit or switch, not the value itself.
const char *ui_value_of_id(int id) {
  switch (id) {
    case 1046:
      return "QXMAXGutterShiftNum";
    case 1077:
      return "QXMINGutterShiftNum";
    case 1080:
      return "QXShiftPositionMax";
    case 1081:
      return "QXShiftPositionMin";
    case 1083:
      return "QXUITrimValMax";
    case 1084:
      return "QXUITrimValMin";
    case 1086:
      return "EnableQXOffsetNum";
    case 1087:
      return "QXUIOffsetMax";
    default:
      return nullptr;
  }
}

// These IDs are answered as True/False by MakePPDBoolList even if the item has more than two
// choices. They are external IDs, one higher than the index given to IDtoPPDOption.
bool is_bool_id(int id) {
  static const int kBoolIds[] = {6,  11, 12, 13, 15, 20, 23, 24, 25, 26, 27,  30,  32, 34,
                                 36, 38, 40, 47, 48, 53, 55, 63, 91, 94, 193, 200, 219};
  for (int b : kBoolIds)
    if (b == id) return true;
  return false;
}

// Without fax settings the result is nullptr. The caller returns it as it is, so fax IDs do not
// fall through to the text fields or choice lists.
char *fax_field(PPDOptions *r, int id) {
  FaxSetting *f = r->fax_setting;
  if (!f) return nullptr;
  switch (id) {
    case 1072:
      return dup_text(f->send_time);
    case 1073:
      return dup_text(f->outside_line_number);
    case 1074:
      return dup_text(f->sender);
    case 1116:
      return dup_text(f->outside_line_intra);
    case 1117:
      return dup_text(f->outside_line_ngn);
    case 1118:
      return dup_text(f->outside_line_ngn_mynumber);
    case 1119:
      return dup_text(f->outside_line_voip);
    default:
      return nullptr;
  }
}

// The value string of an ID's item; absent for IDs without a key or item.
char *choice_list_of_id(PPDOptions *r, int id) {
  // IDs below 1000 are one higher than the index IDtoPPDOption takes, so ID 3 looks up index 2.
  // IDs from 1000 up go to IDtoDevOption unchanged.
  const char *key = id < 1000 ? IDtoPPDOption(id - 1) : IDtoDevOption(id);
  return key ? MakePPDOptionList(r, key) : nullptr;
}

}  // namespace

extern "C" {

// Builds "current:choice<n>,choice<n>,...", where n is 0 for a choice that may be picked. The
// stored counts are adjusted for display only and the items stay unchanged.
TELV_EXPORT char *MakePPDOptionList(PPDOptions *r, const char *key) {
  UIItemsList *item = FindItemsList(items_of(r), key);
  if (!item || !item->opt_lists) return nullptr;
  bool page_size = std::strcmp(item->name, "PageSize") == 0;
  bool bind_edge = std::strcmp(item->name, "BindEdge") == 0;
  // For these items "None" is left out of the choices, for QXMatchingMethod only while
  // dl_custom_profile is 0. The text before the colon is not filtered and can still be "None".
  bool drop_none = std::strcmp(item->name, "StapleLocation") == 0 ||
                   std::strcmp(item->name, "Booklet") == 0 ||
                   std::strcmp(item->name, "QXMonitorProfile") == 0 ||
                   (std::strcmp(item->name, "QXMatchingMethod") == 0 && r->dl_custom_profile == 0);
  UIOptionList *current = item->current_option;
  // With no current choice the first one in the list is named instead.
  std::string s = std::string(current ? current->key : item->opt_lists->key) + ":";
  // Means that nothing has been printed yet, not that this is the first choice visited. A dropped
  // "None" at the front therefore leaves no leading comma.
  bool first = true;
  for (UIOptionList *o = item->opt_lists; o; o = o->next) {
    if (drop_none && std::strcmp(o->key, "None") == 0) continue;
    int n = o->disable;
    // BindEdge choices all show 0. Elsewhere the current choice shows 0 whatever its count, except
    // that a current PageSize keeps its real count unless it is the first one printed.
    if (bind_edge)
      n = 0;
    else if (o == current && !(page_size && !first))
      n = 0;
    // Runs after the rule above so that it has the last word: "Custom" shows 1 unless it is the
    // current size. With A4 current, second in the list and counted 2, the text is
    // "A4:Letter<0>,A4<2>,Custom<1>" when Letter has 0.
    if (page_size && std::strcmp(o->key, "Custom") == 0 &&
        !(current && std::strcmp(current->key, "Custom") == 0))
      n = 1;
    if (!first) s += ',';
    s += entry(o->key, n);
    first = false;
  }
  return dup_text(s);
}

TELV_EXPORT char *MakePPDBoolList(PPDOptions *r, const char *key) {
  UIItemsList *item = FindItemsList(items_of(r), key);
  if (!item || !item->opt_lists) return nullptr;
  UIOptionList *c = item->current_option ? item->current_option : item->opt_lists;
  // Any choice other than "False" or "None" counts as on, which lets items with several named
  // choices be shown as a switch. False is then listed with 0 regardless of its own count.
  bool on = !equal_ci(c->key, "False") && !equal_ci(c->key, "None");
  return dup_text(std::string(on ? "True" : "False") + ":True<" +
                  std::to_string(GetDisable(items_of(r), key)) + ">,False<0>");
}

// Condenses the three choices None, DuplexTumble and DuplexNoTumble into a switch. Records with
// another value type go to MakePPDBoolList instead.
TELV_EXPORT char *MakeDuplexBoolList(PPDOptions *r) {
  if (!r) return nullptr;
  if (r->duplex_valuetype != 2) return MakePPDBoolList(r, "Duplex");
  UIItemsList *items = items_of(r);
  auto enabled = [items](const char *choice) {
    // Only an exact 0 counts as enabled; a negative result is treated like a disabled choice.
    return GetDisableOpt(items, "Duplex", choice) == 0;
  };
  // One usable tumble choice is enough for True to be offered.
  bool some = enabled("DuplexTumble") || enabled("DuplexNoTumble");
  bool none_ok = enabled("None");
  const char *current = FindCurrOpt(items, "Duplex");
  // No current choice gives an empty text rather than nullptr, and sum_counts reads that as 0.
  if (!current) return dup_text("");
  if (equal_ci(current, "False") || equal_ci(current, "None"))
    return dup_text(some ? "False:True<0>,False<0>" : "False:True<1>,False<0>");
  if (some) return dup_text(none_ok ? "True:True<0>,False<0>" : "True:True<0>,False<1>");
  // Duplex is on but both tumble choices are blocked. If "None" is free the switch reads as off
  // with True disabled; if "None" is blocked too, it stays on and False is the disabled side.
  return dup_text(none_ok ? "False:True<1>,False<0>" : "True:True<0>,False<1>");
}

// Tries its sources in a fixed order and the first that knows the ID answers. Each hands back text
// or nullptr, and an ID known to none of them ends in the generic choice list.
TELV_EXPORT char *GetDataPPDOption(KelpanData *store, int id) {
  if (!store || !store->ppd_opt) return nullptr;
  PPDOptions *r = store->ppd_opt;
  // The special IDs below 1000 must be tested before the general test for id < 1000, which returns
  // for every remaining number in that range.
  if (id == 5) return MakeDuplexBoolList(r);
  if (is_bool_id(id)) return MakePPDBoolList(r, IDtoPPDOption(id - 1));
  if (id == 14) return punch_list(r, "QXPunch");
  if (id == 207) return saddle_setting_list(r);
  if (id == 251) return fold_setting_list(r);
  if (id == 252) return print_style_list(r);
  if (id == 303) return int_text(r->tbl_duplex);
  if (id < 1000) return choice_list_of_id(r, id);
  if (id == 1003) return MakePPDOptionList(r, "Booklet");
  if (is_account_id(id)) return account_field(r, id);
  switch (id) {
    case 1049:
      return MakeMediaBrandListChar(r);
    case 1050:
      return MakeMediaBrandChar(r);
    case 1053:
      return MakeInsertMediaBrandListChar(r);
    case 1054:
      return MakeInsertMediaBrandChar(r);
    case 1056:
      return MakeInterleafMediaBrandListChar(r);
    case 1057:
      return MakeInterleafMediaBrandChar(r);
    case 1091:
      return MakePBindCoverMediaBrandListChar(r);
    case 1092:
      return MakePBindCoverMediaBrandChar(r);
    case 1123:
      return MakeFormListChar(r);
    case 1120:
      return int_text(GetOffsetNumConflict(store));
    case 1121:
    case 1122:
      return MakeEnableInsertPosPaperSource(store, id == 1122 ? 1 : 0);
    case 1007:
      // When the lowest bit of summary_flag is set, the gutter length is withheld and nullptr is
      // returned.
      if (r->summary_flag & 1) return nullptr;
      return length_text(r, r->gutter_value, r->gutter_value_d);
    case 1019:
      return length_text(r, r->max_gutter_value, r->max_gutter_value_d);
    case 1035:
      return length_text(r, r->shift_upwards, r->shift_upwards_d);
    case 1036:
      return length_text(r, r->shift_right, r->shift_right_d);
    case 1037:
      return length_text(r, r->shift_front_long, r->shift_front_long_d);
    case 1038:
      return length_text(r, r->shift_front_short, r->shift_front_short_d);
    case 1039:
      return length_text(r, r->shift_back_long, r->shift_back_long_d);
    case 1040:
      return length_text(r, r->shift_back_short, r->shift_back_short_d);
    case 1016:
      return int_text(r->job_account ? 1 : 0);
    case 1023:
      return int_text(static_cast<int>(getuid()));
    case 1024:
      return ToChar(GetItemString(r->items_list, "QXBackPaperPrint"));
    case 1027:
      return ToChar(GetItemString(r->items_list, "QXDetectPaperSize"));
    case 1028:
      // For this field and the next three, zero or a negative number means there is nothing to
      // report, so the caller gets nullptr and not "0".
      return r->icon_pictid > 0 ? int_text(r->icon_pictid) : nullptr;
    case 1029:
      return r->enable_finish > 0 ? int_text(r->enable_finish) : nullptr;
    case 1030:
      return r->enable_input > 0 ? int_text(r->enable_input) : nullptr;
    case 1031:
      return r->enable_quality > 0 ? int_text(r->enable_quality) : nullptr;
    case 1032:
      return dup_text(r->us_type == 1 ? "True" : "False");
    case 1041:
      // job_note is one block with two fixed-size parts, the note followed directly by the
      // details. strnlen stops at the part's size, so a note filling all of its bytes without a
      // terminator does not run on into the details.
      return r->job_note
                 ? dup_text(std::string(r->job_note, strnlen(r->job_note, JOBNOTE_NOTE_SIZE)))
                 : nullptr;
    case 1042:
      return r->job_note ? dup_text(std::string(
                               r->job_note + JOBNOTE_NOTE_SIZE,
                               strnlen(r->job_note + JOBNOTE_NOTE_SIZE, JOBNOTE_DETAILS_SIZE)))
                         : nullptr;
    case 1082: {
      UIValueList *v = FindUIValueList(r->uivalue, "QXFinDetails");
      return v ? dup_text(equal_ci(v->value, "true") ? "1" : "0") : nullptr;
    }
    default:
      break;
  }
  int n;
  // n has no starting value; it is read only when int_field returned true and has set it.
  if (int_field(r, id, &n)) return int_text(n);
  if (const double *d = double_field(r, id)) return DoubleToChar(*d);
  if (const char *name = ui_value_of_id(id)) return ToChar(GetUIValue(store, name));
  if (id == 1072 || id == 1073 || id == 1074 || (id >= 1116 && id <= 1119)) return fax_field(r, id);
  if (const char *t = text_field(r, id)) return dup_text(t);
  return choice_list_of_id(r, id);
}

// Lists the IDs that apply to this printer, first those of its items and then groups that depend
// on record fields or on items being present. The conditions mirror what GetDataPPDOption can
// answer, so a new ID usually needs a change in both functions.
TELV_EXPORT char *GetAllOptionID(KelpanData *store) {
  if (!store || !store->ppd_opt) return nullptr;
  PPDOptions *r = store->ppd_opt;
  UIItemsList *items = r->items_list;
  std::vector<int> ids;
  auto add = [&ids](std::initializer_list<int> list) { ids.insert(ids.end(), list); };
  for (UIItemsList *item = items; item; item = item->next) {
    if (!item->name) continue;
    // These two items are left out of the walk because the selectby block below adds 2, 3, 1022
    // and 1033 by its own rule.
    if (std::strcmp(item->name, "InputSlot") == 0 || std::strcmp(item->name, "MediaType") == 0)
      continue;
    // A Resolution item with fewer than two options leaves the user nothing to choose, so it is
    // not offered.
    if (std::strcmp(item->name, "Resolution") == 0 && item->num_options < 2) continue;
    int id = ToID(item->name);
    // -1 from ToID marks an item name that has no ID.
    if (id != -1) ids.push_back(id);
  }
  if (r->selectby == 1)
    add({3, 1033});
  else if (r->selectby == 2)
    add({2, 1022});
  else
    add({3, 2, 1022});
  add({1001});
  if (r->selectby != 0) add({1002});
  if (exists(r, "Booklet")) add({1003});
  // The account group is offered as a whole or not at all, since account_field has nothing to read
  // without the record.
  if (r->job_account)
    add({1004, 1005, 1006, 1018, 1008, 1009, 1010, 1011, 1012, 1013, 1128,
         1016, 1020, 1025, 1026, 1067, 1066, 1075, 1076, 1125, 1126, 1127});
  if (exists(r, "BindEdge")) add({1007, 1019});
  add({1014, 1015, 1017});
  if (exists(r, "QXCopySetNumbering")) add({1021});
  // The shift type decides which lengths are offered: type 1 the long and short edges of front and
  // back, type 2 the upward and rightward shift, any other type none.
  if (r->shift_start_type == 1) add({1034, 1037, 1038, 1039, 1040});
  if (r->shift_start_type == 2) add({1034, 1035, 1036});
  if (r->job_note) add({1041, 1042});
  // Both are needed: an "offset" choice in the item and the switch value set to True.
  if (FindOptionList(items, "QXOutputPartition", "offset") && ui_true(r, "EnableQXOffsetNum"))
    add({1043});
  if (FindOptionList(items, "QXDisplacementCorrection", "Manual")) add({1045});
  if (ui_true(r, "EnableQXTabShift")) add({1047});
  if (ui_true(r, "EnableQXInsertTabShift")) add({1063});
  if (ui_true(r, "EnableQXSender")) add({1074});
  if (exists(r, "QXSheetForInsertion")) {
    add({1064, 1099, 1100});
    // The tab fields are offered only if insertion has a "TAB" or "TAB1" choice, and the
    // multi-source fields additionally need their own switch. The nesting keeps them from
    // appearing without the insertion fields they extend.
    if (FindOptionList(items, "QXSheetForInsertion", "TAB") ||
        FindOptionList(items, "QXSheetForInsertion", "TAB1")) {
      add({1065, 1101, 1102});
      if (ui_true(r, "QXMultiPaperSourceInsertTab")) add({1113, 1114, 1115});
    }
  }
  if (exists(r, "QXAdjustTrim")) add({1069, 1088, 1089});
  if (exists(r, "QXPBindSpecifyFinishingBy")) add({1094, 1095});
  if (FindOptionList(items, "InputSlot", "PaperName")) add({1090});
  if (exists(r, "QXSendTime")) add({1072});
  if (exists(r, "QXUseOutsideLineNum")) add({1073, 1116, 1117, 1118, 1119});
  if (exists(r, "QXSpecifyNumOfCopiesStack")) add({1096});
  if (exists(r, "QXSorterFinish")) add({1103, 1104});
  if (exists(r, "QXSaddlePress")) add({1105});
  for (const char *k : {"QXSaddleFolding", "QXSaddleCfolding"})
    if (exists(r, k)) add({1130});
  if (exists(r, "QXJobResultNoticeMode")) add({1134});
  if (exists(r, "QXSaddleFoldSheetsNum")) add({313});
  auto any = [r](std::initializer_list<const char *> keys) {
    for (const char *k : keys)
      if (exists(r, k)) return true;
    return false;
  };
  // True as soon as one of the folds exists, so ID 251 is offered exactly when fold_setting_list
  // has at least one entry and does not return nullptr.
  if (any({"QXZfolding", "QXCfolding", "QXHalfFolding", "QXAccordionZfolding",
           "QXDoubleParallelFolding", "QXSaddleFolding", "QXSaddleCfolding"}))
    add({251});
  if (any({"QXCfoldSetting", "QXHalfFoldSetting", "QXAccordionZfoldSetting",
           "QXDoubleParallelFoldSetting", "QXSaddleFoldSetting", "QXSaddleCfoldSetting"}))
    add({253});
  // Needs no condition because print_style_list has the one-sided entry in every case.
  add({252});
  // The same four items as in saddle_setting_list, which returns nullptr when none of them exists.
  if (any({"QXVfolding", "QXVfoldingTrimming", "QXSaddleStitch", "QXTrimming"})) add({207});
  if (exists(r, "QXUseCarbonCopy")) add({1133});
  for (int id = 2001; id <= 2012; ++id) ids.push_back(id);
  if (r->color_mode != 0) add({2101, 2102});
  add({2103, 2104, 2105, 2106, 2107});
  if (r->color_mode != 0) add({2301});
  add({2302, 2303, 2501, 2502, 2503, 2504, 2505});
  // Offered only for a nonzero value, although GetDataPPDOption would also answer the ID with "0".
  if (r->tbl_duplex) add({303});
  std::string s;
  for (int id : ids) {
    // The comma goes before every number but the first, so the IDs 3 and 1033 become "3,1033" with
    // no trailing separator.
    if (!s.empty()) s += ',';
    s += std::to_string(id);
  }
  return dup_text(s);
}

}  // extern "C"
