// Running lpr and lpoptions as child processes of the panel's host.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "panel/submit/submit-private.h"

namespace telv::panel {

namespace {

// Closes every descriptor from 3 up. Runs in the child between fork and
// exec, so it only makes system calls.
void close_from_3() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
  long max = sysconf(_SC_OPEN_MAX);
  if (max < 0 || max > INT_MAX) max = 65536;
  for (int fd = 3; fd < max; ++fd) close(fd);
}

// The child's side: a clean process state for the program, then exec. The
// host may block or ignore signals; the program gets the defaults.
[[noreturn]] void exec_child(const char *path, char *const argv[]) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  close_from_3();
  execv(path, argv);
  _exit(127);
}

}  // namespace

int run_program(const char *path, const std::vector<std::string> &args) {
  if (!path || args.empty()) return -1;
  // Everything the child needs is built before the fork: the child of a
  // threaded host may not allocate.
  std::vector<char *> argv;
  argv.reserve(args.size() + 1);
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) exec_child(path, argv.data());

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

}  // namespace telv::panel
