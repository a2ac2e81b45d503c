// Writing the account files: the content of a rewritten user or status
// file, and the file handling that a directory shared by every local user
// needs (exclusive new files, no links followed, owners checked, the old
// file kept on any failure, users kept apart).
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "panel/uictltelvr.h"
#include "test-users.h"

namespace {

namespace fs = std::filesystem;

// Every fixture test deletes and recreates this whole directory, so it must hold nothing but test
// files, and two runs must not share it. The writer has to be built for the same place: the
// FilePath test expects make_file_path to answer kDir + "/alice.conf".
const std::string kDir = TELV_TEST_ACCOUNT_DIR;

// Uid 0 is answered without the password database, because several accounts may share that uid. A
// uid without an entry gives an empty name.
std::string me() {
  if (getuid() == 0) return "root";
  const passwd *pw = getpwuid(getuid());
  return pw ? pw->pw_name : "";
}

// A missing or unreadable file gives "", just like an empty one, so tests that must tell these
// apart use entries() or lstat as well. It follows links.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of its statement, so the content is on file before the
// mode changes. An existing file is truncated, not replaced, and keeps its owner.
void put(const std::string &path, const std::string &content) {
  std::ofstream(path, std::ios::binary) << content;
  chmod(path.c_str(), 0600);
}

// Holds bare names without "." and "..", so an empty set proves that nothing was created, and a
// temporary file left behind shows up as an extra name.
std::set<std::string> entries() {
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(kDir)) names.insert(e.path().filename());
  return names;
}

// The encoder allocates its result and the caller frees it, hence the copy into a string first.
// "2468" gives "MjQ2OA==".
std::string b64(const char *s) {
  char *out = nullptr;
  EXPECT_EQ(util_encodeBase64(s, &out, nullptr), 0);
  std::string r = out ? out : "";
  free(out);
  return r;
}

// A fresh account directory as an administrator installs it: root's, mode
// 1733, when the test runs as root; else the tester's own.
class AccountFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(kDir);
    fs::create_directories(kDir);
    // An explicit chmod is needed because the umask trims the mode that create_directories gives.
    // With 1733 other users can create files and open known names but not list the directory, and
    // the sticky bit stops them from removing or renaming files they don't own.
    chmod(kDir.c_str(), getuid() == 0 ? 01733 : 0700);
    user_file_ = kDir + "/" + me() + ".conf";
  }
  void TearDown() override { fs::remove_all(kDir); }

  // Answers 0 when the file was written and 1 when the writer refused or failed. The two null
  // arguments are the user name and password pair, which only the read-back test fills.
  int save(const char *queue, const char *id, const char *pw, const char *sec_id,
           const char *sec_pw, int remove = 0) {
    return save_account_conf(queue, me().c_str(), id, pw, nullptr, nullptr, sec_id, sec_pw, remove);
  }
  std::string user_file_;
};

TEST_F(AccountFiles, UserFileRewrites) {
  // s_id and s_password are stored as Base64, while id and password stand in the file as plain
  // text.
  const std::string s_id = "s_id=" + b64("alice") + "\n";
  const std::string s_pw = "s_password=" + b64("2468") + "\n";
  struct Case {
    const char *what;
    std::string before;  // "" and no file when `exists` is false
    bool exists;
    int remove;
    std::string after;
  } cases[] = {
      {"a new file holds one section", "", false, 0,
       "<Q>\n" + s_id + s_pw + "id=1234\npassword=99\n</Q>\n"},
      {"an id line is replaced in place, missing keys go before the closing line",
       "<P>\nid=5\n</P>\n<Q>\n# note\nid=0000\nkept=1\n</Q>\n", true, 0,
       "<P>\nid=5\n</P>\n<Q>\n# note\nid=1234\nkept=1\n" + s_id + s_pw + "password=99\n</Q>\n"},
      {"a file without the queue gets a section appended", "<P>\nid=5\n</P>\n", true, 0,
       "<P>\nid=5\n</P>\n<Q>\n" + s_id + s_pw + "id=1234\npassword=99\n</Q>\n"},
      {"removal drops the section's frame and keys, keeps its other lines",
       "<Q>\nid=1\nother=x\npassword=2\n</Q>\n<P>\nid=5\n</P>\n", true, 1,
       "other=x\n<P>\nid=5\n</P>\n"},
      {"a section left open at the end is closed", "<Q>\nid=1\n", true, 0,
       "<Q>\nid=1234\n" + s_id + s_pw + "password=99\n</Q>\n"},
      {"CR LF and a last line without terminator become plain lines", "<P>\r\nid=5\r\n</P>\r\nlast",
       true, 0, "<P>\nid=5\n</P>\nlast\n<Q>\n" + s_id + s_pw + "id=1234\npassword=99\n</Q>\n"},
  };
  for (const Case &c : cases) {
    // Drops the result of the previous case, so that a case with `exists` false really starts
    // without a file.
    fs::remove(user_file_);
    if (c.exists) put(user_file_, c.before);
    // The removal case passes the same credentials as the others, and its expected text shows that
    // none of them is written.
    ASSERT_EQ(save("Q", "1234", "99", "alice", "2468", c.remove), 0) << c.what;
    EXPECT_EQ(slurp(user_file_), c.after) << c.what;
  }
}

