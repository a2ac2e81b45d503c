// The PPDOptions record of the current printer: fetching the PPD from CUPS,
// building the record and freeing it.
#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// Each choice owns its texts, its constraint list and its rule lists. Pointers to a choice kept
// elsewhere, such as current_option, are invalid after this.
void free_options(UIOptionList *o) {
  while (o) {
    UIOptionList *next = o->next;
    std::free(o->key);
    std::free(o->text);
    free_const_list(o->uiconst);
    free_ext_rules(o->uiconflict);
    free_ext_rules(o->uichgdef);
    std::free(o);
    o = next;
  }
}

// Leaves the item itself allocated, because free_items decides whether that memory may go.
// current_option is not freed, as it only points into opt_lists.
void free_item_fields(UIItemsList *item) {
  std::free(item->name);
  std::free(item->string);
  std::free(item->default_option);
  std::free(item->new_option);
  free_options(item->opt_lists);
}

// Trim limits as UI values: unless the PPD gives default, maximum and
// minimum, the maker's standard limits apply.
void init_trim_limits(KelpanData *store) {
  PPDOptions *r = store->ppd_opt;
  // Updates an entry that is already there instead of adding a second one under the same name.
  auto set = [store, r](const char *name, const char *value) {
    if (FindUIValueList(r->uivalue, name))
      UpdateUIValue(store, name, value);
    else
      AddUIValueList(r, name, value, 0);
  };
  // The three values count only as a set. A PPD that gives a maximum of 12 but no minimum has that
  // maximum replaced by 10.2, with 2.0 as the minimum.
  auto all = [r](const char *a, const char *b, const char *c) {
    return FindUIValueList(r->uivalue, a) && FindUIValueList(r->uivalue, b) &&
           FindUIValueList(r->uivalue, c);
  };
  if (!all("QXUIAdjustTrimNumDefault", "QXUITrimValMax", "QXUITrimValMin")) {
    set("QXUITrimValMax", "10.2");
    set("QXUITrimValMin", "2.0");
    // The record's trims start at the standard minimum, so they lie within the limits just set.
    r->adjust_trim_d = 2.0;
    r->adjust_fore_trim_d = 2.0;
  }
  if (!all("QXUIAdjustTopBottomTrimNumDefault", "QXUITopBottomTrimValMax",
           "QXUITopBottomTrimValMin")) {
    set("QXUITopBottomTrimValMax", "15.0");
    set("QXUITopBottomTrimValMin", "2.0");
    r->adjust_top_bottom_trim_d = 2.0;
  }
}

}  // namespace

namespace telv::panel {

// With free_first false the first item's memory survives, for a head that is not to be released
// here. Its fields still point to freed data, so the caller must reset it before using it again.
void free_items(UIItemsList *items, bool free_first) {
  bool first = true;
  while (items) {
    UIItemsList *next = items->next;
    free_item_fields(items);
    if (!first || free_first) std::free(items);
    first = false;
    items = next;
  }
}

// Sets only the values whose start is not zero, so the record must be cleared beforehand, and
// parsing must follow so that PPD lines can override them. The -1 values keep "no such line in the
// PPD" apart from a 0 written there.
void init_ppd_defaults(PPDOptions *r) {
  r->startnum_value = 1;
  r->icon_pictid = -1;
  r->enable_finish = -1;
  r->enable_input = -1;
  r->enable_quality = -1;
  r->offset_num = 1;
  r->stack_copies_num = 1;
  r->saddle_fold_sheets_num = 1;
  r->value_1132 = 11;
  r->tab_shift_d = 12.7;
  r->insert_tab_shift_d = 12.7;
}

}  // namespace telv::panel

extern "C" {

// Having no PPD is not an error: ParsePPD accepts a null path. On -1 the record may be half built
// and stays with the store, where DeletePPDOptions can release it.
TELV_EXPORT int CreatePPDOptions(KelpanData *store) {
  if (!store || !store->ppd_opt || !store->curr_printer) return -1;
    // The one libcups call that hands out a queue's PPD file as a local copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const char *fetched = cupsGetPPD(store->curr_printer);
#pragma GCC diagnostic pop
  if (fetched) {
    // cupsGetPPD returns a pointer to a buffer of its own that a later call may overwrite, so the
    // name is copied.
    store->ppd_path = dup_text(fetched);
    if (!store->ppd_path) {
      // Without the copy nothing would remember the temporary file, so it is removed at once.
      unlink(fetched);
      return -1;
    }
  }
  PPDOptions *r = store->ppd_opt;
  // Clears without freeing: owned pointers from an earlier build must have been released before
  // this point.
  std::memset(r, 0, sizeof *r);
  init_ppd_defaults(r);
  // The reader needs this empty head: SetUIData refuses a record without one, and the first known
  // group is written into it rather than appended.
  r->items_list = static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
  if (!r->items_list) return -1;
  if (ParsePPD(r, store->ppd_path) < 0) return -1;
  // Must follow parsing, since it checks which limits the PPD's UI value lines have supplied.
  init_trim_limits(store);
  if (store->ppd_path) {
    InitUIDisable(store);
    SetDefaultOptIfAllOptConflict(store);
  }
  return 0;
}

// Frees the record as well as what it owns, so the caller must drop its pointer, as
// DeletePPDOptions does.
TELV_EXPORT void FreePPDOptions(PPDOptions *r) {
  if (!r) return;
  std::free(r->model_name);
  std::free(r->job_account);
  free_items(r->items_list, true);
  FreeUIValue(r->uivalue);
  std::free(r->job_note);
  std::free(r->drv_root_path);
  free_items(r->profile_items, true);
  char **texts[] = {&r->insert_pos,
                    &r->insert_pos_paper_source,
                    &r->insert_pos_printon,
                    &r->tab_insert_pos,
                    &r->tab_insert_pos_paper_source,
                    &r->tab_insert_pos_printon,
                    &r->tab_insert_multi_paper_source,
                    &r->tab_insert_multi_paper_type,
                    &r->feed_paper_name,
                    &r->bin_name,
                    &r->bin_name_array,
                    &r->pcfilename,
                    &r->manufacturer,
                    &r->nickname,
                    &r->pdl_type,
                    &r->printer_icon_path,
                    &r->account_name,
                    &r->carbon_copy_input_slot};
  // Texts never set are null, which free accepts. A new allocated text in the record needs an
  // entry in this array or it leaks.
  for (char **t : texts) std::free(*t);
  std::free(r->fax_setting);
  free_device_rule_marks(r);
  std::free(r);
}

// Both pointers are cleared, so a second call does no harm. The file is removed before its path is
// freed because unlink needs the name.
TELV_EXPORT void DeletePPDOptions(KelpanData *store) {
  if (!store) return;
  FreePPDOptions(store->ppd_opt);
  store->ppd_opt = nullptr;
  if (store->ppd_path) {
    // The copy that CUPS handed out belongs to the store: removed, never
    // opened for writing.
    unlink(store->ppd_path);
    std::free(store->ppd_path);
    store->ppd_path = nullptr;
  }
}

}  // extern "C"
