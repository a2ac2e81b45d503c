// Exclusive creation of the module's files in the temporary directory.
#include "module/temp-file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace telv::module {

std::string temp_dir() {
  const char *dir = std::getenv("TMPDIR");
  return (dir != nullptr && *dir != '\0') ? dir : "/tmp";
}

int create_temp_file(const std::string &name, int access, mode_t mode, std::string *path) {
  std::string full = temp_dir() + "/" + name;
  int fd;
  do {
    fd = ::open(full.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && path != nullptr) *path = full;
  return fd;
}

int create_anonymous_temp_file() {
  const std::string dir = temp_dir();
  int fd;
  do {
    // With O_TMPFILE, O_EXCL means that the file can't be given a name later through linkat.
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return fd;
  // These errors can mean that O_TMPFILE is not supported: a kernel that does not know the flag
  // sees a directory opened for writing and reports EISDIR. Other errors, such as a missing
  // directory, end here.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  std::string pattern = dir + "/qxpkmod_XXXXXX";
  // mkostemp writes the chosen name over the X characters, so it needs a writable, terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.data());
  return fd;
}

}  // namespace telv::module
