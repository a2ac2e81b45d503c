// Runs a program of the integration tests without a shell, shared by the
// gs and envelope tests.
#ifndef TELV_TESTS_INTEGRATION_RUN_PROGRAM_H
#define TELV_TESTS_INTEGRATION_RUN_PROGRAM_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace integration {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output (with standard error when merged)
};

// Environment changes for a child: a value of nullptr unsets the variable.
using EnvChanges = std::vector<std::pair<std::string, const char *>>;

// Runs a program without a shell and captures its standard output; with
// merge_stderr its standard error goes to the same pipe. preload, when not
// empty, becomes LD_PRELOAD of the child only.
inline RunResult RunProgram(const std::vector<std::string> &argv, const EnvChanges &env = {},
                            const std::string &preload = "", bool merge_stderr = false) {
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    return {};
  }
  if (pid == 0) {
    dup2(pipefd[1], 1);
    if (merge_stderr) dup2(pipefd[1], 2);
    for (const auto &[name, value] : env) {
      if (value == nullptr) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value, 1);
      }
    }
    if (!preload.empty()) {
      setenv("LD_PRELOAD", preload.c_str(), 1);
      // gs itself is not ours; only errors of the driver and module matter.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipefd[1]);
  RunResult r;
  char buf[65536];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace integration

#endif
