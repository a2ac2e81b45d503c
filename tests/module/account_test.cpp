// Account files: line splitting, Base64, the status file, user files and the
// checks that keep one user's credentials from another, and the lookups that
// fill the job parameter block.
#include "module/account.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ext_test_util.h"

namespace telv::module {
namespace {

namespace fs = std::filesystem;

// The tests pass the name "daemon" and chown its file to this uid, so they hold only where the
// system maps daemon to 1. Because they chown files to several owners, the whole fixture needs
// root.
constexpr uid_t kDaemonUid = 1;  // the user files below belong to "daemon"
constexpr uid_t kBinUid = 2;
// Matches filter_user "lp" in context(). With this real uid the job's own QXJobUser is not enough;
// the authenticated user must agree with it.
constexpr uid_t kLpUid = 7;
// Neither root, the filter user nor daemon, so a job sent under it may not claim to be daemon.
constexpr uid_t kOtherUid = 65534;

TEST(AccountLines, SplitsAtLfCrAndFf) {
  // Terminator bytes are taken in pairs. In "a\n\n\nb" the first two end "a" and the third ends an
  // empty line, giving "a", "", "b". In "a\rb" the byte after the CR is ordinary text and stays.
  // After 0xFF the next byte is dropped whatever it is, so the "x" disappears.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "b"}},  // a second terminator byte belongs to the first
      {"a\n\n\nb", {"a", "", "b"}},
      {"a\rb\r\r\rc", {"a", "b", "", "c"}},
      {std::string("a\xff") + "xb\n", {"a", "b"}},  // 0xFF takes the next byte along
      {"last line without terminator", {"last line without terminator"}},
      {std::string(600, 'x') + "\n", {std::string(600, 'x')}},
      {"", {}},
  };
  // The message shows the content as hex because some cases hold control bytes and 0xFF.
  for (const auto &[content, lines] : cases)
    EXPECT_EQ(split_account_lines(content), lines) << test::hex(test::bytes_of(content));
}

TEST(AccountBase64, DecodesTheStandardAlphabet) {
  struct Case {
    std::string text;
    bool ok;
    std::string decoded;
  };
  // Line feeds go before the length is checked: "QU\nJD" has five characters but four that count.
  // A carriage return is not dropped, so "QUJD\r" has length 5 and fails. "+/+/" covers the last
  // two alphabet values, 62 and 63, which pack into FB FF BF.
  const Case cases[] = {
      {"QUJD", true, "ABC"},
      {"QUI=", true, "AB"},
      {"QQ==", true, "A"},
      {"QUJD\nREVG", true, "ABCDEF"},  // line feeds are dropped
      {"QUJDREVG", true, "ABCDEF"},
      {"QU\nJD", true, "ABC"},
      {"QUJDR", false, ""},  // length not a multiple of 4
      {"QUJD\r", false, ""},
      {"+/+/", true, "\xfb\xff\xbf"},
      {"", true, ""},
  };
  for (const auto &c : cases) {
    // A preset value tells two outcomes apart: a failed decode must leave the output untouched,
    // while decoding empty text succeeds and must clear it.
    std::string out = "unchanged";
    EXPECT_EQ(base64_decode(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.decoded : "unchanged") << c.text;
  }
}

TEST(AccountNames, RefusesNamesThatLeaveTheDirectory) {
  // The name becomes part of a path, so a slash anywhere and the names "." and ".." are refused. A
  // dot inside a name, as in "a.b", is fine.
  const std::pair<const char *, bool> cases[] = {
      {"alice", true}, {"a.b", true},   {"", false},    {".", false},
      {"..", false},   {"../x", false}, {"a/b", false}, {"/etc/passwd", false}};
  for (const auto &[name, ok] : cases) EXPECT_EQ(account_user_name_valid(name), ok) << name;
}

// A temporary account directory, removed afterwards.
class AccountDir : public ::testing::Test {
 protected:
  // mkdtemp creates the directory with mode 0700, owned by the caller. Run as root, that satisfies
  // the ownership checks on the directory, so tests start from an acceptable one and spoil a
  // single thing.
  void SetUp() override {
    char tmpl[] = "/tmp/telv-account-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // gtest also calls this after a fatal assertion in the test body, so failing tests leave no
  // directory behind.
  void TearDown() override { fs::remove_all(dir_); }

  // Writes a file of the account directory with the given owner and mode.
  std::string write(const std::string &name, const std::string &content, uid_t owner = 0,
                    mode_t mode = 0600) {
    std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the owner and mode change. An existing file is overwritten, but a parent folder such as
    // "sub" must already exist.
    std::ofstream(path, std::ios::binary) << content;
    EXPECT_EQ(chown(path.c_str(), owner, 0), 0);
    // An explicit chmod gives exactly the requested bits; the mode of a newly created file would
    // depend on the umask.
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }

  // The default real uid 0 lets a job name any user, so tests that are not about identity need
  // only set QXJobUser. The queue may be nullptr, meaning the job has none.
  AccountContext context(uid_t real_uid = 0, const char *queue = "lp1",
                         const std::string &authenticated = "") const {
    AccountContext ctx;
    ctx.real_uid = real_uid;
    ctx.authenticated_user = authenticated;
    ctx.dir = dir_;
    ctx.filter_user = "lp";
    ctx.queue = queue;
    return ctx;
  }

  std::string dir_;
};

// Base64 of the credentials used below.
const std::string kUserFile =
    "<other>\r\n"
    "id=999\r\n"
    "</other>\r\n"
    "<lp1>\r\n"
    "s_id=c2VjdXJlZC11c2Vy\r\n"        // secured-user
    "s_password=MDJuCzQ3ERA4AQ==\r\n"  // 0012345678
    "u_id=YXV0aC11c2Vy\r\n"            // auth-user
    "u_password=YXV0aC1wYXNz\r\n"      // auth-pass
    "comment=kept\r\n"
    "id=1234567\r\n"
    "password=7654321\r\n"
    "</lp1>\r\n"
    "<lp1>\r\n"
    "id=5\r\n"
    "</lp1>\r\n";

TEST_F(AccountDir, StatusLinesMustMatchExactly) {
  // A line of another queue or with an unknown word is skipped and the search goes on, whereas OFF
  // is an accepted word and ends it. That is why "on" followed by U_ON gives user authentication,
  // but OFF followed by ON gives none.
  const std::pair<std::string, int> cases[] = {
      {"<lp1>ON</lp1>\n", ACCOUNT_DEPARTMENT},
      {"<lp1>ON</lp1>\r\n", ACCOUNT_DEPARTMENT},
      {"<lp1>U_ON</lp1>\n", ACCOUNT_USER_AUTH},
      {"<lp1>OFF</lp1>\n", ACCOUNT_NONE},
      {"<lp1>on</lp1>\n", ACCOUNT_NONE},  // the status word is upper case
      {"<lp1>on</lp1>\n<lp1>U_ON</lp1>\n", ACCOUNT_USER_AUTH},
      {"<lp1>OFF</lp1>\n<lp1>ON</lp1>\n", ACCOUNT_NONE},  // the first accepted line counts
      {"<lp2>ON</lp2>\n<lp1>U_ON</lp1>", ACCOUNT_USER_AUTH},
      {"<lp1>ON</lp1> \n", ACCOUNT_NONE},
      {"<lp1>ONX</lp1>\n", ACCOUNT_NONE},
      {"x<lp1>ON</lp1>\n", ACCOUNT_NONE},
  };
  for (const auto &[content, mode] : cases) {
    write("status", content, 0, 0644);
    EXPECT_EQ(read_account_status(dir_, "lp1"), mode) << content;
  }
  // A missing status file gives the same answer as OFF.
  fs::remove(dir_ + "/status");
  EXPECT_EQ(read_account_status(dir_, "lp1"), ACCOUNT_NONE);
}

TEST_F(AccountDir, SymlinkedStatusFileIsNotRead) {
  // The target has a good owner, mode and line, so the link alone can be the reason for the
  // refusal.
  std::string real = write("real-status", "<lp1>ON</lp1>\n", 0, 0644);
  fs::create_symlink(real, dir_ + "/status");
  EXPECT_EQ(read_account_status(dir_, "lp1"), ACCOUNT_NONE);
}

TEST_F(AccountDir, ReadsTheQueueSectionWithCrlfLines) {
  write("daemon.conf", kUserFile, kDaemonUid);
  AccountEntry e;
  // The file also holds traps: id=999 in another section, an unknown key, and a second lp1 section
  // with id=5. None of them may show up in the entry.
  ASSERT_TRUE(read_account_entry(dir_, "daemon", "lp1", &e));
  EXPECT_EQ(e.secured_user, "secured-user");
  EXPECT_EQ(e.secured_password, "0012345678");
  EXPECT_EQ(e.auth_user, "auth-user");
  EXPECT_EQ(e.auth_password, "auth-pass");
  EXPECT_EQ(e.dept_id, "1234567");  // the section ends at its first closing line
  EXPECT_EQ(e.dept_password, "7654321");

  AccountEntry none;
  // The file itself is acceptable here; the lookup fails because it has no section for this queue.
  EXPECT_FALSE(read_account_entry(dir_, "daemon", "lp9", &none));
}

TEST_F(AccountDir, DecodedValuesEndAtAZeroByteAndBadBase64IsIgnored) {
  // "QQBC" decodes to the three bytes 'A', 0, 'B'. "REVG" stands on a line of its own: the file is
  // split into lines before decoding, so it never joins the s_id value, although base64_decode
  // alone would skip the line feed.
  write("daemon.conf",
        "<lp1>\nu_id=QQBC\nu_password=QUJDR\ns_id=QUJD\nREVG\nid=" + std::string(40, '1') +
            "\n</lp1>\n",
        kDaemonUid);
  AccountEntry e;
  // Preset to show that a value which fails to decode leaves its field as it was, without failing
  // the rest of the section.
  e.auth_password = "before";
  ASSERT_TRUE(read_account_entry(dir_, "daemon", "lp1", &e));
  EXPECT_EQ(e.auth_user, "A");           // "A\0B" copied up to the zero byte
  EXPECT_EQ(e.auth_password, "before");  // length 5: ignored
  EXPECT_EQ(e.secured_user, "ABC");      // the value ends with its line
  // The 40 digits are cut to 35.
  EXPECT_EQ(e.dept_id, std::string(35, '1'));
}

TEST_F(AccountDir, RefusesUserFilesOthersCouldHavePlanted) {
  struct Case {
    const char *name;
    uid_t owner;
    mode_t mode;
    bool symlink;
    bool ok;
  };
  // Each refused row departs from an accepted one in a single property. Read permission for others
  // does not matter, but a write bit for group (020) or others (002) does, even when root owns the
  // file.
  const Case cases[] = {
      {"owned by the user", kDaemonUid, 0600, false, true},
      {"owned by root", 0, 0600, false, true},
      {"readable by others", kDaemonUid, 0644, false, true},
      {"owned by someone else", kBinUid, 0600, false, false},
      {"group-writable", kDaemonUid, 0620, false, false},
      {"world-writable", 0, 0602, false, false},
      {"symbolic link", kDaemonUid, 0600, true, false},
  };
  for (const auto &c : cases) {
    // fs::remove deletes a link itself rather than its target, and does not fail when nothing is
    // there. Without this step create_symlink would fail on the file left by the previous case.
    fs::remove(dir_ + "/daemon.conf");
    fs::remove(dir_ + "/target");
    if (c.symlink) {
      std::string target = write("target", kUserFile, c.owner, c.mode);
      fs::create_symlink(target, dir_ + "/daemon.conf");
    } else {
      write("daemon.conf", kUserFile, c.owner, c.mode);
    }
    AccountEntry e;
    // Whatever is printed while reading must not reveal a password, neither the decoded
    // "auth-pass" nor the plain "7654321". This is checked for accepted files too.
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_account_entry(dir_, "daemon", "lp1", &e), c.ok) << c.name;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("auth-pass"), std::string::npos) << c.name;
    EXPECT_EQ(err.find("7654321"), std::string::npos) << c.name;
    // A refused file must leave nothing in the entry, not even fields read before the refusal.
    if (!c.ok) {
      EXPECT_TRUE(e.auth_password.empty()) << c.name;
    }
  }
  fs::remove(dir_ + "/daemon.conf");
  // Something other than a regular file under the expected name is refused as well.
  fs::create_directory(dir_ + "/daemon.conf");
  AccountEntry e;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(read_account_entry(dir_, "daemon", "lp1", &e));
  // The text is not examined, but the capture has to be ended: gtest allows only one stderr
  // capture at a time.
  testing::internal::GetCapturedStderr();
}

TEST_F(AccountDir, NamesOutsideTheDirectoryHaveNoFile) {
  // Both files exist, belong to root and have a matching section, and both paths below would
  // resolve to them. Only the check of the name can make the reads fail.
  fs::create_directory(dir_ + "/sub");
  write("sub/x.conf", kUserFile, 0);
  write("x.conf", kUserFile, 0);
  AccountEntry e;
  EXPECT_FALSE(read_account_entry(dir_ + "/sub", "../x", "lp1", &e));
  EXPECT_FALSE(read_account_entry(dir_, "sub/x", "lp1", &e));
}

// Lookups into a job parameter block.
struct LookupCase {
  const char *name;
  std::string status;
  std::vector<std::pair<const char *, const char *>> options;
  uid_t real_uid;
  // JOB_PARAMS_NO_DEPT when the lookup settles on no department; 0 can also mean the field was
  // never written.
  int64_t dept_id;
  int64_t dept_password;
  // The cases write it as a number: 0 is no accounting, 1 department, 2 user authentication.
  int account_mode;
  std::string auth_user;
  std::string secured_password;
  std::string authenticated = "";  // the user the filter vouches for
};

TEST_F(AccountDir, LookupsFillTheJobParameterBlock) {
  write("daemon.conf", kUserFile, kDaemonUid);
  write("root.conf", "<lp1>\nid=12345678\npassword=1\n</lp1>\n", 0);
  const int64_t none = JOB_PARAMS_NO_DEPT;
  // The mode follows the status file even when no credentials are given out, so a spoofed
  // department job still has mode 1 but no department. A refused user authentication leaves
  // dept_id at its initial 0, while a successful one sets it to none. An id of seven digits is
  // converted; one of eight gives 0, yet its password is still used.
  const LookupCase cases[] = {
      {"department", "<lp1>ON</lp1>\n", {{"QXJobUser", "daemon"}}, 0, 1234567, 7654321, 1, "", ""},
      {"eight digits give 0", "<lp1>ON</lp1>\n", {{"QXJobUser", "root"}}, 0, 0, 1, 1, "", ""},
      {"lower-case status", "<lp1>on</lp1>\n", {{"QXJobUser", "daemon"}}, 0, none, 0, 0, "", ""},
      {"no job user", "<lp1>ON</lp1>\n", {}, 0, none, 0, 0, "", ""},
      {"mono job exempt",
       "<lp1>ON</lp1>\n",
       {{"QXJobUser", "daemon"},
        {"QXDisableJobAccountingBW", "True"},
        {"QXColorMode", "Mono"},
        {"ColorDevice", "true"}},
       0,
       none,
       0,
       1,
       "",
       ""},
      {"user without file", "<lp1>ON</lp1>\n", {{"QXJobUser", "nobody"}}, 0, none, 0, 1, "", ""},
      {"user authentication",
       "<lp1>U_ON</lp1>\n",
       {{"QXJobUser", "daemon"}},
       0,
       none,
       0,
       2,
       "auth-user",
       ""},
      {"secured",
       "<lp1>OFF</lp1>\n",
       {{"QXJobUser", "daemon"}, {"QXJobExecMode", "Secured"}},
       0,
       none,
       0,
       0,
       "",
       "0012345678"},
      {"filter user: the authenticated user",
       "<lp1>ON</lp1>\n",
       {{"QXJobUser", "daemon"}},
       kLpUid,
       1234567,
       7654321,
       1,
       "",
       "",
       "daemon"},
      {"filter user: no authenticated user",
       "<lp1>ON</lp1>\n",
       {{"QXJobUser", "daemon"}},
       kLpUid,
       none,
       0,
       1,
       "",
       ""},
      {"filter user: job names another user than the authenticated one",
       "<lp1>U_ON</lp1>\n",
       {{"QXJobUser", "daemon"}, {"QXJobExecMode", "secured"}},
       kLpUid,
       0,
       0,
       2,
       "",
       "",
       "bin"},
      {"a user may claim itself",
       "<lp1>U_ON</lp1>\n",
       {{"QXJobUser", "daemon"}, {"QXJobExecMode", "secured"}},
       kDaemonUid,
       none,
       0,
       2,
       "auth-user",
       "0012345678"},
      {"spoofed job user: department",
       "<lp1>ON</lp1>\n",
       {{"QXJobUser", "daemon"}},
       kOtherUid,
       none,
       0,
       1,
       "",
       ""},
      {"spoofed job user: secured",
       "<lp1>U_ON</lp1>\n",
       {{"QXJobUser", "daemon"}, {"QXJobExecMode", "secured"}},
       kBinUid,
       0,
       0,
       2,
       "",
       ""},
  };
  for (const auto &c : cases) {
    // Only the status file changes from case to case; the two user files written above serve all
    // of them.
    write("status", c.status, 0, 0644);
    option_list *head = nullptr;
    for (const auto &[k, v] : c.options) option_list_add(&head, k, v, 0);
    test::Options opts(head);
    // Zeroed for each case, so no credentials carry over from the one before, and fields that the
    // lookup leaves alone read as 0 or empty.
    job_params params{};
    account_lookups_in(opts.get(), context(c.real_uid, "lp1", c.authenticated), &params);
    EXPECT_EQ(params.dept_id, c.dept_id) << c.name;
    EXPECT_EQ(params.dept_password, c.dept_password) << c.name;
    EXPECT_EQ(params.account_mode, c.account_mode) << c.name;
    // The length is bounded because a 36-byte value fills the field and leaves no room for a
    // terminator.
    EXPECT_EQ(std::string(params.auth_user, strnlen(params.auth_user, 36)), c.auth_user) << c.name;
    EXPECT_EQ(std::string(params.secured_password, strnlen(params.secured_password, 36)),
              c.secured_password)
        << c.name;
  }
}

// The directory and the status file decide whose files count and which
// queue is accounted: only root may control them.
TEST_F(AccountDir, DirectoryAndStatusFileMustBeRoots) {
  struct Case {
    const char *name;
    uid_t dir_owner;
    mode_t dir_mode;
    uid_t status_owner;
    mode_t status_mode;
    bool used;
  };
  // Mode 01733 passes where 0733 fails: with the sticky bit others may add files but cannot rename
  // or delete those of root. The last three rows keep a good directory and spoil only the status
  // file.
  const Case cases[] = {
      {"private directory", 0, 0700, 0, 0644, true},
      {"drop box with sticky bit", 0, 01733, 0, 0600, true},
      {"directory anyone may change", 0, 0733, 0, 0644, false},
      {"directory of another user", kDaemonUid, 0700, 0, 0644, false},
      {"status file of another user", 0, 0700, kDaemonUid, 0600, false},
      {"status file others may write", 0, 0700, 0, 0646, false},
      {"status file the group may write", 0, 0700, 0, 0664, false},
  };
  write("daemon.conf", kUserFile, kDaemonUid);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write("status", "<lp1>ON</lp1>\n", c.status_owner, c.status_mode);
    ASSERT_EQ(chown(dir_.c_str(), c.dir_owner, 0), 0);
    ASSERT_EQ(chmod(dir_.c_str(), c.dir_mode), 0);
    test::Options opts = test::make_options({{"QXJobUser", "daemon"}});
    job_params params{};
    account_lookups_in(opts.get(), context(), &params);
    // A status file that is refused counts as no accounting, even though it says ON.
    EXPECT_EQ(params.account_mode, c.used ? ACCOUNT_DEPARTMENT : ACCOUNT_NONE);
    EXPECT_EQ(params.dept_id, c.used ? 1234567 : JOB_PARAMS_NO_DEPT);
    // The user file alone is refused in a directory others control.
    AccountEntry entry;
    // This read depends on the directory and not on the status file, so it succeeds in the last
    // three cases, where the lookup above gives nothing.
    EXPECT_EQ(read_account_entry(dir_, "daemon", "lp1", &entry),
              c.dir_owner == 0 && c.dir_mode != 0733);
  }
  // Puts back the owner and mode that the directory had after SetUp.
  ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
}

