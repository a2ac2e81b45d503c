// Exclusive creation of the module's files in the temporary directory.
#include "module/temp-file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>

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

}  // namespace telv::module
