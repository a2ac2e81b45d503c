// Child processes of the filter and the recognition of its input.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/cups-filter/filter.h"

extern char **environ;

namespace telv::filter {
namespace {

volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_canceled = 0;

// cupsd cancels a job by sending SIGTERM to its filters; the programs the
// filter started must stop as well.
void on_sigterm(int) {
  g_canceled = 1;
  if (g_child > 0) kill(static_cast<pid_t>(g_child), SIGTERM);
}

}  // namespace

void install_cancel_handler() {
  struct sigaction action {};
  action.sa_handler = on_sigterm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  // A reader that goes away must give a write error, not kill the filter.
  signal(SIGPIPE, SIG_IGN);
}

bool cancel_requested() {
  return g_canceled != 0;
}

int run_program(const std::vector<std::string> &argv, int stdout_fd,
                const std::vector<std::string> &extra_env) {
  if (argv.empty()) return -1;
  std::vector<char *> args;
  for (const auto &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);

  std::vector<char *> env;
  for (char **entry = environ; *entry; entry++) env.push_back(*entry);
  for (const auto &entry : extra_env) env.push_back(const_cast<char *>(entry.c_str()));
  env.push_back(nullptr);

  // Everything the child needs is prepared before fork: between fork and
  // exec only async-signal-safe calls are made.
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (stdout_fd >= 0 && stdout_fd != STDOUT_FILENO) {
      if (dup2(stdout_fd, STDOUT_FILENO) < 0) _exit(127);
    }
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  g_child = pid;
  if (g_canceled) kill(pid, SIGTERM);
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  g_child = 0;
  if (done < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

DocumentKind sniff_document(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DocumentKind::kUnknown;
  char head[1024];
  ssize_t n;
  do {
    n = read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n < 0) return DocumentKind::kUnknown;
  if (n == 0) return DocumentKind::kEmpty;

  // Skip what may precede the header: white space, a Ctrl-D that ends a
  // previous PostScript job, and a byte-order mark some programs write.
  ssize_t at = 0;
  if (n >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) at = 3;
  while (at < n && (head[at] == '\x04' || head[at] == ' ' || head[at] == '\t' || head[at] == '\r' ||
                    head[at] == '\n')) {
    at++;
  }
  if (at == n) return DocumentKind::kEmpty;
  if (n - at >= 5 && std::memcmp(head + at, "%PDF-", 5) == 0) return DocumentKind::kPdf;
  if (n - at >= 2 && std::memcmp(head + at, "%!", 2) == 0) return DocumentKind::kPostScript;
  return DocumentKind::kUnknown;
}

}  // namespace telv::filter
