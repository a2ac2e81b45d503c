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

#include "common/option-list.h"
#include "module/job-params.h"

namespace telv::module {

// Account status of a queue.
enum AccountMode : int { ACCOUNT_NONE = 0, ACCOUNT_DEPARTMENT = 1, ACCOUNT_USER_AUTH = 2 };

// The credentials of one queue's section of a user file. Wiped when destroyed.
struct AccountEntry {
  std::string dept_id;
  std::string dept_password;
  std::string auth_user;
  std::string auth_password;
  std::string secured_user;
  std::string secured_password;

  AccountEntry() = default;
  AccountEntry(const AccountEntry &) = delete;
  AccountEntry &operator=(const AccountEntry &) = delete;
  ~AccountEntry();
};

// Splits file content into lines: a line ends at LF, CR or 0xFF; one LF or CR
// right after an LF or CR terminator belongs to it, and 0xFF takes the next
// byte along. A last line without terminator is kept.
std::vector<std::string> split_account_lines(std::string_view content);

// Decodes Base64 (standard alphabet). Line feeds are dropped; the remaining
// length must be a multiple of 4, else false. Characters outside the
// alphabet, "=" included, contribute no bits.
bool base64_decode(std::string_view text, std::string *out);

// True when `name` may name a user file: not empty, no "/", not "." or "..".
bool account_user_name_valid(std::string_view name);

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
