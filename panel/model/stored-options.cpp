// Applying the options the user stored for the printer (lpoptions) to the
// option model, and refreshing the job account record from the account
// files.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/account-format.h"
#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// A stored value for a device setting that is not a PPD item.
using DeviceSetter = void (*)(PPDOptions *, const char *value);

// Pairs a stored option name with the function that writes its value into PPDOptions.
// SetPPDStoreOption walks the table for each stored option, compares names with exact case and
// ignores a name that has no row. To support a further setting, add a row to kDeviceValues.
struct DeviceValue {
  const char *name;
  DeviceSetter set;
};

// Null when the options carry no account record, so the setters that write into it test this
// first.
JobAccount *account(PPDOptions *r) {
  return r->job_account;
}

// Keeps the whole-number and the exact form of one setting in step. The cast cuts toward zero:
// "3,5" is parsed as 3.5, so d becomes 3.5 and i becomes 3.
void set_int_double(int *i, double *d, const char *v) {
  *d = parse_double_c(v);
  *i = static_cast<int>(*d);
}

// The note and the details share one buffer: the note starts at offset 0 and the details at
// JOBNOTE_NOTE_SIZE. copy_field stores at most size - 1 characters plus the terminator, so a long
// note cannot run into the details.
void set_note(PPDOptions *r, std::size_t offset, std::size_t size, const char *v) {
  if (r->job_note) copy_field(r->job_note + offset, size, v);
}

const DeviceValue kDeviceValues[] = {
    {"QXBindEdgeShift",
     [](PPDOptions *r, const char *v) { set_int_double(&r->gutter_value, &r->gutter_value_d, v); }},
    {"QXStartingNumber", [](PPDOptions *r, const char *v) { r->startnum_value = std::atoi(v); }},
    {"QXUsrName",
     [](PPDOptions *r, const char *v) {
       if (account(r)) copy_field(r->job_account->usr_name, 128, v);
     }},
    // A secured-print PIN is never taken from the stored options: anyone who
    // can read the user's lpoptions file would learn it. It comes from the
    // account files only.
    {"QXSecuredPrint", [](PPDOptions *, const char *) {}},
    {"QXMailBox",
     [](PPDOptions *r, const char *v) {
       if (account(r)) r->job_account->box_num = std::atoi(v);
     }},
    {"QXDisableJobAccountingBW",
     [](PPDOptions *r, const char *v) {
       // Only the exact spelling "True" sets the flag; "true", "1" or an empty value clears it.
       if (account(r)) r->job_account->disable_bw = std::strcmp(v, "True") == 0 ? 1 : 0;
     }},
    {"QXShiftUpwards",
     [](PPDOptions *r, const char *v) {
       set_int_double(&r->shift_upwards, &r->shift_upwards_d, v);
     }},
    {"QXShiftRight",
     [](PPDOptions *r, const char *v) { set_int_double(&r->shift_right, &r->shift_right_d, v); }},
    {"QXShiftFrLongEdge",
     [](PPDOptions *r, const char *v) {
       set_int_double(&r->shift_front_long, &r->shift_front_long_d, v);
     }},
    {"QXShiftFrShortEdge",
     [](PPDOptions *r, const char *v) {
       set_int_double(&r->shift_front_short, &r->shift_front_short_d, v);
     }},
    {"QXShiftBkLongEdge",
     [](PPDOptions *r, const char *v) {
       set_int_double(&r->shift_back_long, &r->shift_back_long_d, v);
     }},
    {"QXShiftBkShortEdge",
     [](PPDOptions *r, const char *v) {
       set_int_double(&r->shift_back_short, &r->shift_back_short_d, v);
     }},
    {"QXJobNote", [](PPDOptions *r, const char *v) { set_note(r, 0, JOBNOTE_NOTE_SIZE, v); }},
    {"QXJobDetails",
     [](PPDOptions *r, const char *v) { set_note(r, JOBNOTE_NOTE_SIZE, JOBNOTE_DETAILS_SIZE, v); }},
    {"QXOffsetNum", [](PPDOptions *r, const char *v) { r->offset_num = std::atoi(v); }},
    {"QXGutterShiftNum",
     [](PPDOptions *r, const char *v) {
       r->gutter_shift_num_d = parse_double_c(v);
       // The PPD's own maximum caps the stored shift: a stored 30 with a maximum of 20 gives 20.
       // Without a QXMAXGutterShiftNum entry the value stays as parsed.
       if (UIValueList *max = FindUIValueList(r->uivalue, "QXMAXGutterShiftNum"))
         r->gutter_shift_num_d = std::min(r->gutter_shift_num_d, parse_double_c(max->value));
     }},
    {"QXTabShift", [](PPDOptions *r, const char *v) { r->tab_shift_d = parse_double_c(v); }},
    {"QXInsertTabShift",
     [](PPDOptions *r, const char *v) { r->insert_tab_shift_d = parse_double_c(v); }},
    {"QXAdjustTrimNum", [](PPDOptions *r, const char *v) { r->adjust_trim_d = parse_double_c(v); }},
    {"QXAdjustForeTrimNum",
     [](PPDOptions *r, const char *v) { r->adjust_fore_trim_d = parse_double_c(v); }},
    {"QXAdjustTopBottomTrimNum",
     [](PPDOptions *r, const char *v) { r->adjust_top_bottom_trim_d = parse_double_c(v); }},
    {"QXPBindFinishForeTrimNum",
     [](PPDOptions *r, const char *v) { r->pbind_fore_trim_d = parse_double_c(v); }},
    {"QXPBindFinishTopBottomTrimNum",
     [](PPDOptions *r, const char *v) { r->pbind_top_bottom_trim_d = parse_double_c(v); }},
    {"QXFormHandle",
     [](PPDOptions *r, const char *v) {
       if (account(r)) copy_field(r->job_account->form_handle, 128, v);
     }},
    {"QXOverlayFileName",
     [](PPDOptions *r, const char *v) {
       if (account(r)) copy_field(r->job_account->overlay_filename, 128, v);
     }},
    {"QXStackCopiesNum", [](PPDOptions *r, const char *v) { r->stack_copies_num = std::atoi(v); }},
    {"QXSaddlePressAdjustment",
     [](PPDOptions *r, const char *v) { r->saddle_press_adjust = std::atoi(v); }},
    {"QXSaddleFoldSheetsNum",
     [](PPDOptions *r, const char *v) { r->saddle_fold_sheets_num = std::atoi(v); }},
};

}  // namespace

