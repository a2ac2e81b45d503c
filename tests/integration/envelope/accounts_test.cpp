// Accounting and secured printing end to end: gs and a driver that starts a
// job module reading its account files from a directory of the build tree.
// The credentials come from those files, keyed by the queue (PRINTER) and the
// job's user; salted digests are checked with coreutils' sha256sum.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "envelope_job.h"

namespace {

using namespace envelope_test;

// The user the tests run as: the module takes the credentials of QXJobUser
// only from a process running as root, the filter user or that user.
std::string CurrentUser() {
  const struct passwd *pw = getpwuid(getuid());
  return pw != nullptr ? pw->pw_name : "";
}

// Replaces dir/name with content through a new file and a rename, so that a
// module of a test running in parallel never reads a half-written file.
void WriteAccountFile(const std::string &name, const std::string &content, mode_t mode) {
  std::string dir = TELV_TEST_ACCOUNT_DIR;
  std::string tmpl = dir + "/." + name + ".XXXXXX";
  std::vector<char> path(tmpl.begin(), tmpl.end());
  path.push_back('\0');
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0) << tmpl;
  ASSERT_EQ(0, fchmod(fd, mode));
  ASSERT_EQ(static_cast<ssize_t>(content.size()), write(fd, content.data(), content.size()));
  ASSERT_EQ(0, close(fd));
  ASSERT_EQ(0, rename(path.data(), (dir + "/" + name).c_str()));
}

// Queues of the account files:
//   e2e-dept          department-ID accounting, ID 1234567, password 7654321
//   e2e-auth          user authentication as "carol" with password "pw-carol"
//   e2e-auth-missing  user authentication, but the user has no section
//   e2e-secured       secured printing as "bob" with the PIN "00123456789"
//   e2e-nopin         secured printing user without a PIN
class AccountTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::create_directories(TELV_TEST_ACCOUNT_DIR);
    WriteAccountFile("status",
                     "<e2e-dept>ON</e2e-dept>\n"
                     "<e2e-auth>U_ON</e2e-auth>\n"
                     "<e2e-auth-missing>U_ON</e2e-auth-missing>\n"
                     "<e2e-secured>OFF</e2e-secured>\n",
                     0644);
    WriteAccountFile(CurrentUser() + ".conf",
                     "<e2e-dept>\nid=1234567\npassword=7654321\n</e2e-dept>\n"
                     "<e2e-auth>\nu_id=Y2Fyb2w=\nu_password=cHctY2Fyb2w=\n</e2e-auth>\n"
                     "<e2e-secured>\ns_id=Ym9i\ns_password=MDAxMjM0NTY3ODk=\n</e2e-secured>\n"
                     "<e2e-nopin>\ns_id=Ym9i\n</e2e-nopin>\n",
                     0600);
  }

  // Runs the sample through the accounts driver for queue with options.
  RunResult Run(const char *queue, const std::string &options, const std::string &output) {
    GsJob job;
    job.driver = TELV_TEST_ACCOUNTS_DRIVER;
    job.printer = queue;
    job.job_info = "PageSize=A4;Resolution=150;QXColorMode=color;" + options;
    return RunGs(job, dir_, output);
  }

  std::string JobUser() const { return "QXJobUser=" + CurrentUser() + ";"; }

  TempDir dir_;
};

// A short text attribute value as hex: character-set code 3 (the C locale),
// u8 length, the bytes.
std::string Text(const std::string &name) {
  char length[3];
  std::snprintf(length, sizeof length, "%02zx", name.size());
  return "0003" + std::string(length) + Hex(name);
}

// SHA-256 of bytes as lower-case hex, computed by coreutils.
std::string Sha256(const TempDir &dir, const std::string &bytes) {
  std::string file = dir.File("digest-input");
  std::ofstream(file, std::ios::binary) << bytes;
  RunResult r = RunProgram({"/usr/bin/sha256sum", file});
  return r.status == 0 ? r.out.substr(0, 64) : "sha256sum failed";
}

// The listing lines of the envelope's packets of one kind.
std::vector<std::string> PacketLines(const std::string &file, const std::string &kind) {
  RunResult r = RunProgram({TELV_TEST_TELVDUMP, file});
  std::vector<std::string> found;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line))
    if (line.find(" packet " + kind + " ") != std::string::npos) found.push_back(line);
  return found;
}