TEST_F(AccountFiles, WhatTheWriterWroteTheReaderReadsBack) {
  // The value "s3cret=+/" contains "=", which also separates key and value in the file, so a
  // reader that cut at the wrong one would return a shortened password.
  ASSERT_EQ(save_account_conf("Q", me().c_str(), "1234567", "7654321", "bob", "s3cret=+/", "alice",
                              "2468", 0),
            0);
  char id[128] = "", pw[128] = "", uid[128] = "", upw[128] = "", sid[128] = "", spw[128] = "";
  // The reader answers 1 for a section it found, unlike the writer, whose success is 0. The last
  // argument is the size that all six buffers share.
  ASSERT_EQ(get_account_conf("Q", me().c_str(), id, pw, uid, upw, sid, spw, 128), 1);
  EXPECT_STREQ(id, "1234567");
  EXPECT_STREQ(pw, "7654321");
  EXPECT_STREQ(uid, "bob");
  EXPECT_STREQ(upw, "s3cret=+/");
  EXPECT_STREQ(sid, "alice");
  EXPECT_STREQ(spw, "2468");
}

TEST_F(AccountFiles, NewFileIsPrivateWhateverTheUmaskAndNoTemporaryStays) {
  // With an empty umask nothing trims the mode of a new file, so 0600 can only come from the
  // writer itself.
  mode_t old = umask(0);
  int result = save("Q", "1", "2", "alice", "2468");
  // Restored before the first ASSERT, since a failing ASSERT leaves the function and later tests
  // would run with umask 0.
  umask(old);
  ASSERT_EQ(result, 0);
  struct stat st {};
  ASSERT_EQ(lstat(user_file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(entries(), std::set<std::string>{me() + ".conf"});
}

TEST_F(AccountFiles, RemovingWithoutAFileFailsAndCreatesNothing) {
  EXPECT_EQ(save("Q", "1", "2", nullptr, nullptr, 1), 1);
  EXPECT_TRUE(entries().empty());
}

TEST_F(AccountFiles, ALeftoverNewFileDoesNotBlockLaterWrites) {
  // The writer must not depend on creating this fixed name, or one stale file would block every
  // later save. It also leaves the file alone, as its content below shows.
  put(user_file_ + ".new", "stale");
  EXPECT_EQ(save("Q", "1", "2", nullptr, nullptr), 0);
  EXPECT_EQ(slurp(user_file_ + ".new"), "stale");
}

TEST_F(AccountFiles, ValuesThatWouldBreakTheLineFormatAreRefused) {
  put(user_file_, "<Q>\nid=1\n</Q>\n");
  struct Case {
    // A line feed in the id would add a second id line, and one in the queue name would open a
    // section <R>. The byte 0xff is refused even in the secured password, which is stored encoded.
    const char *queue, *id, *pw, *sec_pw;
  } cases[] = {{"Q", "1\nid=666", "2", "2468"},
               {"Q", "1", "2\r", "2468"},
               {"Q", "1", "2", "24\xff"},
               {"Q\n<R>", "1", "2", "2468"}};
  for (const Case &c : cases) {
    EXPECT_EQ(save(c.queue, c.id, c.pw, "alice", c.sec_pw), 1) << c.id << c.pw;
    EXPECT_EQ(slurp(user_file_), "<Q>\nid=1\n</Q>\n");
  }
  // Only the user file is left, so no refused save leaves a temporary file behind.
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(AccountFiles, ALinkInPlaceOfTheFileIsNotFollowed) {
  // Lies beside the account directory, so entries() doesn't count it and TearDown doesn't remove
  // it; the test has to do that itself.
  const std::string victim = kDir + "/../panel-submit-victim";
  put(victim, "victim\n");
  ASSERT_EQ(symlink(victim.c_str(), user_file_.c_str()), 0);
  EXPECT_EQ(save("Q", "1", "2", "alice", "2468"), 1);
  EXPECT_EQ(slurp(victim), "victim\n");
  struct stat st {};
  ASSERT_EQ(lstat(user_file_.c_str(), &st), 0);
  // The link must still be there: the save is refused, and a rename that put a regular file in its
  // place would fail here.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(entries().size(), 1u);
  fs::remove(victim);
}

TEST_F(AccountFiles, OnlyTheRunningUsersFileIsWritten) {
  // Root could write daemon's file as far as permissions go, so in a root run the refusal has to
  // come from comparing the name with the running user.
  const char *other = getuid() == 0 ? "daemon" : "root";
  EXPECT_EQ(save_account_conf("Q", other, "1", "2", nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(save_account_conf("Q", "../x", "1", "2", nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_TRUE(entries().empty());
}

// A write that fails part-way (here the file size limit, as a full disk
// would) leaves the old file as it was and no new file behind.
TEST_F(AccountFiles, AFailedWriteKeepsTheOldFile) {
  std::string old = "<Q>\nid=1\npassword=2\n</Q>\n";
  put(user_file_, old);
  std::string long_id(5000, '7');
  // The limit is set in a child because it would otherwise hold for the rest of the test program,
  // and a lowered hard limit can't be raised again without privilege.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills the process at the limit. Ignored, it lets write fail with
    // EFBIG, so the writer runs its own error path and cleanup.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      // The old file is far below 1024 bytes, but the id alone has 5000, so the new content can't
      // fit.
      1024, 1024
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit carries the writer's 0 or 1 to the parent without running the exit handlers or
    // flushing the buffers copied from the test program.
    _exit(save("Q", long_id.c_str(), "2", nullptr, nullptr));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(slurp(user_file_), old);
  EXPECT_EQ(entries(), std::set<std::string>{me() + ".conf"});
}

TEST_F(AccountFiles, AnOrdinaryUserCannotWriteTheStatusFile) {
  if (getuid() == 0) GTEST_SKIP() << "root writes the status file (see StatusFileRewrites)";
  EXPECT_EQ(save_account_status("Q", 1), 1);
  EXPECT_TRUE(entries().empty());
}

TEST(Base64, EncodesAndDecodesTheStandardAlphabet) {
  struct Case {
    // One, two and three bytes cover two, one and no padding characters. The last case yields both
    // "+" and "/" and has bytes above 0x7f, which a signed char must not spoil.
    const char *plain, *encoded;
  } cases[] = {{"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
               {"abc", "YWJj"}, {"2468", "MjQ2OA=="}, {"\xfb\xff", "+/8="}};
  for (const Case &c : cases) {
    EXPECT_EQ(b64(c.plain), c.encoded);
    char *out = nullptr;
    ASSERT_EQ(util_decodeBase64(c.encoded, &out, nullptr), 0) << c.encoded;
    EXPECT_STREQ(out, c.plain);
    free(out);
  }
  char *out = nullptr;
  // Five characters are not a whole number of groups of four and are refused, while the line feed
  // in the next input is skipped.
  EXPECT_EQ(util_decodeBase64("YWJjZ", &out, nullptr), -1);
  ASSERT_EQ(util_decodeBase64("YWJj\nZGVm", &out, nullptr), 0);
  EXPECT_STREQ(out, "abcdef");
  free(out);
}

TEST(FilePath, UserNamesThatLeaveTheDirectoryHaveNoFile) {
  for (const char *user : {"../x", "a/b", ".", ".."})
    EXPECT_EQ(make_file_path(4, user, ".conf"), nullptr) << user;
  // The path is allocated and the caller frees it; a refused name gives null instead.
  char *path = make_file_path(4, "alice", ".conf");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), kDir + "/alice.conf");
  free(path);
}

// ----------------------------------------------------------- as root only --

class RootAccountFiles : public AccountFiles {
 protected:
  void SetUp() override {
    // The skip returns before the base SetUp, so the directory isn't built, and GoogleTest then
    // leaves out the test body.
    if (getuid() != 0) GTEST_SKIP() << "needs root";
    AccountFiles::SetUp();
  }
};

TEST_F(RootAccountFiles, StatusFileRewrites) {
  struct Case {
    const char *what, *before, *queue;
    // The cases fix the words: 0 is written as OFF, 1 as ON and 2 as U_ON.
    int status;
    const char *after;
  } cases[] = {
      {"B's line is replaced in place", "<A>ON</A>\n<B>OFF</B>\n", "B", 2,
       "<A>ON</A>\n<B>U_ON</B>\n"},
      {"a lower-case status word does not count for A", "<A>on</A>\n", "A", 1,
       "<A>on</A>\n<A>ON</A>\n"},
      {"a new queue is appended", "<A>ON</A>\n", "C", 0, "<A>ON</A>\n<C>OFF</C>\n"},
  };
  for (const Case &c : cases) {
    put(kDir + "/status", c.before);
    ASSERT_EQ(save_account_status(c.queue, c.status), 0) << c.what;
    EXPECT_EQ(slurp(kDir + "/status"), c.after) << c.what;
    struct stat st {};
    ASSERT_EQ(stat((kDir + "/status").c_str(), &st), 0);
    // put() left the file at 0600, so 0644 shows that the writer sets the mode itself and doesn't
    // copy it from the old file.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(check_account_status(c.queue), c.status) << c.what;
  }
}

TEST_F(RootAccountFiles, FilesOfTheWrongOwnerAreNotReplaced) {
  put(kDir + "/status", "<A>OFF</A>\n");
  // Root may write a file of any owner, so only the writer's own owner check can cause the
  // refusal.
  ASSERT_EQ(chown((kDir + "/status").c_str(), 1, 1), 0);
  EXPECT_EQ(save_account_status("A", 1), 1);
  put(user_file_, "<Q>\nid=1\n</Q>\n");
  ASSERT_EQ(chown(user_file_.c_str(), 1, 1), 0);
  EXPECT_EQ(save("Q", "9", "9", nullptr, nullptr), 1);
  EXPECT_EQ(slurp(user_file_), "<Q>\nid=1\n</Q>\n");
  EXPECT_EQ(slurp(kDir + "/status"), "<A>OFF</A>\n");
}

using telv::test::as_user;
using telv::test::find_user;
using telv::test::User;

// Two users share the directory: each writes only their own file, and
// neither can read, replace or block the other's.
TEST_F(RootAccountFiles, UsersAreKeptApart) {
  User alice, bob;
  if (!find_user("games", &alice) || !find_user("news", &bob))
    GTEST_SKIP() << "needs the users games and news";
  const std::string alice_file = kDir + "/" + alice.name + ".conf";
  auto save_as = [](const User &u, const char *id) {
    return save_account_conf("Q", u.name.c_str(), id, "7654321", nullptr, nullptr, u.name.c_str(),
                             "2468", 0);
  };

  ASSERT_EQ(as_user(alice, [&] { return save_as(alice, "1111111"); }), 0);
  struct stat st {};
  ASSERT_EQ(lstat(alice_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, alice.uid);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Read by the test process as root, which the 0600 mode doesn't stop; it is the reference for
  // proving that bob changed nothing.
  const std::string written = slurp(alice_file);

  // Bob can neither list the directory nor read alice's file.
  EXPECT_EQ(as_user(bob, [&] { return opendir(kDir.c_str()) == nullptr ? 0 : 1; }), 0);
  EXPECT_EQ(as_user(bob, [&] { return open(alice_file.c_str(), O_RDONLY) < 0 ? 0 : 1; }), 0);
  // Bob's writer refuses alice's name, and a file of his own cannot be
  // renamed over hers (sticky directory).
  EXPECT_EQ(as_user(bob, [&] { return save_as(alice, "2222222"); }), 1);
  EXPECT_EQ(as_user(bob,
                    [&] {
                      std::string mine = kDir + "/" + alice.name + ".conf.planted";
                      int fd = open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                      // 2 keeps a failed setup apart from 1, a rename that succeeded; only 0, a
                      // refused rename, passes.
                      if (fd < 0) return 2;
                      close(fd);
                      // The fixed names the old format used for its new file.
                      int lock = open((kDir + "/" + alice.name + ".conf.new").c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL, 0644);
                      if (lock >= 0) close(lock);
                      return rename(mine.c_str(), alice_file.c_str()) == 0 ? 1 : 0;
                    }),
            0);
  EXPECT_EQ(slurp(alice_file), written);
  // Bob's own file is his; alice can still rewrite hers despite his files.
  EXPECT_EQ(as_user(bob, [&] { return save_as(bob, "3333333"); }), 0);
  // Bob's ".conf.new" file still lies in the directory here, so this save also shows that he can't
  // block her with it.
  ASSERT_EQ(as_user(alice, [&] { return save_as(alice, "4444444"); }), 0);
  EXPECT_NE(slurp(alice_file).find("id=4444444\n"), std::string::npos);
  // Only root writes the status file.
  EXPECT_EQ(as_user(alice, [&] { return save_account_status("Q", 1); }), 1);
  EXPECT_FALSE(fs::exists(kDir + "/status"));
}

}  // namespace
