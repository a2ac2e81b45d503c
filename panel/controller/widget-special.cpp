// Special functions: fixed rules for a few named widgets, run after their
// init and after every refresh of their option.
#include <cstring>
#include <string>

#include "panel/controller/controller-private.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"

using namespace telv::panel;

// The order matters: DataNameButtons uses the option's number, 0 or 1, directly as an index and
// greys out entry 1 when there is no file name.
const char *const g_dataname_button_name[3] = {"EnterName_radiobutton", "UseFileName_radiobutton",
                                               nullptr};
const char *const g_holdqueue_dataname_button_name[3] = {
    "HoldQueue_EnterName_RadioButton", "HoldQueue_UseFileName_RadioButton", nullptr};

namespace {

bool Is(const char *name, const char *expected) {
  // A null name matches nothing and must not reach strcmp.
  return name != nullptr && std::strcmp(name, expected) == 0;
}

std::string Current(const char *id_name) {
  GCharPtr value(GetCurrOpt(g_kelpan_data, GetModID(id_name), nullptr));
  // An absent option becomes empty text, which matches neither "Manual" nor "True", so ManualGrid
  // leaves its grid greyed out. The result is a copy because the GLib string is freed on return.
  return value ? value.get() : "";
}

// A grid of manual values is usable only while its mode is "Manual" and its
// switch is on.
void ManualGrid(const char *grid, const char *mode_id, const char *switch_id) {
  // Greying out comes first, so a failed test needs no branch of its own. The mode is compared
  // without regard to case but the switch exactly: "manual" with "True" enables the grid, "manual"
  // with "true" does not.
  SetWidgetSensitive(grid, 0);
  if (g_ascii_strcasecmp(Current(mode_id).c_str(), "Manual") == 0 && Current(switch_id) == "True")
    SetWidgetSensitive(grid, 1);
}

void TrimGrid() {
  ManualGrid("TrimWidth_grid", "ID_QXADJUSTTRIM", "ID_QXTRIMMING");
}

void CorrectGrid() {
  ManualGrid("CorrectWidth_grid", "ID_QXDISPLACEMENTCORRECTION", "ID_QXCREEP");
}

void DataNameButtons(KelpanData *store, int id, const char *const *table) {
  if (store != nullptr && store->file_name != nullptr) {
    SetWidgetSensitive(table[1], 1);
    int index = GetCurrOptInt(id, 0);
    // Another number has no button in the table, so the selection then stays as it is.
    if (index == 0 || index == 1) SetActiveRadioButton(table, index);
  } else {
    SetWidgetSensitive(table[1], 0);
    // Without a file name the second choice has nothing to use, so the first button is selected
    // whatever the option holds.
    SetActiveRadioButton(table, 0);
  }
}

// What the account check buttons follow: the running user's id (only user
// 0 may change accounting), whether the printer offers accounting at all,
// and whether job accounting and user authentication are switched on.
struct AccountState {
  int user_id, offered, job_account, user_auth;
};

AccountState ReadAccountState() {
  AccountState st{};
  // The fallback is a nonzero user, so an unknown user ID gives no right to change accounting.
  st.user_id = GetCurrOptInt(GetModID("ID_USERID"), 100);
  st.offered = GetCurrOptInt(kIdSpecialFunc, 0);
  // When accounting is not offered, both switches read as off, whatever the store still holds.
  st.job_account = st.offered != 0 ? GetCurrOptInt(kIdJobAccount, 0) : 0;
  st.user_auth = st.offered != 0 ? GetCurrOptInt(kIdUserAuthentication, 0) : 0;
  return st;
}

void JobAccountingButtons(const AccountState &st) {
  if (st.offered != 0) {
    SetActiveCheckButton("JobAccouting_checkbutton", st.job_account);
    if (st.job_account == 0) {
      // Switching job accounting off also clears the dependent option in the store, not just its
      // check button, so it does not come back set when accounting is switched on again.
      UpdateDataInt(kIdDisableJobAccountBw, 0);
      SetWidgetSensitive("DisableJobAccountingBW_checkbutton", 0);
      SetWidgetSensitive("JobAccount_button", 0);
      SetActiveCheckButton("DisableJobAccountingBW_checkbutton", 0);
    } else {
      SetActiveCheckButton("DisableJobAccountingBW_checkbutton",
                           GetCurrOptInt(kIdDisableJobAccountBw, 0));
      SetWidgetSensitive("DisableJobAccountingBW_checkbutton", 1);
      SetWidgetSensitive("JobAccount_button", 1);
    }
  }
  // This test must follow the block above, because it takes back the sensitivity given there. With
  // user 1000 and job accounting on, the buttons are first enabled and then greyed out.
  if (st.user_id != 0) {
    SetWidgetSensitive("JobAccouting_checkbutton", 0);
    SetWidgetSensitive("DisableJobAccountingBW_checkbutton", 0);
    SetWidgetSensitive("JobAccount_button", 0);
  } else {
    // Job accounting and user authentication exclude each other: user 0 can reach the
    // authentication box only while job accounting is off. UserAuthenticationButtons keeps the
    // opposite half of this rule.
    SetWidgetSensitive("UserAuthentication_checkbutton", st.job_account == 0);
  }
}

void UserAuthenticationButtons(const AccountState &st) {
  if (st.offered != 0) {
    SetActiveCheckButton("UserAuthentication_checkbutton", st.user_auth);
    // Job accounting takes precedence, so authentication is shown as off and locked even if its
    // option is on. Only the widgets change here; the store is not written.
    if (st.job_account == 1) {
      SetActiveCheckButton("UserAuthentication_checkbutton", 0);
      SetWidgetSensitive("UserAuthentication_checkbutton", 0);
      SetWidgetSensitive("UserAuthentication_button", 0);
    } else {
      SetWidgetSensitive("UserAuthentication_button", st.user_auth != 0);
    }
  }
  if (st.user_id == 0) {
    // This uses the stored authentication value read at the start, not the check button that may
    // just have been cleared above.
    SetWidgetSensitive("JobAccouting_checkbutton", st.user_auth == 0);
  } else {
    SetWidgetSensitive("UserAuthentication_checkbutton", 0);
    SetWidgetSensitive("UserAuthentication_button", 0);
  }
}

}  // namespace