TEST_F(AccountTest, SecuredJobCarriesPinAndSecuredUser) {
  std::string output = dir_.File("out.prn");
  RunResult gs = Run("e2e-secured", JobUser() + "QXJobExecMode=secured;QXUsrName=alice", output);
  ASSERT_EQ(0, gs.status) << gs.out;
  Summary s = ReadSummary(output);
  ASSERT_EQ(0, s.status);
  EXPECT_EQ("simple", s["job_form"]);
  EXPECT_EQ("dept=0xffff0000 password=0x00000000 mode=0 consistent=yes", s["header"]);
  Attrs a = ReadAttrs(output);
  EXPECT_EQ(std::vector<std::string>{"06"}, a.Values("job", 13));
  // The PIN is cut to seven characters and goes in clear in the simple form.
  EXPECT_EQ(std::vector<std::string>{"07" + Hex("0012345")}, a.Values("job", 19));
  // The secured-print user replaces the job's user name.
  EXPECT_EQ(std::vector<std::string>{Text("bob")}, a.Values("job", 6));
}

TEST_F(AccountTest, SecuredJobInCsModeSendsSaltedDigestOfPin) {
  std::string output = dir_.File("out.prn");
  RunResult gs =
      Run("e2e-secured",
          JobUser() + "QXJobExecMode=secured;QXModelMethod=4;QXUseCSModeSecured=Mode2", output);
  ASSERT_EQ(0, gs.status) << gs.out;
  Summary s = ReadSummary(output);
  ASSERT_EQ(0, s.status);
  EXPECT_EQ("list", s["job_form"]);
  Attrs a = ReadAttrs(output);
  EXPECT_EQ(std::vector<std::string>{"06"}, a.Values("joblist", 13));
  EXPECT_TRUE(a.Values("joblist", 19).empty()) << "no PIN in clear next to its digest";
  EXPECT_EQ(std::vector<std::string>{Text("bob")}, a.Values("joblist", 6));
  std::vector<std::string> credential = a.Values("joblist", 2438);
  ASSERT_EQ(1u, credential.size());
  const std::string &hex = credential[0];
  ASSERT_EQ(88u, hex.size()) << hex;  // 44 bytes
  EXPECT_EQ("020008", hex.substr(0, 6));
  EXPECT_EQ("20", hex.substr(22, 2));
  std::string salt = Unhex(hex.substr(6, 16));
  // Leading zeros of the PIN are not part of the digest.
  EXPECT_EQ(Sha256(dir_, "12345" + salt), hex.substr(24));
}

// Department-ID accounting: the numbers go into every packet header, the
// data packets too (consistent=yes), unless the job is exempt or has no user.
TEST_F(AccountTest, DepartmentNumbersInPacketHeaders) {
  struct Case {
    const char *name;
    std::string options;
    const char *header;
  };
  const char kCharged[] = "dept=0x0012d687 password=0x0074cbb1 mode=0 consistent=yes";
  const char kNone[] = "dept=0xffff0000 password=0x00000000 mode=0 consistent=yes";
  const Case cases[] = {
      {"charged", JobUser(), kCharged},
      {"mode_word", JobUser() + "QXModelMethod=4096;",
       "dept=0x0012d687 password=0x0074cbb1 mode=1 consistent=yes"},
      {"black_and_white_exempt",
       JobUser() + "QXDisableJobAccountingBW=true;QXColorMode=mono;ColorDevice=true;", kNone},
      {"no_job_user", "", kNone},
      {"other_users_file", "QXJobUser=../" + CurrentUser() + ";", kNone},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string output = dir_.File(std::string(c.name) + ".prn");
    RunResult gs = Run("e2e-dept", c.options, output);
    ASSERT_EQ(0, gs.status) << gs.out;
    Summary s = ReadSummary(output);
    ASSERT_EQ(0, s.status);
    EXPECT_EQ(c.header, s["header"]);
    EXPECT_EQ("3", s["pages"]);
  }
}