namespace telv::panel {

// Looks up the real user ID in the password database and returns a copy, because getpwuid may
// reuse its storage on the next call. The result is empty when the user has no entry.
std::string current_user_name() {
  const struct passwd *pw = getpwuid(getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

// Writes each stored option into the matching PPD items and device fields, then does the work that
// depends on several options at once: document name, constraints, paper selection and account
// data. That part waits until after the loop so that the order of the stored options does not
// decide what it sees. If a name occurs twice, the later value replaces the earlier one.
void SetPPDStoreOption(KelpanData *store, const std::vector<StoredOption> &options) {
  if (!store || !store->ppd_opt) return;
  PPDOptions *r = store->ppd_opt;
  bool changed = false;
  std::string paper_source, media_type, doc_name, input_select;
  bool have_doc_name = false;
  // Remembers which of InputSlot and MediaType came later in the list; it decides the selection
  // mode when no QXInputSelect is stored. It stays NONE while selectby is 0.
  enum { NONE, SOURCE, MEDIA } last = NONE;
  int doc_kind = 0;
  for (const StoredOption &o : options) {
    const char *name = o.name.c_str();
    const char *value = o.value.c_str();
    for (UIItemsList *item = r->items_list; item; item = item->next) {
      if (!item->name || std::strcmp(item->name, name) != 0) continue;
      if (r->selectby != 0 && std::strcmp(name, "InputSlot") == 0) {
        paper_source = value;
        last = SOURCE;
      } else if (r->selectby != 0 && std::strcmp(name, "MediaType") == 0) {
        media_type = value;
        last = MEDIA;
      } else if (std::strcmp(name, "QXJobExecMode") == 0) {
        // Only "Hold" is compared without regard to case. Any other value leaves doc_kind as it
        // was, which is 0 at the start.
        if (std::strcmp(value, "store") == 0)
          doc_kind = 1;
        else if (std::strcmp(value, "secured") == 0)
          doc_kind = 2;
        else if (equal_ci(value, "Hold"))
          doc_kind = 3;
      }
      set_text(&item->new_option, value);
      // Both calls need the key that is current before UpdateCurrOption runs below. An item
      // without a current option skips them and does not count as a change.
      if (UIOptionList *c = item->current_option) {
        ResetUIConst(store, item->name, c->key);
        MarkDisable(store, item->name, c->key, -1, 1);
        changed = true;
      }
      UpdateCurrOption(item);
    }
    if (o.name == "QXDocName") {
      doc_name = o.value;
      have_doc_name = true;
    } else if (o.name == "QXInputSelect") {
      input_select = o.value;
    }
    // Runs even when a PPD item of the same name was found above, so one stored option can fill
    // both an item and a device field.
    for (const DeviceValue &d : kDeviceValues)
      if (o.name == d.name) d.set(r, value);
  }
  // Waits for the end of the loop because the kind comes from QXJobExecMode, which may be stored
  // after QXDocName.
  if (have_doc_name) SetDocName(r, doc_kind, doc_name.c_str());
  // The disable state and the dependent data are rebuilt once for the whole batch, not once per
  // option.
  if (changed) {
    ResetUIDisable(store);
    AllUpdatePPDData(store);
  }
  // An explicit QXInputSelect beats the stored order. With InputSlot stored before MediaType and
  // no QXInputSelect, last is MEDIA and the media type wins; with QXInputSelect set to "InputSlot"
  // the source wins instead. Any other non-empty value makes both flags false and leaves selectby
  // alone.
  bool by_source = input_select == "InputSlot" || (input_select.empty() && last == SOURCE);
  bool by_media = input_select == "MediaType" || (input_select.empty() && last == MEDIA);
  if (by_source) {
    r->selectby = 1;
    UpdatePPDData(store, "MediaType", nullptr);
    UpdatePPDData(store, "InputSlot", paper_source.empty() ? nullptr : paper_source.c_str());
  } else if (by_media) {
    r->selectby = 2;
    UpdatePPDData(store, "InputSlot", nullptr);
    UpdatePPDData(store, "MediaType", media_type.empty() ? nullptr : media_type.c_str());
  }
  // Comes last so that a user name found in the account files replaces a stored QXUsrName.
  CheckJobAccount(store);
}

}  // namespace telv::panel

extern "C" {

TELV_EXPORT void CheckJobAccount(KelpanData *store) {
  if (!store || !store->ppd_opt || !store->ppd_opt->job_account || !store->curr_printer) return;
  JobAccount *a = store->ppd_opt->job_account;
  // The user is the one the process runs as; the environment is not asked.
  // The superuser reads its own file (root.conf), as the job module does for
  // a job that root submits.
  std::string user = current_user_name();
  const char *u = user.empty() ? nullptr : user.c_str();
  constexpr int kSize = 128;
  char id[kSize] = "", pw[kSize] = "", auth_id[kSize] = "", auth_pw[kSize] = "", sec_id[kSize] = "",
       sec_pw[kSize] = "";
  // Status 1 turns on account mode and status 2 user authentication, so the two flags are never
  // both set; any other status clears both.
  int status =
      check_job_account(store->curr_printer, u, id, pw, auth_id, auth_pw, sec_id, sec_pw, kSize);
  a->show_account = status == 1 ? 1 : 0;
  a->use_userauth = status == 2 ? 1 : 0;
  // The sizes include the terminator: at most 9 characters of the ID and 7 of the password are
  // kept, here and in the _read copies.
  copy_field(a->id, 10, id);
  copy_field(a->passwd, 8, pw);
  a->show_account_read = a->show_account;
  a->use_userauth_read = a->use_userauth;
  copy_field(a->id_read, 10, id);
  copy_field(a->passwd_read, 8, pw);

  std::fill(std::begin(id), std::end(id), 0);
  std::fill(std::begin(pw), std::end(pw), 0);
  get_account_conf(store->curr_printer, u, nullptr, nullptr, auth_id, auth_pw, sec_id, sec_pw,
                   kSize);
  // An empty name or PIN leaves the fields as they were, so a QXUsrName from the stored options
  // survives.
  if (*sec_id) {
    copy_field(a->usr_name, sizeof a->usr_name, sec_id);
    copy_field(a->usr_name_read, sizeof a->usr_name_read, sec_id);
  }
  if (*sec_pw) {
    copy_field(a->secured_passwd, 8, sec_pw);
    copy_field(a->secured_passwd_read, 8, sec_pw);
  }
  // Placed after the secured-print block so that the authentication name wins in usr_name, while
  // usr_name_read still holds the secured-print one. If only a password was found, usr_name
  // becomes empty here and the fallback below fills it.
  if (*auth_id || *auth_pw) {
    copy_field(a->usr_name, sizeof a->usr_name, auth_id);
    copy_field(a->usr_name_auth_read, sizeof a->usr_name_auth_read, auth_id);
    copy_field(a->usr_password, sizeof a->usr_password, auth_pw);
    copy_field(a->usr_password_read, sizeof a->usr_password_read, auth_pw);
  }
  // The login name is the last resort, cut to 32 characters.
  if (!*a->usr_name) copy_field(a->usr_name, 33, current_user_name().c_str());
  // Wipes the stack copies of these two passwords before returning; the account record holds its
  // own.
  explicit_bzero(auth_pw, sizeof auth_pw);
  explicit_bzero(sec_pw, sizeof sec_pw);
}

}  // extern "C"