extern "C" {

void ComboSpecialFunction(KelpanData *, const char *name) {
  // The saddle combo and the trim spin button both rerun the same grid rule, so the grid is right
  // whichever of them is refreshed last. The creep check button and the correction spin button do
  // the same for the other grid.
  if (Is(name, "SaddleSetting_combo")) TrimGrid();
}

void SpinbuttonSpecialFunction(KelpanData *, const char *name) {
  if (Is(name, "TrimWidth_spinbutton")) TrimGrid();
  if (Is(name, "CorrectWidth_spinbutton")) CorrectGrid();
}

void EntrySpecialFunction(KelpanData *, const char *name) {
  if (Is(name, "PassWd_entry") || Is(name, "JobAccountPassWD_entry") ||
      Is(name, "UserAuthenticationPassWD_entry"))
    SetEntryVisibility(name);
}

void RadiobuttonSpecialFunction(KelpanData *store, const char *name) {
  if (Is(name, "UseFileName_radiobutton"))
    DataNameButtons(store, kIdDataName, g_dataname_button_name);
  if (Is(name, "HoldQueue_UseFileName_RadioButton"))
    DataNameButtons(store, kIdHoldQueueDataName, g_holdqueue_dataname_button_name);
}

void CheckbuttonSpecialFunction(KelpanData *, const char *name) {
  if (Is(name, "CreepUse_checkbutton")) {
    CorrectGrid();
    return;
  }
  // The state is read anew for each call, so the rules work on the current store rather than on
  // what an earlier refresh saw.
  if (Is(name, "JobAccouting_checkbutton") || Is(name, "DisableJobAccountingBW_checkbutton"))
    JobAccountingButtons(ReadAccountState());
  else if (Is(name, "UserAuthentication_checkbutton"))
    UserAuthenticationButtons(ReadAccountState());
}

}  // extern "C"
