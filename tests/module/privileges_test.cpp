// The installed module program (set-user-id root) run by ordinary users and
// by the filter user: no id of root is left once it may read input, and an
// id change that fails ends it before it writes anything.
#include "module/privileges.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "module_process.h"
#include "test_dir.h"

using module_test::Bytes;
using module_test::ModuleProcess;
using module_test::TestDir;

namespace {

namespace fs = std::filesystem;

// A set-user-id root copy of the module and a wrapper that runs it as the
// user $RUN_UID, as the print system or a local user would.
class InstalledModule : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "needs root to install a set-user-id copy";
    ASSERT_EQ(chmod(bin_.path().c_str(), 0755), 0);
    module_ = bin_.file("qxpkmoduletelvr");
    fs::copy_file(MODULE_PROGRAM, module_);
    ASSERT_EQ(chown(module_.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(module_.c_str(), 04755), 0);
    wrapper_ = bin_.file("run-as");
    std::ofstream(wrapper_) << "#!/bin/sh\nexec setpriv --reuid=\"$RUN_UID\" --regid=\"$RUN_UID\" "
                               "--clear-groups "
                            << module_ << " \"$@\"\n";
    ASSERT_EQ(chmod(wrapper_.c_str(), 0755), 0);
    out_path_ = out_.file("out.prn");
    out_fd_ = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out_fd_, 0);
  }
  void TearDown() override {
    if (out_fd_ >= 0) close(out_fd_);
  }

  TestDir bin_, out_;
  std::string module_, wrapper_, out_path_;
  int out_fd_ = -1;
};

std::string proc_file(pid_t pid, const std::string &name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string status_line(pid_t pid, const std::string &key) {
  std::istringstream status(proc_file(pid, "status"));
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return line;
  return "";
}

// Waits until `pid` runs the module and blocks reading (its first command).
bool waits_for_first_command(pid_t pid, const std::string &program) {
  for (int waited = 0; waited < module_test::kHangGuardMs; waited += 5) {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    const std::string syscall = proc_file(pid, "syscall");
    if (!ec && exe == program && syscall.rfind(std::to_string(SYS_read) + " ", 0) == 0) return true;
    usleep(5000);
  }
  return false;
}

// Every field of an "Uid:" or "Gid:" line of /proc/<pid>/status.
std::vector<std::string> id_fields(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  std::string field;
  in >> field;  // the key
  while (in >> field) fields.push_back(field);
  return fields;
}

TEST_F(InstalledModule, NoRootIdIsLeftBeforeTheFirstCommand) {
  struct Case {
    const char *run_uid;
    const char *authenticated;  // TELV_AUTH_USER; "" unset
  };
  const Case cases[] = {{"1", ""}, {"7", "daemon"}, {"7", ""}, {"65534", "bin"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("uid ") + c.run_uid + ", authenticated " + c.authenticated);
    ModuleProcess module(
        wrapper_, out_fd_,
        {{"RUN_UID", c.run_uid}, {"PRINTER", "lp1"}, {"TELV_AUTH_USER", c.authenticated}});
    ASSERT_TRUE(waits_for_first_command(module.pid(), module_));
    const std::vector<std::string> expected(4, c.run_uid);
    EXPECT_EQ(id_fields(status_line(module.pid(), "Uid:")), expected);
    EXPECT_EQ(id_fields(status_line(module.pid(), "Gid:")), expected);
    // And it still serves the job.
    auto reply = module.call_text(3, "QXJobUser=daemon");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result, 0);
    EXPECT_EQ(module.quit(), 0);
  }
}

TEST_F(InstalledModule, FailingIdChangeEndsTheModuleBeforeItWritesAnything) {
  TestDir err_dir;
  const std::string err_path = err_dir.file("err.txt");
  int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(err, 0);
  int saved_err = dup(2);
  dup2(err, 2);
  ModuleProcess module(FAILING_ID_CALLS, out_fd_,
                       {{"RUN_UID", "1"}, {"PROGRAM_UNDER_TEST", module_}, {"PRINTER", "lp1"}});
  dup2(saved_err, 2);
  close(saved_err);
  close(err);

  // Whatever the caller sends, nothing is answered and nothing written.
  module.send_text(3, "QXCopies=1");
  module.send(1);
  EXPECT_FALSE(module.response());
  EXPECT_EQ(module.wait_exit(), 1);
  EXPECT_TRUE(module_test::read_file(out_path_).empty());
  Bytes message = module_test::read_file(err_path);
  EXPECT_NE(std::string(message.begin(), message.end()).find("cannot give up"), std::string::npos);
}

// The drop checks what the calls did, not only what they returned: calls
// that report success but leave an id of root's count as a failure. Run in
// a child that holds real uid 1 with effective and saved uid 0, as the
// installed module does at start.
TEST(DropPrivileges, SucceedsOnlyWhenEveryIdIsTheRealOne) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to take the ids of a set-user-id program";
  using telv::module::IdCalls;
  struct Case {
    const char *name;
    IdCalls calls;
    int expected;
  };
  const Case cases[] = {
      {"real calls", IdCalls{setresgid, setresuid}, 0},
      {"group change fails", IdCalls{[](gid_t, gid_t, gid_t) { return -1; }, setresuid}, -1},
      {"user change fails", IdCalls{setresgid, [](uid_t, uid_t, uid_t) { return -1; }}, -1},
      {"user change claims success but does nothing",
       IdCalls{setresgid, [](uid_t, uid_t, uid_t) { return 0; }}, -1},
  };
  for (const Case &c : cases) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setresgid(1, 0, 0) != 0 || setresuid(1, 0, 0) != 0) _exit(100);
      _exit(telv::module::drop_privileges_for_good(c.calls) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.expected == 0 ? 0 : 1) << c.name;
  }
}

}  // namespace
