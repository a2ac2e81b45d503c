// Test helper: runs the module program over real pipes the way the driver
// does and speaks its channel protocol.
#ifndef TELV_TESTS_MODULE_MODULE_PROCESS_H
#define TELV_TESTS_MODULE_MODULE_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace module_test {

using Bytes = std::vector<uint8_t>;

struct Response {
  int16_t id = 0;
  int16_t result = 0;
  Bytes payload;
};

// How long a test waits for the module before it counts as hung.
constexpr int kHangGuardMs = 20000;

class ModuleProcess {
 public:
  // Starts `program` with the three pipes and `output_fd` as "--output=".
  // `env` entries are set in the child (an empty value unsets the variable).
  ModuleProcess(const std::string &program, int output_fd,
                const std::map<std::string, std::string> &env = {}, int format = 0) {
    int cmd[2], res[2], dat[2];
    if (pipe2(cmd, O_CLOEXEC) != 0 || pipe2(res, O_CLOEXEC) != 0 || pipe2(dat, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto &[key, value] : env) {
        if (value.empty())
          unsetenv(key.c_str());
        else
          setenv(key.c_str(), value.c_str(), 1);
      }
      for (int fd : {cmd[0], res[1], dat[0], output_fd}) fcntl(fd, F_SETFD, 0);
      std::string a1 = "--format=" + std::to_string(format);
      std::string a2 = "--output=" + std::to_string(output_fd);
      std::string a3 = "--cmd_fd=" + std::to_string(cmd[0]);
      std::string a4 = "--res_fd=" + std::to_string(res[1]);
      std::string a5 = "--dat_fd=" + std::to_string(dat[0]);
      execl(program.c_str(), program.c_str(), a1.c_str(), a2.c_str(), a3.c_str(), a4.c_str(),
            a5.c_str(), static_cast<char *>(nullptr));
      _exit(255);
    }
    close(cmd[0]);
    close(res[1]);
    close(dat[0]);
    cmd_ = cmd[1];
    res_ = res[0];
    dat_ = dat[1];
  }

  ~ModuleProcess() {
    close_command_pipe();
    close_data_pipe();
    if (res_ >= 0) close(res_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }

  bool send_raw(const Bytes &bytes) { return write_all(cmd_, bytes.data(), bytes.size()); }

  bool send(int16_t id, const Bytes &payload = {}) {
    Bytes frame{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return send_raw(frame);
  }

  // Sends an attribute string with its terminating zero.
  bool send_text(int16_t id, const std::string &text) {
    Bytes payload(text.begin(), text.end());
    payload.push_back(0);
    return send(id, payload);
  }

  bool send_data_bytes(const Bytes &data) { return write_all(dat_, data.data(), data.size()); }

  // Reads one response frame; nothing when the pipe ends or nothing comes.
  std::optional<Response> response() {
    Bytes head(6);
    if (!read_exact(res_, head.data(), 6)) return std::nullopt;
    Response r;
    r.id = static_cast<int16_t>(head[0] | (head[1] << 8));
    r.result = static_cast<int16_t>(head[2] | (head[3] << 8));
    int16_t len = static_cast<int16_t>(head[4] | (head[5] << 8));
    if (len > 0) {
      r.payload.resize(static_cast<size_t>(len));
      if (!read_exact(res_, r.payload.data(), r.payload.size())) return std::nullopt;
    }
    return r;
  }

  // A command with its response, the way the driver sends it.
  std::optional<Response> call(int16_t id, const Bytes &payload = {}) {
    if (!send(id, payload)) return std::nullopt;
    return response();
  }
  std::optional<Response> call_text(int16_t id, const std::string &text) {
    if (!send_text(id, text)) return std::nullopt;
    return response();
  }
  // SendData: command, then the data, then the response.
  std::optional<Response> send_data(const Bytes &data) {
    std::string count = std::to_string(data.size());
    if (!send_text(7, count) || !send_data_bytes(data)) return std::nullopt;
    return response();
  }

  // True when the response pipe stays silent and open for `ms` milliseconds.
  bool response_silent(int ms) {
    pollfd pfd{res_, POLLIN, 0};
    return poll(&pfd, 1, ms) == 0;
  }

  void close_command_pipe() {
    if (cmd_ >= 0) close(cmd_);
    cmd_ = -1;
  }
  void close_data_pipe() {
    if (dat_ >= 0) close(dat_);
    dat_ = -1;
  }

  // Waits for the process to end; the exit status, or -1 when it was
  // killed by a signal or did not end within the hang guard.
  int wait_exit() {
    for (int waited = 0; waited < kHangGuardMs; waited += 10) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  int quit() {
    send(240);
    return wait_exit();
  }

 private:
  static bool write_all(int fd, const uint8_t *p, size_t len) {
    while (len > 0) {
      ssize_t n = write(fd, p, len);
      if (n <= 0) return false;
      p += n;
      len -= static_cast<size_t>(n);
    }
    return true;
  }
  static bool read_exact(int fd, uint8_t *p, size_t len) {
    while (len > 0) {
      pollfd pfd{fd, POLLIN, 0};
      if (poll(&pfd, 1, kHangGuardMs) <= 0) return false;
      ssize_t n = read(fd, p, len);
      if (n <= 0) return false;
      p += n;
      len -= static_cast<size_t>(n);
    }
    return true;
  }

  pid_t pid_ = -1;
  int cmd_ = -1, res_ = -1, dat_ = -1;
  bool reaped_ = false;
};

}  // namespace module_test

#endif
