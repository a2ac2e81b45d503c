// Reading the account files (job accounting, user authentication, secured
// print) and the account lookups of StartOutput.
//
// The files live in the account directory (a build setting): "status" holds
// one line per print queue with its accounting status, "<user>.conf" one
// section per queue with that user's credentials. The lookup runs with a
// raised effective user id and picks a file by a name taken from the job, so
// it refuses symbolic links, files not owned by the user they name (or root),
// files writable by group or others, and names the submitting process may
// not claim. Credentials never reach any message.
#ifndef TELV_MODULE_ACCOUNT_H
#define TELV_MODULE_ACCOUNT_H

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/account-format.h"
#include "common/option-list.h"
#include "module/job-params.h"

namespace telv::module {

// The account file format is shared with the settings panel.
using telv::account::ACCOUNT_DEPARTMENT;
using telv::account::ACCOUNT_NONE;
using telv::account::ACCOUNT_USER_AUTH;
using telv::account::account_user_name_valid;
using telv::account::AccountEntry;
using telv::account::AccountMode;
using telv::account::base64_decode;
using telv::account::split_account_lines;
using telv::account::wipe;

// Status of `queue` in the status file of `dir`: the first line equal to
// "<queue>ON</queue>", "<queue>U_ON</queue>" or "<queue>OFF</queue>" gives
// 1, 2 or 0; no such line or no readable file gives 0.
int read_account_status(const std::string &dir, std::string_view queue);

// Reads the section of `queue` from the user file of `user` in `dir` into
// `entry`. True when the section's opening line was found. The file must be
// a regular file (no symbolic link) owned by that user or by root and not
// writable by group or others.
bool read_account_entry(const std::string &dir, const std::string &user, std::string_view queue,
                        AccountEntry *entry);

// Who asks for a lookup and where: the module's real uid, the account
// directory, the print system's filter user and the queue name (PRINTER).
struct AccountContext {
  uid_t real_uid = 0;
  std::string dir;
  std::string filter_user;
  const char *queue = nullptr;
};

// True when a process with `real_uid` may use the credentials of `job_user`:
// it is root, the filter user, or that user.
bool account_user_permitted(const AccountContext &ctx, const char *job_user);

// The account lookups without any change of privileges: fills dept_id,
// dept_password, account_mode and the four credential fields of `params`
// from QXJobUser, QXJobExecMode and the accounting options.
void account_lookups_in(const option_list *opts, const AccountContext &ctx, job_params *params);

// The account lookups of StartOutput: raises the effective uid for the
// lookups, then sets every user and group id to the real one for good.
// Returns 0, or -1 when the ids could not be dropped: the caller must then
// end the job.
int account_lookups(const option_list *opts, job_params *params);

// Sets real, effective and saved user and group ids to the real ones and
// checks the result. 0 on success, -1 otherwise.
int account_drop_privileges();

}  // namespace telv::module

#endif
