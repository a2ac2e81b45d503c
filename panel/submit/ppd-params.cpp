// The PPD and device options of a print or store command: one option per UI
// item with a current choice, the extra values that some choices bring
// along, then the job accounting, the job note and the flagged UI values.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/model/model-private.h"
#include "panel/submit/submit-private.h"

namespace telv::panel {

namespace {

// Walks the model's UI items and turns each current choice into an option, replacing some values
// and adding the numbers or names that a choice needs. A Run carries the model, the argument
// vector and two flags through the helpers. The job mode item sets these flags during the walk,
// and the user name and job note, written afterwards, depend on them, so the walk has to come
// first. The tab shifts, the fax sender and the flagged UI values do not hang on an item's choice
// and are added after it.
bool is(const char *a, const char *b) {
  return a && b && std::strcmp(a, b) == 0;
}
// For values whose case may differ, such as "None" and "NONE". Null matches nothing here either.
bool is_ci(const char *a, const char *b) {
  return a && b && strcasecmp(a, b) == 0;
}
bool not_empty(const char *s) {
  return s && *s;
}

// State of one run over the items.
struct Run {
  // The pointers are borrowed from the caller of make_ppd_param and live longer than the Run.
  KelpanData *store;
  PPDOptions *r;
  ArgVector *argv;
  // Set for stored and held jobs; add_job_note then sends neither note nor details.
  bool no_job_note = false;
  // Set for secured jobs, which send QXUsrName themselves, so that add_account does not send it
  // again.
  bool secured = false;
};

// A value that is absent counts as off.
bool ui_true(const Run &run, const char *name) {
  return is_ci(GetUIValue(run.store, name), "True");
}

// A distance: a double on printers of the US type, else an integer.
void add_distance(const Run &run, const char *name, int value, double value_d) {
  // The model keeps both forms, and only the one that fits the printer is sent: 0.25 goes out as
  // "0.250000", an integer 3 as "3".
  if (run.r->us_type)
    run.argv->add_double(name, value_d);
  else
    run.argv->add_int(name, value);
}

// Sends `name` with the custom size made of two UI values.
void add_custom(const Run &run, const char *name, const char *width, const char *height) {
  // The text is allocated for us and freed below. Widths and heights of 612 and 792 give
  // "Custom.612x792"; a model without custom sizes gives "Custom.595x842".
  char *value = MakeCustomValue(run.store, width, height);
  if (value) run.argv->add_option(name, value);
  std::free(value);
}

// The document name of a stored or held job: the file to print when the
// data-name choice is 1, else the name typed in.
void add_doc_name(const Run &run, int kind, const char *typed) {
  // There may be no file, as when defaults are stored. Kind 1 then falls back to the typed name,
  // and if that is empty too, no name is sent.
  const char *file = run.store->file_name;
  if (kind == 1 && not_empty(file))
    run.argv->add_option("QXDocName", file);
  else if (not_empty(typed))
    run.argv->add_option("QXDocName", typed);
}

// Adds only what goes with the mode; add_item has already sent the mode itself. The flags are set
// before the test for a missing account, so the note of a stored or held job is held back even
// without one.
void job_exec_mode(Run &run, const char *value) {
  JobAccount *a = run.r->job_account;
  if (is(value, "secured")) {
    run.secured = true;
    if (!a) return;
    if (not_empty(a->secured_docname)) run.argv->add_option("QXDocName", a->secured_docname);
    run.argv->add_option("QXUsrName", a->usr_name);
  } else if (is(value, "store")) {
    run.no_job_note = true;
    if (!a) return;
    add_doc_name(run, a->docname_kind, a->box_docname);
    run.argv->add_int("QXMailBox", a->box_num);
  } else if (is_ci(value, "Hold")) {
    run.no_job_note = true;
    if (a) add_doc_name(run, a->hold_docname_kind, a->hold_docname);
  }
}

// Printers offer two-sided printing either as a choice of QXDuplex or as an item called Duplex;
// one of them is enough.
bool has_duplex(PPDOptions *r) {
  return FindOptionList(r->items_list, "QXDuplex", "DuplexFront") ||
         FindItemsList(r->items_list, "Duplex");
}

void shift_start(Run &run) {
  PPDOptions *r = run.r;
  // Type 1 shifts each side along its long and short edge, type 2 moves the image up and right,
  // and any other type sends nothing.
  if (r->shift_start_type == 1) {
    bool duplex = has_duplex(r);
    add_distance(run, "QXShiftFrLongEdge", r->shift_front_long, r->shift_front_long_d);
    add_distance(run, "QXShiftFrShortEdge", r->shift_front_short, r->shift_front_short_d);
    // Without a duplex unit the back side is sent as zero and not left out, so a shift left over
    // in the model has no effect.
    add_distance(run, "QXShiftBkLongEdge", duplex ? r->shift_back_long : 0,
                 duplex ? r->shift_back_long_d : 0.0);
    add_distance(run, "QXShiftBkShortEdge", duplex ? r->shift_back_short : 0,
                 duplex ? r->shift_back_short_d : 0.0);
  } else if (r->shift_start_type == 2) {
    add_distance(run, "QXShiftUpwards", r->shift_upwards, r->shift_upwards_d);
    add_distance(run, "QXShiftRight", r->shift_right, r->shift_right_d);
  }
}

void insert_sheet(Run &run) {
  PPDOptions *r = run.r;
  // These lists can be long, so add_array spreads them over several options and skips a null.
  // "QXInsertPos" has 11 characters, which leaves 110 of the budget of 121 for each piece; what
  // does not fit goes on in QXInsertPos_1.
  run.argv->add_array("QXInsertPos", r->insert_pos);
  run.argv->add_array("QXInsertPosPaperSource", r->insert_pos_paper_source);
  run.argv->add_array("QXInsertPosPrinton", r->insert_pos_printon);
  run.argv->add_array("QXTabInsertPos", r->tab_insert_pos);
  run.argv->add_array("QXTabInsertPosPaperSource", r->tab_insert_pos_paper_source);
  run.argv->add_array("QXTabInsertPosPrinton", r->tab_insert_pos_printon);
  // The tab sheets have their own paper sources only while this UI value is on.
  if (ui_true(run, "QXMultiPaperSourceInsertTab")) {
    run.argv->add_int("QXTabInsertMultiPaperNumber", r->tab_insert_multi_paper_number);
    run.argv->add_array("QXTabInsertMultiPaperSource", r->tab_insert_multi_paper_source);
    run.argv->add_array("QXTabInsertMultiPaperType", r->tab_insert_multi_paper_type);
  }
}

void outside_lines(Run &run) {
  FaxSetting *f = run.r->fax_setting;
  if (!f) return;
  run.argv->add_option("QXOutsideLineNumber", f->outside_line_number);
  run.argv->add_option("QXOutsideLineNumberIntra", f->outside_line_intra);
  run.argv->add_option("QXOutsideLineNumberNgn", f->outside_line_ngn);
  run.argv->add_option("QXOutsideLineNumberNgnMyNumber", f->outside_line_ngn_mynumber);
  run.argv->add_option("QXOutsideLineNumberVoip", f->outside_line_voip);
}

// The library IDs of the chosen media brands, sent beside the media type
// items while brands are switched on. True when `name` is such an item.
bool media_brand_extras(const Run &run, const char *name, const char *value) {
  // The result tells whether the item is one of the four, not whether an ID was sent. With brands
  // off it is still true, and add_item looks no further.
  MediaBrand *m = run.r->media_brand;
  // False when there is no brand data, which is what keeps the uses of m below from reading a null
  // pointer.
  bool on = m && ui_true(run, "QXEnableMediaBrand");
  if (is(name, "MediaType")) {
    if (on && m->current_brand) {
      run.argv->add_int("QXMediaLibraryID", m->current_brand->id);
      run.argv->add_int("QXMediaShape", m->current_brand->shape);
    }
  } else if (is(name, "QXSheetForInsertion")) {
    // The insert's ID is sent only when the chosen key contains "TAB".
    if (on && std::strstr(value, "TAB") && m->current_insert)
      run.argv->add_int("QXInsertMediaLibraryID", m->current_insert->id);
  } else if (is(name, "QXInterleafMediaType")) {
    if (on && m->current_interleaf)
      run.argv->add_int("QXInterleafMediaLibraryID", m->current_interleaf->id);
  } else if (is(name, "QXPBindCoverMediaType")) {
    if (on && m->current_cover)
      run.argv->add_int("QXPBindCoverMediaLibraryID", m->current_cover->id);
  } else {
    return false;
  }
  return true;
}

// Sends one item's option and what its choice brings along.
void add_item(Run &run, UIItemsList *item) {
  // The caller passes only items that have a current choice, because current_option is read
  // without a test. The cases up to the plain add_option replace the item's usual option and
  // return; those after it add to it.
  PPDOptions *r = run.r;
  ArgVector *argv = run.argv;
  const char *name = item->name;
  const char *value = item->current_option->key;
  if (!name || !value) return;

  // An active booklet sends no binding edge at all. Otherwise the edge is sent, and the gutter
  // goes with it unless the edge is "None" or the poster item is active.
  if (is(name, "BindEdge")) {
    if (GetActiveBooklet(r) == 1) return;
    argv->add_option(name, value);
    if (!is(value, "None") && GetActiveData(r->items_list, "QXPoster") != 1)
      add_distance(run, "QXBindEdgeShift", r->gutter_value, r->gutter_value_d);
    return;
  }
  // "None" is sent as "False" for Booklet, and for Duplex only when duplex_valuetype is 1. In
  // other cases Duplex keeps its key.
  if ((is(name, "Duplex") && r->duplex_valuetype == 1 && is_ci(value, "None")) ||
      (is(name, "Booklet") && is_ci(value, "None"))) {
    argv->add_option(name, "False");
    return;
  }
  if (is(name, "PageSize") && is(value, "Custom")) {
    add_custom(run, name, "QXPaperWidth", "QXPaperHeight");
    return;
  }
  // Each binding paper takes its custom size from its own two UI values; a choice other than
  // "Custom" is sent as it stands.
  static const struct {
    const char *item, *width, *height;
  } kBindPapers[] = {{"QXPBindCoversheet", "QXBindCoverPaperWidth", "QXBindCoverPaperHeight"},
                     {"QXPBindMainPaper", "QXBindMainPaperWidth", "QXBindMainPaperHeight"},
                     {"QXPBindFinishing", "QXBindFinPaperWidth", "QXBindFinPaperHeight"}};
  for (const auto &p : kBindPapers) {
    if (is(name, p.item) && is(value, "Custom")) {
      add_custom(run, name, p.width, p.height);
      return;
    }
  }

  // From here on the item's option goes first, and at most one branch of the chain below follows
  // it. An item that needs extras from two branches would get only the first.
  argv->add_option(name, value);

  if (media_brand_extras(run, name, value)) {
    // The brand's library ID went along with its media type.
  } else if (is(name, "QXJobExecMode")) {
    job_exec_mode(run, value);
  } else if (is(name, "QXCopySetNumbering") && is(value, "True")) {
    argv->add_int("QXStartingNumber", r->startnum_value);
  } else if (is(name, "QXShiftStartPrintPosition") && is(value, "True")) {
    shift_start(run);
  } else if (is(name, "QXOutputPartition") && is(value, "offset") &&
             ui_true(run, "EnableQXOffsetNum")) {
    argv->add_int("QXOffsetNum", r->offset_num);
  } else if (is(name, "QXDisplacementCorrection") && is_ci(value, "Manual")) {
    // Sent as a double whether or not the printer is of the US type, as are the trim widths below.
    argv->add_double("QXGutterShiftNum", r->gutter_shift_num_d);
  } else if (is(name, "QXInsertSheet") && is(value, "True")) {
    insert_sheet(run);
  } else if (is(name, "QXOverlay")) {
    // Using a form needs its handle, creating one needs a file name. Without account data the
    // choice goes out alone.
    if ((is(value, "UseOverlay") || is(value, "ClearCoatingForm")) && r->job_account)
      argv->add_option("QXFormHandle", r->job_account->form_handle);
    else if (is(value, "CreatFormFile") && r->job_account)
      argv->add_option("QXOverlayFileName", r->job_account->overlay_filename);
  } else if (is(name, "QXAdjustTrim") && (is(value, "Manual") || is(value, "ForeOnly"))) {
    // With a top and bottom trimmer in use, the fore edge and the other two edges have separate
    // amounts; when it is "None" or the printer has no such item, one amount is sent.
    const char *trimmer = FindCurrOpt(r->items_list, "QXTopBottomTrimmer");
    if (trimmer && !is_ci(trimmer, "None")) {
      argv->add_double("QXAdjustForeTrimNum", r->adjust_fore_trim_d);
      argv->add_double("QXAdjustTopBottomTrimNum", r->adjust_top_bottom_trim_d);
    } else {
      argv->add_double("QXAdjustTrimNum", r->adjust_trim_d);
    }
  } else if (is(name, "QXSendTime") && is(value, "True")) {
    if (r->fax_setting) argv->add_option("QXSendTimeNum", r->fax_setting->send_time);
  } else if (is(name, "QXUseOutsideLineNum") && is(value, "True")) {
    outside_lines(run);
  } else if (is(name, "InputSlot") && is(value, "PaperName")) {
    if (r->feed_paper_name) argv->add_option("QXFeedPaperName", r->feed_paper_name);
  } else if (is(name, "QXPBindSpecifyFinishingBy") && is(value, "TrimWidth")) {
    argv->add_double("QXPBindFinishForeTrimNum", r->pbind_fore_trim_d);
    argv->add_double("QXPBindFinishTopBottomTrimNum", r->pbind_top_bottom_trim_d);
  } else if (is(name, "QXSpecifyNumOfCopiesStack") && is(value, "True")) {
    argv->add_int("QXStackCopiesNum", r->stack_copies_num);
  } else if (is(name, "QXSorterFinish")) {
    // The dynamic choice sends a single bin name, the static one a list that may be split into
    // pieces.
    if (is(value, "UserSeparateDynamic") && r->bin_name)
      argv->add_option("QXBinName", r->bin_name);
    else if (is(value, "UserSeparateStatic"))
      argv->add_array("QXBinNameArray", r->bin_name_array);
  } else if (is(name, "QXSaddlePress") && is_ci(value, "True")) {
    argv->add_int("QXSaddlePressAdjustment", r->saddle_press_adjust);
  } else if ((is(name, "QXSaddleFolding") || is(name, "QXSaddleCfolding")) &&
             is_ci(value, "True")) {
    argv->add_int("QXSaddleFoldSheetsNum", r->saddle_fold_sheets_num);
  } else if (is(name, "QXUseCarbonCopy")) {
    // Here and for the notice address, the extra depends on the text being filled in and not on
    // which choice was made.
    if (not_empty(r->carbon_copy_input_slot))
      argv->add_option("QXCarbonCopyInputSlot", r->carbon_copy_input_slot);
  } else if (is(name, "QXJobResultNoticeMode")) {
    if (not_empty(r->job_result_notice_address))
      argv->add_option("QXJobResultNoticeAddress", r->job_result_notice_address);
  }
}

// Job accounting and the user's name. The user's password is not sent: a
// command line is visible to every local user, and the job module takes
// every credential from the account files.
void add_account(const Run &run) {
  JobAccount *a = run.r->job_account;
  if (!a) return;
  // The black-and-white switch is sent, as "True" or "False", only when accounting is on and the
  // panel offers the switch.
  if (a->show_account && a->show_disable_bw)
    run.argv->add_option("QXDisableJobAccountingBW", a->disable_bw ? "True" : "False");
  // A secured job has already sent the name in job_exec_mode, so a second QXUsrName is avoided.
  if (is_ci(FindCurrOpt(run.r->items_list, "QXUsrManagement"), "User") && !run.secured)
    run.argv->add_option("QXUsrName", a->usr_name);
}

void add_job_note(const Run &run) {
  const char *note = run.r->job_note;
  if (!note || run.no_job_note) return;
  // One buffer holds two fields of fixed size, the details starting at JOBNOTE_NOTE_SIZE. strnlen
  // stops at the field's end, so a note that fills its field without a terminator does not run on
  // into the details.
  std::string text(note, strnlen(note, JOBNOTE_NOTE_SIZE));
  std::string details(note + JOBNOTE_NOTE_SIZE,
                      strnlen(note + JOBNOTE_NOTE_SIZE, JOBNOTE_DETAILS_SIZE));
  if (!text.empty()) run.argv->add_option("QXJobNote", text.c_str());
  if (!details.empty()) run.argv->add_option("QXJobDetails", details.c_str());
}

}  // namespace

void make_ppd_param(KelpanData *store, ArgVector *argv) {
  if (!store || !store->ppd_opt) return;
  // Both flags start as false, so nothing carries over from an earlier print.
  Run run{store, store->ppd_opt, argv};
  PPDOptions *r = run.r;
  // With any other value of selectby, the option is not sent.
  if (r->selectby == 1)
    argv->add_option("QXInputSelect", "InputSlot");
  else if (r->selectby == 2)
    argv->add_option("QXInputSelect", "MediaType");

  // An item without a current choice is passed over; add_item relies on that.
  for (UIItemsList *item = r->items_list; item; item = item->next)
    if (item->current_option) add_item(run, item);

  if (ui_true(run, "EnableQXTabShift")) argv->add_double("QXTabShift", r->tab_shift_d);
  if (ui_true(run, "EnableQXInsertTabShift"))
    argv->add_double("QXInsertTabShift", r->insert_tab_shift_d);
  if (ui_true(run, "EnableQXSender") && r->fax_setting)
    argv->add_option("QXSender", r->fax_setting->sender);
  // Must stay below the item loop, which settles the flags that this call and the next one read.
  add_account(run);
  add_job_note(run);
  // Only entries flagged with exactly 1 are sent. For a null value, add_option writes the bare key
  // without "=".
  for (UIValueList *v = r->uivalue; v; v = v->next)
    if (v->flag == 1 && v->key) argv->add_option(v->key, v->value);
}

}  // namespace telv::panel
