// Reading the account files: a queue's status and a user's credentials.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "model-fixture.h"
#include "panel/uictltelvr.h"

namespace {

namespace fs = std::filesystem;

class AccountFiles : public ::testing::Test {
 protected:
  // The tests of this fixture share the account directory (a build
  // setting) and may run as parallel processes: each holds a lock on a
  // file beside the directory while it uses it.
  void SetUp() override {
    lock_ = open(TEST_ACCOUNT_DIR ".lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(flock(lock_, LOCK_EX), 0);
    empty_directory();
  }
  void TearDown() override {
    fs::remove_all(TEST_ACCOUNT_DIR);
    if (lock_ >= 0) close(lock_);
  }
  static void empty_directory() {
    fs::remove_all(TEST_ACCOUNT_DIR);
    fs::create_directories(TEST_ACCOUNT_DIR);
  }
  int lock_ = -1;
  static void write(const std::string &name, const std::string &content) {
    std::ofstream(std::string(TEST_ACCOUNT_DIR) + "/" + name, std::ios::binary) << content;
  }
};

TEST_F(AccountFiles, StatusLineMustMatchExactly) {
  write("status", "<A>on</A>\n<B>U_ON</B>\r\n<C>ON</C>\n<D>OFF</D>\n<E>ONX</E>\n");
  const std::pair<const char *, int> cases[] = {{"A", 0}, {"B", 2}, {"C", 1},
                                                {"D", 0}, {"E", 0}, {"Z", 0}};
  for (const auto &[queue, status] : cases) EXPECT_EQ(check_account_status(queue), status) << queue;
  EXPECT_EQ(check_account_status(nullptr), 0);
}

TEST_F(AccountFiles, SectionOfTheQueueFillsTheOutputs) {
  write("status", "<Q>ON</Q>\n<R>OFF</R>\n");
  // s_id "alice", s_password "1234", u_id "bob", u_password "pw".
  write("tester.conf",
        "<P>\nid=other\n</P>\n<Q>\ns_id=YWxpY2U=\ns_password=MTIzNA==\nu_id=Ym9i\nu_password=cHc=\n"
        "id=12345678901234\npassword=secret\nnote=kept\n</Q>\n<Q>\nid=second\n</Q>\n");
  char id[8] = "", pw[8] = "", uid[32] = "", upw[32] = "", sid[32] = "", spw[32] = "";
  EXPECT_EQ(check_job_account("Q", "tester", id, pw, uid, upw, sid, spw, 8), 1);
  EXPECT_STREQ(id, "1234567");  // cut so that the terminator fits
  EXPECT_STREQ(pw, "secret");
  EXPECT_STREQ(uid, "bob");
  EXPECT_STREQ(upw, "pw");
  EXPECT_STREQ(sid, "alice");
  EXPECT_STREQ(spw, "1234");
  // A queue with status OFF: no credentials are read.
  char none[8] = "keep";
  EXPECT_EQ(check_job_account("R", "tester", none, nullptr, nullptr, nullptr, nullptr, nullptr, 8),
            0);
  EXPECT_STREQ(none, "keep");
}

TEST_F(AccountFiles, UndecodableValuesLeaveOutputsAndBadUsersHaveNoFile) {
  write("tester.conf", "<Q>\ns_id=YWxpY\nid=\n</Q>\n");
  char sid[16] = "before", id[16] = "x";
  EXPECT_EQ(get_account_conf("Q", "tester", id, nullptr, nullptr, nullptr, sid, nullptr, 16), 1);
  EXPECT_STREQ(sid, "before");
  EXPECT_STREQ(id, "");
  write("x.conf", "<Q>\nid=1\n</Q>\n");
  for (const char *user : {"../x", ".", "..", "", "a/b"})
    EXPECT_EQ(get_account_conf("Q", user, id, nullptr, nullptr, nullptr, nullptr, nullptr, 16), 0)
        << user;
  EXPECT_EQ(
      get_account_conf("Q", "nobody-here", id, nullptr, nullptr, nullptr, nullptr, nullptr, 16), 0);
}

TEST_F(AccountFiles, SymbolicLinksAreNotFollowed) {
  write("real.conf", "<Q>\nid=1\n</Q>\n");
  fs::create_symlink(std::string(TEST_ACCOUNT_DIR) + "/real.conf",
                     std::string(TEST_ACCOUNT_DIR) + "/link.conf");
  char id[16] = "";
  EXPECT_EQ(get_account_conf("Q", "link", id, nullptr, nullptr, nullptr, nullptr, nullptr, 16), 0);
  EXPECT_EQ(get_account_conf("Q", "real", id, nullptr, nullptr, nullptr, nullptr, nullptr, 16), 1);
}

// The panel trusts the files the job module trusts: a status file only
// root can change, a user file only root or that user can change, in a
// directory where nobody else can replace them.
TEST_F(AccountFiles, FilesOthersCouldChangeAreNotRead) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::string dir = TEST_ACCOUNT_DIR;
  struct Case {
    const char *what;
    const char *file;  // "status" or a user's file
    mode_t mode;
    uid_t owner;
    mode_t dir_mode;
    int expected;
  } cases[] = {
      {"status of root", "status", 0644, 0, 0755, 1},
      {"status others may write", "status", 0646, 0, 0755, 0},
      {"status of another user", "status", 0644, 65534, 0755, 0},
      {"user file of root", "nobody.conf", 0644, 0, 0755, 1},
      {"user file of its user", "nobody.conf", 0644, 65534, 0755, 1},
      {"user file of another user", "root.conf", 0644, 65534, 0755, 0},
      {"user file its group may write", "nobody.conf", 0664, 0, 0755, 0},
      {"directory others may write", "nobody.conf", 0644, 0, 0777, 0},
      {"shared sticky directory", "nobody.conf", 0644, 0, 01777, 1},
  };
  for (const Case &c : cases) {
    empty_directory();
    std::string name = c.file;
    write(name, name == "status" ? "<Q>ON</Q>\n" : "<Q>\nid=1\n</Q>\n");
    std::string path = dir + "/" + name;
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    ASSERT_EQ(chown(path.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.dir_mode), 0);
    char id[16] = "";
    int got = name == "status" ? check_account_status("Q")
                               : get_account_conf("Q", name.substr(0, name.size() - 5).c_str(), id,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr, 16);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// Root's panel shows root's own credentials, the ones a job that root
// submits is printed with.
TEST_F(AccountFiles, RootReadsItsOwnFile) {
  if (getuid() != 0) GTEST_SKIP() << "runs as root only";
  write("status", "<Q>ON</Q>\n");
  write("root.conf", "<Q>\nid=4711\npassword=42\n</Q>\n");
  telv::panel::test::Model m("*PPD-Adobe: \"4.3\"\n*%QXOverlay: True\n");
  ASSERT_NE(m.ppd()->job_account, nullptr);
  m.store()->curr_printer = telv::panel::dup_text("Q");
  CheckJobAccount(m.store());
  EXPECT_EQ(m.ppd()->job_account->show_account, 1);
  EXPECT_STREQ(m.ppd()->job_account->id, "4711");
  EXPECT_STREQ(m.ppd()->job_account->passwd, "42");
  std::free(m.store()->curr_printer);
  m.store()->curr_printer = nullptr;
}

}  // namespace
