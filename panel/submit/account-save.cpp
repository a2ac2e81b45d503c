// Writing the account settings of the option model before a print or a
// store of defaults: the queue's status (superuser only) and the running
// user's credentials, each only when it changed since the model was built.
#include <unistd.h>

#include <cstring>
#include <string>

#include "panel/model/model-private.h"
#include "panel/submit/submit-private.h"

namespace telv::panel {

namespace {

bool differ(const char *a, const char *b) {
  return ChangedJobAccount(a, b, nullptr, nullptr) == 1;
}

// Remembers what was written as the state read at load time, so that the
// next print does not write it again.
void mark_saved(JobAccount *a) {
  copy_field(a->id_read, sizeof a->id_read, a->id);
  copy_field(a->passwd_read, sizeof a->passwd_read, a->passwd);
  copy_field(a->usr_name_read, sizeof a->usr_name_read, a->usr_name);
  copy_field(a->usr_name_auth_read, sizeof a->usr_name_auth_read, a->usr_name);
  copy_field(a->usr_password_read, sizeof a->usr_password_read, a->usr_password);
  copy_field(a->secured_passwd_read, sizeof a->secured_passwd_read, a->secured_passwd);
}

}  // namespace

AccountSave save_job_account(KelpanData *store) {
  if (!store || !store->curr_printer || !store->ppd_opt || !store->ppd_opt->job_account)
    return AccountSave::kNothing;
  JobAccount *a = store->ppd_opt->job_account;
  const char *queue = store->curr_printer;
  int status = a->use_userauth ? 2 : a->show_account ? 1 : 0;

  std::string user = getuid() == 0 ? "root" : current_user_name();
  if (user.empty()) return AccountSave::kFailed;
  if (getuid() == 0 &&
      (a->show_account != a->show_account_read || a->use_userauth != a->use_userauth_read)) {
    if (save_account_status(queue, status) != 0) return AccountSave::kFailed;
    a->show_account_read = a->show_account;
    a->use_userauth_read = a->use_userauth;
  }
  if (!a->show_account && !a->use_userauth && (!a->usr_name[0] || !a->secured_passwd[0]))
    return AccountSave::kNothing;

  bool changed = differ(a->id, a->id_read) || differ(a->passwd, a->passwd_read);
  if (a->support_userauth)
    changed = changed || differ(a->usr_name, a->usr_name_auth_read) ||
              differ(a->usr_password, a->usr_password_read);
  if (a->support_secured)
    changed = changed || differ(a->usr_name, a->usr_name_read) ||
              differ(a->secured_passwd, a->secured_passwd_read);
  if (!changed) return AccountSave::kNothing;

  const char *auth_id = a->support_userauth ? a->usr_name : nullptr;
  const char *auth_pw = a->support_userauth ? a->usr_password : nullptr;
  const char *sec_id = a->support_secured ? a->usr_name : nullptr;
  const char *sec_pw = a->support_secured ? a->secured_passwd : nullptr;
  if (save_account_conf(queue, user.c_str(), a->id, a->passwd, auth_id, auth_pw, sec_id, sec_pw,
                        0) != 0)
    return AccountSave::kFailed;
  mark_saved(a);
  return AccountSave::kSaved;
}

}  // namespace telv::panel

extern "C" {

TELV_EXPORT int SaveJobAccount(KelpanData *store) {
  if (!store || !store->curr_printer || !store->ppd_opt || !store->ppd_opt->job_account) return 0;
  return telv::panel::save_job_account(store) == telv::panel::AccountSave::kFailed ? 0 : 1;
}

}  // extern "C"
