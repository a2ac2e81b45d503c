// Fuzzes the job module's command loop with arbitrary frame bytes: the input
// is split into the command pipe and the data pipe; responses and the
// envelope go to /dev/null. The loop must end (never hang, never crash) once
// the pipes reach their end.
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "module/main-loop.h"

namespace {

std::string scratch_dir;

// Removes what a run left in the scratch folder, but not the folder itself
// (level 0): removing and making it again on every run costs two more
// system calls for nothing.
int remove_entry(const char *path, const struct stat *, int, struct FTW *where) {
  return where->level == 0 ? 0 : remove(path);
}

// Writes bytes into a new pipe and returns its read end (write end closed).
int pipe_with(const uint8_t *data, size_t size) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) abort();
  size_t off = 0;
  while (off < size) {
    ssize_t n = write(fds[1], data + off, size - off);
    if (n <= 0) abort();
    off += static_cast<size_t>(n);
  }
  close(fds[1]);
  return fds[0];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Debug copies and collation files go to a private folder, emptied per run.
  char tmpl[] = "/tmp/telv-fuzz-module-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) abort();
  scratch_dir = tmpl;
  setenv("TMPDIR", tmpl, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Both pipes must hold their bytes without a reader: stay below 64 KiB.
  if (size < 2 || size > 60000) return 0;
  size_t split = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
  const uint8_t *cmd = data + 2;
  size_t cmd_size = split;
  const uint8_t *dat = cmd + cmd_size;
  size_t dat_size = size - 2 - cmd_size;

  int cmd_fd = pipe_with(cmd, cmd_size);
  int dat_fd = pipe_with(dat, dat_size);
  int res_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int out_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);

  std::string args[] = {"qxpkmoduletelvr",
                        "--format=0",
                        "--output=" + std::to_string(out_fd),
                        "--cmd_fd=" + std::to_string(cmd_fd),
                        "--res_fd=" + std::to_string(res_fd),
                        "--dat_fd=" + std::to_string(dat_fd)};
  char *argv[7];
  for (int i = 0; i < 6; ++i) argv[i] = args[i].data();
  argv[6] = nullptr;
  telv::module::module_main(6, argv);

  close(cmd_fd);
  close(dat_fd);
  close(res_fd);
  close(out_fd);
  nftw(scratch_dir.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
  return 0;
}
