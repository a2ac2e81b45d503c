// Reading the account files: line splitting, Base64, the status file and a
// queue's section of a user file.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/base64.h"
#include "module/account.h"
#include "module/table-lookup.h"

namespace telv::module {

namespace {

// Longest path the account files may have.
constexpr std::size_t kMaxPath = 255;
// Account files are a few lines; anything bigger is not read past this.
constexpr std::size_t kMaxFileSize = 1 << 20;
// Longest Base64 text of a credential line that is decoded.
constexpr std::size_t kMaxBase64 = 512;
// Longest department ID or password taken from a line.
constexpr std::size_t kMaxPlain = 35;

void wipe(std::string *s) {
  if (!s->empty()) explicit_bzero(s->data(), s->size());
  s->clear();
}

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

// Reads a whole file (up to kMaxFileSize bytes).
std::string read_all(int fd) {
  std::string content;
  char buffer[4096];
  while (content.size() < kMaxFileSize) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  explicit_bzero(buffer, sizeof buffer);
  return content;
}

// Copies a decoded credential into `out` up to its first zero byte.
void assign_decoded(std::string_view base64, std::string *out) {
  std::string decoded;
  if (!base64_decode(base64.substr(0, kMaxBase64), &decoded)) return;
  wipe(out);
  out->assign(decoded.c_str());
  wipe(&decoded);
}

// Keys of a user file section and the entry field each one fills.
struct KeyRow {
  const char *key;
  std::string AccountEntry::*field;
  bool base64;
};
constexpr KeyRow kKeys[] = {
    {"u_id=", &AccountEntry::auth_user, true},
    {"u_password=", &AccountEntry::auth_password, true},
    {"s_id=", &AccountEntry::secured_user, true},
    {"s_password=", &AccountEntry::secured_password, true},
    {"id=", &AccountEntry::dept_id, false},
    {"password=", &AccountEntry::dept_password, false},
};

}  // namespace

AccountEntry::~AccountEntry() {
  for (const KeyRow &row : kKeys) wipe(&(this->*row.field));
}

std::vector<std::string> split_account_lines(std::string_view content) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < content.size()) {
    char c = content[i++];
    bool lf_or_cr = (c == '\n' || c == '\r');
    if (!lf_or_cr && c != '\xFF') {
      line.push_back(c);
      continue;
    }
    lines.push_back(std::move(line));
    line.clear();
    if (c == '\xFF') {
      if (i < content.size()) ++i;
    } else if (i < content.size() && (content[i] == '\n' || content[i] == '\r')) {
      ++i;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool base64_decode(std::string_view text, std::string *out) {
  std::size_t length = 0;
  for (char c : text)
    if (c != '\n') ++length;
  if (length % 4 != 0) return false;
  std::string decoded;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    int v = telv::base64_value(c);
    if (v < 0) continue;
    bits = ((bits << 6) | static_cast<unsigned>(v)) & 0xFFFFu;
    count += 6;
    if (count >= 8) {
      count -= 8;
      decoded.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  *out = std::move(decoded);
  return true;
}

bool account_user_name_valid(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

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
  struct StatusRow {
    const char *word;
    int mode;
  };
  static constexpr StatusRow kStatus[] = {
      {"ON", ACCOUNT_DEPARTMENT}, {"U_ON", ACCOUNT_USER_AUTH}, {"OFF", ACCOUNT_NONE}};
  std::string open_tag = "<" + std::string(queue) + ">";
  std::string close_tag = "</" + std::string(queue) + ">";
  for (const std::string &line : split_account_lines(read_all(file.fd))) {
    if (line.empty() || line[0] != '<') continue;
    for (const StatusRow &row : kStatus)
      if (line == open_tag + row.word + close_tag) return row.mode;
  }
  return ACCOUNT_NONE;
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
  std::string content = read_all(file.fd);
  std::vector<std::string> lines = split_account_lines(content);
  wipe(&content);
  std::string open_tag = "<" + std::string(queue) + ">";
  std::string close_tag = "</" + std::string(queue) + ">";
  bool found = false;
  for (std::string &line : lines) {
    if (!found) {
      found = (line == open_tag);
    } else if (line == close_tag) {
      break;
    } else {
      for (const KeyRow &row : kKeys) {
        if (line.compare(0, std::strlen(row.key), row.key) != 0) continue;
        std::string_view rest = std::string_view(line).substr(std::strlen(row.key));
        std::string &field = entry->*row.field;
        if (row.base64) {
          assign_decoded(rest, &field);
        } else {
          wipe(&field);
          field.assign(rest.substr(0, kMaxPlain));
        }
        break;
      }
    }
  }
  for (std::string &line : lines) wipe(&line);
  return found;
}

}  // namespace telv::module
