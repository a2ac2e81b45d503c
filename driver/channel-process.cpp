// Starting the job module and the bidirectional program: the probe, the three
// pipes, the argument vector and the child's descriptor set-up.
//
// Every descriptor the driver creates is close-on-exec, and the child marks
// all its inherited descriptors from 3 up close-on-exec before clearing the
// flag on exactly the ones it is given (the output descriptor and its three
// pipe ends). So a module inherits neither the driver ends of its own pipes
// nor those of another printer context's module: when a module dies, the
// driver sees the end of its response pipe instead of waiting forever.
#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "driver/channel-private.h"
#include "driver/channel.h"
#include "driver/module-paths.h"

namespace {

// Name under which the probe runs the module program.
constexpr const char *kProbeName = "qxpkmoduletelvr";
// Exit status of a started child whose program could not be run.
constexpr int kExecFailed = 255;
// Size of each formatted argument buffer (31 characters and the terminator).
constexpr int kArgSize = 32;

// Owns one descriptor; closes it when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd &operator=(UniqueFd &&other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd &) = delete;
  UniqueFd &operator=(const UniqueFd &) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Creates a close-on-exec pipe; false when the system refuses.
bool make_pipe(Pipe &p) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read_end.reset(fds[0]);
  p.write_end.reset(fds[1]);
  return true;
}

// Waits for `pid` to end, repeating interrupted waits. Returns waitpid's
// result (pid, or -1 e.g. when the host reaps children itself).
pid_t wait_child(pid_t pid, int *status) {
  pid_t r;
  do {
    r = waitpid(pid, status, 0);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Child side, between fork and exec: only async-signal-safe calls. Marks
// every descriptor from 3 up close-on-exec, clears the flag on the `keep`
// descriptors, runs the program and, when that fails, reports errno on
// `status_fd` and ends with `fail_status`.
[[noreturn]] void exec_child(const char *path, char *const argv[], const int *keep, int nkeep,
                             int status_fd, int fail_status) {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    struct rlimit lim {};
    rlim_t top = 1024;
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) top = lim.rlim_cur;
    for (rlim_t fd = 3; fd < top; ++fd) {
      int flags = fcntl(static_cast<int>(fd), F_GETFD);
      if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
  }
  for (int i = 0; i < nkeep; ++i) {
    int flags = fcntl(keep[i], F_GETFD);
    if (flags >= 0) fcntl(keep[i], F_SETFD, flags & ~FD_CLOEXEC);
  }
  execv(path, argv);
  int err = errno;
  ssize_t ignored = write(status_fd, &err, sizeof err);
  (void)ignored;
  _exit(fail_status);
}

// Parent side: reads the exec status pipe until the child has run its
// program (end of pipe) or reported a failure. True when the exec failed.
bool exec_failed(int status_fd) {
  int err = 0;
  return telv::read_all(status_fd, &err, sizeof err) == static_cast<long>(sizeof err);
}

// Starts `path` with the channel arguments (and `opt_list` as a seventh
// argument when given) and hands back the driver's pipe ends.
int create_process(const char *path, int *pid, int *cmd_fd, int *res_fd, int *data_fd, int format,
                   int output_fd, const char *opt_list) {
  if (pid == nullptr || cmd_fd == nullptr || res_fd == nullptr || data_fd == nullptr) return -1;

  Pipe cmd, res, data, status;
  if (!make_pipe(cmd)) return -1;   // "Pipe Create Error1 \n"
  if (!make_pipe(res)) return -1;   // "Pipe Create Error2 \n"
  if (!make_pipe(data)) return -1;  // "Pipe Create Error3 \n"
  if (!make_pipe(status)) return -1;

  // The argument vector is prepared before the fork: the child of a possibly
  // multi-threaded host must not allocate.
  std::array<std::array<char, kArgSize>, 5> args{};
  std::snprintf(args[0].data(), kArgSize, "--format=%d", format);
  std::snprintf(args[1].data(), kArgSize, "--output=%d", output_fd);
  std::snprintf(args[2].data(), kArgSize, "--cmd_fd=%d", cmd.read_end.get());
  std::snprintf(args[3].data(), kArgSize, "--res_fd=%d", res.write_end.get());
  std::snprintf(args[4].data(), kArgSize, "--dat_fd=%d", data.read_end.get());
  std::string opt_arg;
  if (opt_list != nullptr) opt_arg = std::string("--opt_list=") + opt_list;
  std::string path_copy(path);
  std::array<char *, 8> argv{path_copy.data(), args[0].data(), args[1].data(), args[2].data(),
                             args[3].data(),   args[4].data(), nullptr,        nullptr};
  if (opt_list != nullptr) argv[6] = opt_arg.data();
  const int keep[4] = {output_fd, cmd.read_end.get(), res.write_end.get(), data.read_end.get()};

  pid_t child = fork();
  if (child < 0) return -1;  // "Fork Error: \n"
  if (child == 0) {
    // The driver's own ends are close-on-exec already; closing them here
    // keeps the child's table tidy even before the exec.
    ::close(cmd.write_end.get());
    ::close(res.read_end.get());
    ::close(data.write_end.get());
    ::close(status.read_end.get());
    exec_child(path_copy.c_str(), argv.data(), keep, 4, status.write_end.get(), kExecFailed);
  }

  status.write_end.reset();
  cmd.read_end.reset();
  res.write_end.reset();
  data.read_end.reset();
  if (exec_failed(status.read_end.get())) {  // "exec Error \n"
    int st = 0;
    wait_child(child, &st);
    return -1;
  }
  *pid = child;
  *cmd_fd = cmd.write_end.release();
  *res_fd = res.read_end.release();
  *data_fd = data.write_end.release();
  return 0;
}

}  // namespace

extern "C" {

int qxprocCanExecModule(void) {
  Pipe status;
  if (!make_pipe(status)) return -1;
  std::string path(telv::module_program_path());
  std::string name(kProbeName);
  std::array<char *, 2> argv{name.data(), nullptr};

  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(status.read_end.get());
    exec_child(path.c_str(), argv.data(), nullptr, 0, status.write_end.get(), QXPROC_PROBE_MISSING);
  }
  status.write_end.reset();
  bool failed = exec_failed(status.read_end.get());
  int st = 0;
  // When the host reaps children itself the wait fails; the status pipe
  // still tells whether the program ran.
  if (wait_child(child, &st) == child && WIFEXITED(st) && WEXITSTATUS(st) == QXPROC_PROBE_MISSING)
    return 0;
  return failed ? 0 : 1;
}

int qxprocCreateProcess(int *pid, int *cmd_fd, int *res_fd, int *data_fd, int format,
                        int output_fd) {
  return create_process(telv::module_program_path(), pid, cmd_fd, res_fd, data_fd, format,
                        output_fd, nullptr);
}

int qxprocCreateProcess_BIDI(int *pid, int *cmd_fd, int *res_fd, int *data_fd, int format,
                             int output_fd, const char *option_list_text) {
  return create_process(telv::bidi_program_path(), pid, cmd_fd, res_fd, data_fd, format, output_fd,
                        option_list_text != nullptr ? option_list_text : "");
}

}  // extern "C"
