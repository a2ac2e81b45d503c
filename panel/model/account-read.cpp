// Reading the account files for the option model: the queue's accounting
// status and the running user's credentials for the queue. The format is
// shared with the job module (common/account-format), and so are the rules
// about which files are trusted: the panel shows what a job would use.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/account-format.h"
#include "panel/model/model-private.h"

using namespace telv::panel;
using namespace telv::account;

namespace {

constexpr std::size_t kMaxPath = 255;

// Nobody but the directory's owner may replace its files (a shared
// directory must be sticky). The job module also wants root to own it; the
// panel, which only shows what a job would use, leaves the owner aside so
// that a build-tree directory written by an ordinary user reads too.
bool directory_trusted(const std::string &dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

// The lines of a regular file in the account directory (no symbolic link)
// that `owner_ok` accepts the owner of and that only its owner can change:
// the files the job module would read for the same queue and user.
template <typename OwnerOk>
bool read_account_file(const std::string &name, OwnerOk owner_ok, std::vector<std::string> *lines) {
  std::string dir = account_dir();
  std::string path = dir + "/" + name;
  if (path.size() > kMaxPath || !directory_trusted(dir)) return false;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool trusted = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && owner_ok(st.st_uid) &&
                 (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  std::string content;
  if (trusted) content = read_account_content(fd);
  close(fd);
  *lines = split_account_lines(content);
  wipe(&content);
  return trusted;
}

void wipe_lines(std::vector<std::string> *lines) {
  for (std::string &l : *lines) wipe(&l);
}

// Copies a credential into an output of `size` bytes, cut so that the
// terminator fits. A null output is skipped.
void put(char *out, int size, const std::string &value) {
  if (out && size > 0) copy_field(out, static_cast<std::size_t>(size), value.c_str());
}

}  // namespace

extern "C" {

TELV_EXPORT int check_account_status(const char *queue) {
  if (!queue) return 0;
  std::vector<std::string> lines;
  // Only root decides which queue is accounted.
  if (!read_account_file(
          "status", [](uid_t uid) { return uid == 0; }, &lines))
    return 0;
  return parse_account_status(lines, queue);
}

TELV_EXPORT int get_account_conf(const char *queue, const char *user, char *dept_id,
                                 char *dept_passwd, char *auth_id, char *auth_passwd,
                                 char *secured_id, char *secured_passwd, int size) {
  if (!queue || !user || !account_user_name_valid(user)) return 0;
  std::vector<std::string> lines;
  // Written by root or by the user it names: no one else may plant
  // credentials that would be charged to this user.
  auto owner_ok = [user](uid_t uid) {
    const struct passwd *pw = getpwnam(user);
    return uid == 0 || (pw != nullptr && pw->pw_uid == uid);
  };
  if (!read_account_file(std::string(user) + ".conf", owner_ok, &lines)) return 0;
  // Outputs keep their value unless the section sets it: start from them.
  AccountEntry entry;
  auto from = [size](const char *out) {
    return out ? std::string(out, strnlen(out, size > 0 ? size : 0)) : "";
  };
  entry.dept_id = from(dept_id);
  entry.dept_password = from(dept_passwd);
  entry.auth_user = from(auth_id);
  entry.auth_password = from(auth_passwd);
  entry.secured_user = from(secured_id);
  entry.secured_password = from(secured_passwd);
  bool found = parse_account_section(lines, queue,
                                     size > 0 ? static_cast<std::size_t>(size - 1) : 0, &entry);
  wipe_lines(&lines);
  put(dept_id, size, entry.dept_id);
  put(dept_passwd, size, entry.dept_password);
  put(auth_id, size, entry.auth_user);
  put(auth_passwd, size, entry.auth_password);
  put(secured_id, size, entry.secured_user);
  put(secured_passwd, size, entry.secured_password);
  return found ? 1 : 0;
}

TELV_EXPORT int check_job_account(const char *queue, const char *user, char *dept_id,
                                  char *dept_passwd, char *auth_id, char *auth_passwd,
                                  char *secured_id, char *secured_passwd, int size) {
  int status = check_account_status(queue);
  if (status == ACCOUNT_DEPARTMENT || status == ACCOUNT_USER_AUTH)
    get_account_conf(queue, user, dept_id, dept_passwd, auth_id, auth_passwd, secured_id,
                     secured_passwd, size);
  return status;
}

}  // extern "C"
