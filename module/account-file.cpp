// Opening the account files for the module: no symbolic links, only regular
// files owned by their user; the format itself is common/account-format.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "module/account.h"
#include "module/table-lookup.h"

namespace telv::module {

using telv::account::parse_account_section;
using telv::account::parse_account_status;
using telv::account::read_account_content;

namespace {

// Longest path the account files may have.
constexpr std::size_t kMaxPath = 255;
// Longest department ID or password taken from a line.
constexpr std::size_t kMaxPlain = 35;

// Owns a descriptor.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// Opens `path` for reading without following a symbolic link and without
// blocking on a FIFO. On failure errno tells why.
bool open_nofollow(const std::string &path, Fd *file, struct stat *st) {
  file->fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file->fd < 0) return false;
  if (fstat(file->fd, st) != 0) return false;
  return true;
}

// True when the account directory is a directory (no symbolic link) owned
// by root that nobody else can change, or that others may only add to under
// the sticky bit (mode 1733: users create their own files, which nobody else
// can then remove or replace).
bool directory_trusted(const std::string &dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

}  // namespace

int read_account_status(const std::string &dir, std::string_view queue) {
  std::string path = dir + "/status";
  if (path.size() > kMaxPath) return ACCOUNT_NONE;
  if (!directory_trusted(dir)) return ACCOUNT_NONE;
  Fd file;
  struct stat st {};
  // Only root decides which queue is accounted.
  if (!open_nofollow(path, &file, &st) || !S_ISREG(st.st_mode) || st.st_uid != 0 ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return ACCOUNT_NONE;
  return parse_account_status(split_account_lines(read_account_content(file.fd)), queue);
}

bool read_account_entry(const std::string &dir, const std::string &user, std::string_view queue,
                        AccountEntry *entry) {
  if (!account_user_name_valid(user)) return false;
  std::string path = dir + "/" + user + ".conf";
  if (path.size() > kMaxPath || !directory_trusted(dir)) return false;
  Fd file;
  struct stat st {};
  if (!open_nofollow(path, &file, &st)) {
    if (errno != ENOENT && errno != ENOTDIR)
      std::fprintf(stderr, "qxpkmodule: read file path = [%s][%s]\n", path.c_str(),
                   std::strerror(errno));
    return false;
  }
  // Only the user the file names (or root) may have written it, and nobody
  // else may be able to change it: otherwise another user could plant
  // credentials that the printer would charge to this one.
  const struct passwd *pw = getpwnam(user.c_str());
  bool owner_ok = st.st_uid == 0 || (pw != nullptr && st.st_uid == pw->pw_uid);
  if (!S_ISREG(st.st_mode) || !owner_ok || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    std::fprintf(stderr, "qxpkmodule: read file path = [%s][%s]\n", path.c_str(),
                 "not a regular file owned by its user, or writable by others");
    return false;
  }
  std::string content = read_account_content(file.fd);
  std::vector<std::string> lines = split_account_lines(content);
  wipe(&content);
  bool found = parse_account_section(lines, queue, kMaxPlain, entry);
  for (std::string &line : lines) wipe(&line);
  return found;
}

}  // namespace telv::module
