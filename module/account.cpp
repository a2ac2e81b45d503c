// The account lookups of StartOutput and the privilege handling around them.
#include "module/account.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "module/module-settings.h"
#include "module/table-lookup.h"

namespace telv::module {

namespace {

// Department IDs and passwords are numbers below this.
constexpr long long kDeptLimit = 10000000;

// A department ID or password read as a decimal number; 0 when out of range.
int64_t dept_number(const std::string &text) {
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  return (v < 0 || v >= kDeptLimit) ? 0 : v;
}

// Bounded copy into a 36-character field, terminated only when shorter.
void copy_field(char (&field)[JOB_PARAMS_NAME_LEN], const std::string &value) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, value.data(), std::min(value.size(), sizeof field));
}

void no_department(job_params *params) {
  params->dept_id = JOB_PARAMS_NO_DEPT;
  params->dept_password = 0;
}

// The black-and-white exemption: mono jobs on a colour device are not charged.
bool bw_exempt(const option_list *opts) {
  return option_is(opts, "QXDisableJobAccountingBW", "true") &&
         option_is(opts, "QXColorMode", "mono") && option_is(opts, "ColorDevice", "true");
}

std::optional<uid_t> uid_of(const char *name) {
  const struct passwd *pw = getpwnam(name);
  if (pw == nullptr) return std::nullopt;
  return pw->pw_uid;
}

}  // namespace

bool account_user_permitted(const AccountContext &ctx, const char *job_user) {
  if (ctx.real_uid == 0) return true;
  if (!ctx.filter_user.empty() && uid_of(ctx.filter_user.c_str()) == ctx.real_uid) return true;
  return uid_of(job_user) == ctx.real_uid;
}

void account_lookups_in(const option_list *opts, const AccountContext &ctx, job_params *params) {
  std::optional<std::string> job_user = option_value(opts, "QXJobUser");
  if (!job_user || ctx.queue == nullptr) {
    params->account_mode = ACCOUNT_NONE;
    no_department(params);
    return;
  }
  params->account_mode = read_account_status(ctx.dir, ctx.queue);

  // The user file is read at most once; a user the process may not speak for
  // is treated as having no account file.
  const char *user = job_user->c_str();
  AccountEntry entry;
  std::optional<bool> found;
  auto lookup = [&]() {
    if (!found)
      found =
          account_user_permitted(ctx, user) && read_account_entry(ctx.dir, user, ctx.queue, &entry);
    return *found;
  };

  switch (params->account_mode) {
    case ACCOUNT_DEPARTMENT:
      if (!bw_exempt(opts) && lookup()) {
        params->dept_id = dept_number(entry.dept_id);
        params->dept_password = dept_number(entry.dept_password);
      } else {
        no_department(params);
      }
      break;
    case ACCOUNT_USER_AUTH:
      // A failed lookup keeps what the fields held.
      if (lookup()) {
        no_department(params);
        copy_field(params->auth_user, entry.auth_user);
        copy_field(params->auth_password, entry.auth_password);
      }
      break;
    default:
      no_department(params);
      break;
  }

  if (option_is(opts, "QXJobExecMode", "secured") && lookup()) {
    copy_field(params->secured_user, entry.secured_user);
    copy_field(params->secured_password, entry.secured_password);
  }
}

int account_drop_privileges() {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) return -1;
  uid_t ru, eu, su;
  gid_t rg, eg, sg;
  if (getresuid(&ru, &eu, &su) != 0 || getresgid(&rg, &eg, &sg) != 0) return -1;
  if (ru != uid || eu != uid || su != uid || rg != gid || eg != gid || sg != gid) return -1;
  return 0;
}

int account_lookups(const option_list *opts, job_params *params) {
  AccountContext ctx;
  ctx.real_uid = getuid();
  ctx.dir = account_dir();
  ctx.filter_user = filter_user();
  ctx.queue = std::getenv("PRINTER");
  // Installed set-user-id, the module may read the protected account files;
  // otherwise this fails and the files are read as the submitting user.
  if (seteuid(0) != 0) {
    // Nothing to undo; the lookups run with the ids the process has.
  }
  account_lookups_in(opts, ctx, params);
  return account_drop_privileges();
}

}  // namespace telv::module
