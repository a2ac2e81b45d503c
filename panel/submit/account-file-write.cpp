// Replacing an account file safely: the old file is opened without
// following links and must be a regular file of the expected owner; the new
// content goes to a uniquely named file created exclusively in the same
// directory, is written completely and synced, and is then renamed over the
// old file. On any failure the old file stays and our new file is removed.
#include "panel/submit/account-file-write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/account-format.h"

namespace telv::panel {

namespace {

constexpr std::size_t kMaxFileSize = 1 << 20;
constexpr int kNameAttempts = 16;

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// Writes all of `data`, going on after short writes and interruptions.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A name for our new file that nobody can have guessed in advance.
std::string random_suffix() {
  unsigned char bytes[8] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string s;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    s += hex;
  }
  return s;
}

}  // namespace

ReadResult read_owned_file(const std::string &path, uid_t owner, std::string *content) {
  content->clear();
  Fd file;
  file.fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kRefused;
  struct stat st {};
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != owner)
    return ReadResult::kRefused;
  char buffer[4096];
  while (true) {
    ssize_t n = read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      explicit_bzero(buffer, sizeof buffer);
      telv::account::wipe(content);
      return ReadResult::kRefused;
    }
    if (n == 0) break;
    content->append(buffer, static_cast<std::size_t>(n));
    if (content->size() > kMaxFileSize) {
      explicit_bzero(buffer, sizeof buffer);
      telv::account::wipe(content);
      return ReadResult::kRefused;
    }
  }
  explicit_bzero(buffer, sizeof buffer);
  return ReadResult::kRead;
}

bool replace_file(const std::string &dir, const std::string &name, std::string_view content,
                  mode_t mode) {
  std::string target = dir + "/" + name;
  std::string temp;
  Fd file;
  for (int i = 0; i < kNameAttempts && file.fd < 0; ++i) {
    temp = target + "." + random_suffix();
    file.fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file.fd < 0 && errno != EEXIST) return false;
  }
  if (file.fd < 0) return false;
  // The mode is exact whatever the host's umask is.
  bool ok = fchmod(file.fd, mode) == 0 && write_all(file.fd, content) && fsync(file.fd) == 0;
  int fd = file.fd;
  file.fd = -1;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  Fd directory;
  directory.fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory.fd >= 0) fsync(directory.fd);
  return true;
}

}  // namespace telv::panel