TEST_F(AccountDir, NoQueueMeansNoAccounting) {
  write("status", "<lp1>ON</lp1>\n", 0, 0644);
  write("daemon.conf", kUserFile, kDaemonUid);
  test::Options opts = test::make_options({{"QXJobUser", "daemon"}});
  job_params params{};
  // The status and user files would both match lp1, so the null queue alone prevents accounting.
  account_lookups_in(opts.get(), context(0, nullptr), &params);
  EXPECT_EQ(params.account_mode, 0);
  // The block started at 0, so this value shows that the lookup actively writes "no department"
  // here.
  EXPECT_EQ(params.dept_id, JOB_PARAMS_NO_DEPT);
}

TEST_F(AccountDir, FailedUserAuthenticationKeepsTheFields) {
  write("status", "<lp1>U_ON</lp1>\n", 0, 0644);
  test::Options opts = test::make_options({{"QXJobUser", "nobody"}});
  job_params params{};
  // No nobody.conf exists, so user authentication fails. Unlike department mode, which then sets
  // dept_id to none, it must leave these two preset values alone.
  params.dept_id = 42;
  std::strcpy(params.auth_user, "kept");
  account_lookups_in(opts.get(), context(), &params);
  EXPECT_EQ(params.dept_id, 42);
  EXPECT_STREQ(params.auth_user, "kept");
}

TEST_F(AccountDir, LongCredentialsFillTheFieldWithoutTerminator) {
  write("status", "<lp1>U_ON</lp1>\n", 0, 0644);
  // u_id: 40 × "u" in Base64.
  write("daemon.conf",
        "<lp1>\nu_id=dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1\n</lp1>\n",
        kDaemonUid);
  test::Options opts = test::make_options({{"QXJobUser", "daemon"}});
  job_params params{};
  // Filled with non-zero bytes so that the check at the end can tell a cleared field from an
  // untouched one.
  std::memset(params.auth_password, 'p', sizeof params.auth_password);
  account_lookups_in(opts.get(), context(), &params);
  // Built with an explicit count because the field has no terminator; the longer value from the
  // file is cut to 36 characters.
  EXPECT_EQ(std::string(params.auth_user, 36), std::string(36, 'u'));
  EXPECT_EQ(params.auth_password[0], '\0');  // emptied: the file has no password
}

}  // namespace
}  // namespace telv::module
