// The text format of the account files (job accounting, user
// authentication, secured print), shared by the job module, which reads
// them when a job is printed, and the settings panel, which reads them when
// it builds its option model. Only the format lives here; where the files
// are and who may open them is each reader's business.
#ifndef TELV_COMMON_ACCOUNT_FORMAT_H
#define TELV_COMMON_ACCOUNT_FORMAT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace telv::account {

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

// Overwrites and empties a string that held a credential.
void wipe(std::string *s);

// Reads an opened account file to its end (at most 1 MB: account files are
// a few lines). The read buffer is wiped.
std::string read_account_content(int fd);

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

// Status of `queue` in the lines of a status file: the first line equal to
// "<queue>ON</queue>", "<queue>U_ON</queue>" or "<queue>OFF</queue>" gives
// 1, 2 or 0; no such line gives 0.
int parse_account_status(const std::vector<std::string> &lines, std::string_view queue);

// Reads the section of `queue` from the lines of a user file into `entry`:
// Base64 values of at most 512 characters are decoded and kept up to their
// first zero byte (a value that does not decode leaves the field as it
// was); plain values are cut at `max_plain` characters. True when the
// section's opening line was found.
bool parse_account_section(const std::vector<std::string> &lines, std::string_view queue,
                           std::size_t max_plain, AccountEntry *entry);

}  // namespace telv::account

#endif