// In CS job-account mode the headers carry no numbers; the credential goes
// into the job attribute list with a digest over the salt.
TEST_F(AccountTest, CsJobAccountCredentials) {
  struct Case {
    const char *queue;
    const char *options;
    std::string credential_head;  // kind, u32 department, u8 name length and name
    std::string secret;           // what the digest covers before the salt
    const char *user_name;        // attribute 6
  };
  const Case cases[] = {
      {"e2e-dept", "", "020012d68705" + Hex("alice"), std::string("\x00\x74\xcb\xb1", 4), "alice"},
      // QXModelMethod2 bit 3: a department credential without the user name.
      {"e2e-dept", "QXModelMethod2=8;", "020012d68700", std::string("\x00\x74\xcb\xb1", 4),
       "alice"},
      // User authentication: the authenticated user replaces the job's user.
      {"e2e-auth", "", "030000000005" + Hex("carol"), "pw-carol", "carol"},
      {"e2e-auth", "QXModelMethod2=8;", "030000000005" + Hex("carol"), "pw-carol", "carol"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.queue) + " " + c.options);
    std::string output = dir_.File(std::string(c.queue) + ".prn");
    RunResult gs =
        Run(c.queue,
            JobUser() + c.options + "QXModelMethod=4;QXUseCSModeJobAccount=Mode2;QXUsrName=alice",
            output);
    ASSERT_EQ(0, gs.status) << gs.out;
    Summary s = ReadSummary(output);
    ASSERT_EQ(0, s.status);
    EXPECT_EQ("dept=0xffff0000 password=0x00000000 mode=0 consistent=yes", s["header"]);
    std::vector<std::string> list_packets = PacketLines(output, "JOB_ATTR_LIST");
    ASSERT_EQ(1u, list_packets.size());
    EXPECT_NE(std::string::npos, list_packets[0].find("flags=0x10")) << list_packets[0];
    Attrs a = ReadAttrs(output);
    EXPECT_EQ(std::vector<std::string>{Text(c.user_name)}, a.Values("joblist", 6));
    std::vector<std::string> credential = a.Values("joblist", 353);
    ASSERT_EQ(1u, credential.size());
    const std::string &hex = credential[0];
    const std::string &head = c.credential_head;
    ASSERT_EQ(head.size() + 2 + 16 + 2 + 64, hex.size()) << hex;
    EXPECT_EQ(head, hex.substr(0, head.size()));
    EXPECT_EQ("08", hex.substr(head.size(), 2));
    std::string salt = Unhex(hex.substr(head.size() + 2, 16));
    EXPECT_EQ("20", hex.substr(head.size() + 18, 2));
    EXPECT_EQ(Sha256(dir_, c.secret + salt), hex.substr(head.size() + 20));
  }
}

// Jobs that cannot be identified write nothing at all; gs still ends with
// status 0 (the driver's job calls succeed, the module drops the output).
TEST_F(AccountTest, UnidentifiedJobsWriteNothing) {
  struct Case {
    const char *name;
    const char *driver;
    const char *queue;
    std::string options;
  };
  const std::string user = JobUser();
  const Case cases[] = {
      {"secured_without_account", TELV_TEST_DRIVER, nullptr, "QXJobExecMode=secured"},
      {"secured_without_job_user", TELV_TEST_ACCOUNTS_DRIVER, "e2e-secured",
       "QXJobExecMode=secured"},
      {"secured_without_pin", TELV_TEST_ACCOUNTS_DRIVER, "e2e-nopin",
       user + "QXJobExecMode=secured"},
      {"secured_user_of_other_file", TELV_TEST_ACCOUNTS_DRIVER, "e2e-secured",
       "QXJobUser=../" + CurrentUser() + ";QXJobExecMode=secured"},
      {"user_authentication_without_user", TELV_TEST_ACCOUNTS_DRIVER, "e2e-auth-missing",
       user + "QXModelMethod=4;QXUseCSModeJobAccount=Mode2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GsJob job;
    job.driver = c.driver;
    job.printer = c.queue;
    job.job_info = "PageSize=A4;Resolution=150;" + c.options;
    std::string output = dir_.File(std::string(c.name) + ".prn");
    RunResult gs = RunGs(job, dir_, output);
    EXPECT_EQ(0, gs.status) << gs.out;
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(0u, fs::file_size(output));
  }
}

}  // namespace
