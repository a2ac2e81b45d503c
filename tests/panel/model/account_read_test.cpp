// Reading the account files: a queue's status and a user's credentials.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "panel/uictltelvr.h"

namespace {

namespace fs = std::filesystem;

class AccountFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(TEST_ACCOUNT_DIR);
    fs::create_directories(TEST_ACCOUNT_DIR);
  }
  void TearDown() override { fs::remove_all(TEST_ACCOUNT_DIR); }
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

}  // namespace
