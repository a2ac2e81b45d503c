// The account lookups of StartOutput and the privilege handling around them.
#include "module/account.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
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

namespace {

bool is_filter_user(const AccountContext &ctx) {
  return !ctx.filter_user.empty() && uid_of(ctx.filter_user.c_str()) == ctx.real_uid;
}

}  // namespace

bool account_user_permitted(const AccountContext &ctx, const char *job_user) {
  if (ctx.real_uid == 0) return true;
  // The filter user speaks only for the user the print system authenticated
  // (handed over in the environment, out of the document's reach); any
  // other caller only for itself.
  if (is_filter_user(ctx))
    return !ctx.authenticated_user.empty() && ctx.authenticated_user == job_user;
  return uid_of(job_user) == ctx.real_uid;
}

namespace {

// Fills the accounting fields of `params` from the queue's `status` and the
// job user's section, which `read_entry` reads at most once, on demand.
template <typename ReadEntry>
void apply_lookups(const option_list *opts, const std::string &job_user, int status,
                   ReadEntry read_entry, job_params *params) {
  params->account_mode = status;
  AccountEntry entry;
  std::optional<bool> found;
  auto lookup = [&]() {
    if (!found) found = read_entry(job_user, &entry);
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

void no_accounting(job_params *params) {
  params->account_mode = ACCOUNT_NONE;
  no_department(params);
}

// What a process other than root's may use, read before any input while
// the process still had the privileges of its owner: the queue's status and
// the section of the one user it may speak for.
struct AccountSnapshot {
  bool queue_known = false;
  int status = ACCOUNT_NONE;
  std::string user;
  bool found = false;
  AccountEntry entry;
};

std::unique_ptr<AccountSnapshot> g_snapshot;

AccountContext process_context() {
  AccountContext ctx;
  ctx.real_uid = getuid();
  ctx.dir = account_dir();
  ctx.filter_user = filter_user();
  ctx.queue = std::getenv("PRINTER");
  const char *authenticated = std::getenv(kAuthUserVariable);
  if (authenticated != nullptr) ctx.authenticated_user = authenticated;
  return ctx;
}

// The one user whose credentials a caller other than root may use: for the
// filter user the authenticated user (or none), else the caller itself.
std::string permitted_user(const AccountContext &ctx) {
  if (is_filter_user(ctx)) return ctx.authenticated_user;
  const struct passwd *pw = getpwuid(ctx.real_uid);
  return pw != nullptr ? pw->pw_name : "";
}

void copy_entry(const AccountEntry &from, AccountEntry *to) {
  to->dept_id = from.dept_id;
  to->dept_password = from.dept_password;
  to->auth_user = from.auth_user;
  to->auth_password = from.auth_password;
  to->secured_user = from.secured_user;
  to->secured_password = from.secured_password;
}

}  // namespace

void account_lookups_in(const option_list *opts, const AccountContext &ctx, job_params *params) {
  std::optional<std::string> job_user = option_value(opts, "QXJobUser");
  if (!job_user || ctx.queue == nullptr) return no_accounting(params);
  // A user the process may not speak for is treated as having no file.
  apply_lookups(
      opts, *job_user, read_account_status(ctx.dir, ctx.queue),
      [&](const std::string &user, AccountEntry *entry) {
        return account_user_permitted(ctx, user.c_str()) &&
               read_account_entry(ctx.dir, user, ctx.queue, entry);
      },
      params);
}

void account_prepare() {
  g_snapshot.reset();
  AccountContext ctx = process_context();
  if (ctx.real_uid == 0) return;  // root reads at StartOutput, for any user
  auto snapshot = std::make_unique<AccountSnapshot>();
  if (ctx.queue != nullptr) {
    snapshot->queue_known = true;
    snapshot->status = read_account_status(ctx.dir, ctx.queue);
    snapshot->user = permitted_user(ctx);
    if (!snapshot->user.empty())
      snapshot->found = read_account_entry(ctx.dir, snapshot->user, ctx.queue, &snapshot->entry);
  }
  g_snapshot = std::move(snapshot);
}

void account_lookups(const option_list *opts, job_params *params) {
  if (!g_snapshot) return account_lookups_in(opts, process_context(), params);
  std::optional<std::string> job_user = option_value(opts, "QXJobUser");
  if (!job_user || !g_snapshot->queue_known) return no_accounting(params);
  const AccountSnapshot &snapshot = *g_snapshot;
  apply_lookups(
      opts, *job_user, snapshot.status,
      [&](const std::string &user, AccountEntry *entry) {
        if (!snapshot.found || user != snapshot.user) return false;
        copy_entry(snapshot.entry, entry);
        return true;
      },
      params);
}

}  // namespace telv::module
