// Test helpers around the stand-in module program: its settings (passed
// through the environment the driver's child inherits) and its records.
#ifndef TELV_TESTS_DRIVER_CLIENT_STANDIN_H
#define TELV_TESTS_DRIVER_CLIENT_STANDIN_H

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace standin {

inline const char *const kSettings[] = {
    "STANDIN_PAGEINFO", "STANDIN_PAGEINFO_NOZERO", "STANDIN_FAIL",     "STANDIN_WRONG_ID",
    "STANDIN_DIE_AT",   "STANDIN_DIE_IN_DATA",     "STANDIN_TRUNCATE", "STANDIN_NEGLEN"};

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> read_lines(const std::string &path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Bytes from a list of values 0..255.
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A command frame as the driver must write it: id and length little-endian.
inline std::string frame(int id, const std::string &payload) {
  int n = static_cast<int>(payload.size());
  return bytes({id & 0xff, (id >> 8) & 0xff, n & 0xff, (n >> 8) & 0xff}) + payload;
}

// The SendData frame for `count` bytes.
inline std::string send_data_frame(int count) {
  std::string text = std::to_string(count);
  text.push_back('\0');
  return frame(7, text);
}

// Per-test fixture: a fresh record prefix in a temporary directory, the
// stand-in settings cleared, and a temporary output file.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/telv-standin-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    prefix_ = dir_ + "/rec";
    setenv("STANDIN_LOG", prefix_.c_str(), 1);
    for (const char *name : kSettings) unsetenv(name);
    std::string out = dir_ + "/output";
    output_fd_ = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(output_fd_, 0);
  }
  void TearDown() override {
    for (const char *name : kSettings) unsetenv(name);
    unsetenv("STANDIN_LOG");
    if (output_fd_ >= 0) close(output_fd_);
    extra_.push_back(prefix_);
    for (const std::string &p : extra_)
      for (const char *suffix : {".fds", ".args", ".cmd", ".data", ".events"})
        unlink((p + suffix).c_str());
    unlink((dir_ + "/output").c_str());
    rmdir(dir_.c_str());
  }

  // Uses a second record prefix (for a second stand-in in the same test).
  std::string use_prefix(const std::string &name) {
    std::string p = dir_ + "/" + name;
    setenv("STANDIN_LOG", p.c_str(), 1);
    extra_.push_back(p);
    return p;
  }

  std::string commands(const std::string &p = "") const { return read_file(pre(p) + ".cmd"); }
  std::string data(const std::string &p = "") const { return read_file(pre(p) + ".data"); }
  std::vector<std::string> events(const std::string &p = "") const {
    return read_lines(pre(p) + ".events");
  }
  std::vector<std::string> args(const std::string &p = "") const {
    return read_lines(pre(p) + ".args");
  }
  std::vector<int> fds(const std::string &p = "") const {
    std::vector<int> out;
    for (const std::string &l : read_lines(pre(p) + ".fds")) out.push_back(std::stoi(l));
    return out;
  }
  std::string output() const { return read_file(dir_ + "/output"); }
  // The sizes of the data chunks the stand-in received, in order.
  std::vector<int> chunks(const std::string &p = "") const {
    std::vector<int> out;
    for (const std::string &e : events(p))
      if (e.rfind("data ", 0) == 0) out.push_back(std::stoi(e.substr(5)));
    return out;
  }

  std::string dir_;
  std::string prefix_;
  std::vector<std::string> extra_;
  int output_fd_ = -1;

 private:
  std::string pre(const std::string &p) const { return p.empty() ? prefix_ : p; }
};

// Waits until the child `pid` has ended, without reaping it: afterwards all
// its descriptors are closed, and the driver still has to reap it.
inline void wait_until_dead(int pid) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
}

// True when `pid` no longer exists (neither running nor a zombie).
inline bool process_gone(int pid) {
  return kill(pid, 0) == -1 && errno == ESRCH;
}

}  // namespace standin

#endif
