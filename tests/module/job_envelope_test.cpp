// Whole jobs through the module program: the job identity, the account
// files, the finishing and image settings as they reach the envelope, and a
// secured job that cannot be identified writing nothing at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "envelope_reader.h"
#include "ext_test_util.h"
#include "module_process.h"
#include "test_dir.h"

using envelope_test::Packet;
using module_test::Bytes;
using module_test::ModuleProcess;
using module_test::TestDir;

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kJobAttr = 0x12, kDocAttr = 0x15, kPageAttr = 0x18, kJobAttrList = 0x6B;

// The account directory the test program reads. A lock beside it lets one
// test at a time fill it; it is removed afterwards.
class AccountFiles {
 public:
  AccountFiles() {
    lock_ =
        open((std::string(TEST_ACCOUNT_DIR) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ >= 0) flock(lock_, LOCK_EX);
    fs::create_directories(TEST_ACCOUNT_DIR);
    chmod(TEST_ACCOUNT_DIR, 0700);
  }
  ~AccountFiles() {
    std::error_code ec;
    fs::remove_all(TEST_ACCOUNT_DIR, ec);
    if (lock_ >= 0) close(lock_);
  }
  void write(const std::string &name, const std::string &content, uid_t owner, mode_t mode) {
    std::string path = std::string(TEST_ACCOUNT_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    EXPECT_EQ(chown(path.c_str(), owner, 0), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
  }

 private:
  int lock_ = -1;
};

struct JobResult {
  int start_result = 0;
  int end_result = 0;
  Bytes output;
  std::string error_output;
  std::string uids_after_start;  // "Uid:" line of the module after StartOutput
};

// The "Uid:" line of a process: real, effective, saved and file-system uid.
std::string uid_line(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Uid:", 0) == 0) return line;
  return "";
}

// Runs one job: SetJobAttr, StartOutput, SendData, EndOutput, Quit.
JobResult run_job(const std::string &attrs, const std::map<std::string, std::string> &env,
                  const std::string &program = MODULE_ACCOUNTS_PROGRAM) {
  TestDir dir;
  JobResult r;
  std::string out_path = dir.file("out.prn");
  std::string err_path = dir.file("err.txt");
  int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int saved_err = dup(2);
  dup2(err, 2);  // the module's diagnostics, inherited
  {
    std::map<std::string, std::string> all = env;
    all["TMPDIR"] = dir.path();
    ModuleProcess m(program, out, all);
    dup2(saved_err, 2);
    EXPECT_TRUE(m.call_text(3, attrs));
    auto start = m.call(1);
    EXPECT_TRUE(start);
    r.start_result = start ? start->result : 99;
    r.uids_after_start = uid_line(m.pid());
    EXPECT_TRUE(m.send_data(Bytes(5000, 0x41)));
    auto end = m.call(2);
    EXPECT_TRUE(end);
    r.end_result = end ? end->result : 99;
    EXPECT_EQ(m.quit(), 0);
  }
  close(saved_err);
  close(out);
  close(err);
  r.output = module_test::read_file(out_path);
  Bytes e = module_test::read_file(err_path);
  r.error_output.assign(e.begin(), e.end());
  return r;
}

std::vector<Packet> packets_of(const JobResult &r) {
  auto packets = envelope_test::split_packets(r.output);
  EXPECT_TRUE(packets);
  return packets ? *packets : std::vector<Packet>{};
}

// The list-form attributes of a JOB_ATTR_LIST payload by id.
std::map<uint16_t, Bytes> list_attributes(const Packet &p) {
  std::map<uint16_t, Bytes> out;
  std::size_t pos = 2;
  while (pos + 4 <= p.payload.size()) {
    uint16_t id = envelope_test::be16(&p.payload[pos]);
    uint16_t len = envelope_test::be16(&p.payload[pos + 2]);
    out[id] = Bytes(p.payload.begin() + pos + 4, p.payload.begin() + pos + 4 + len);
    pos += 4 + len;
  }
  return out;
}

const std::string kUserFile =
    "<lp1>\r\n"
    "s_id=c3Vl\r\n"            // sue
    "s_password=MDA0Mg==\r\n"  // 0042
    "id=1234567\r\n"
    "password=7654321\r\n"
    "</lp1>\r\n";

TEST(JobEnvelope, SecuredJobWithoutCredentialsWritesNothing) {
  // "nobody" has no account file: no PIN for this job.
  JobResult r = run_job("QXJobExecMode=secured;QXJobUser=nobody;QXDocName=doc",
                        {{"PRINTER", "lp1"}, {"LANG", "C"}});
  EXPECT_EQ(r.start_result, -1);
  EXPECT_TRUE(r.output.empty()) << r.output.size() << " bytes written";
  EXPECT_NE(r.error_output.find("none of secured print password and username"), std::string::npos);
}

TEST(JobEnvelope, AccountFilesReachTheEnvelope) {
  AccountFiles files;
  files.write("status", "<lp1>ON</lp1>\n", 0, 0644);
  files.write("daemon.conf", kUserFile, 1, 0600);

  // Department accounting: the numbers in every packet header.
  JobResult dept = run_job("QXJobUser=daemon", {{"PRINTER", "lp1"}, {"LANG", "C"}});
  ASSERT_EQ(dept.start_result, 0);
  auto packets = packets_of(dept);
  ASSERT_FALSE(packets.empty());
  for (const Packet &p : packets) {
    EXPECT_EQ(p.dept_id, 1234567u);
    EXPECT_EQ(p.dept_password, 7654321u);
  }

  // Secured print in the simple form: PIN and secured user in clear.
  JobResult secured =
      run_job("QXJobUser=daemon;QXJobExecMode=secured", {{"PRINTER", "lp1"}, {"LANG", "C"}});
  ASSERT_EQ(secured.start_result, 0);
  packets = packets_of(secured);
  EXPECT_EQ(envelope_test::find_attr(packets, kJobAttr, 13), Bytes{6});
  EXPECT_EQ(envelope_test::find_attr(packets, kJobAttr, 19), (Bytes{4, '0', '0', '4', '2'}));
  EXPECT_EQ(envelope_test::find_attr(packets, kJobAttr, 6), (Bytes{0, 3, 3, 's', 'u', 'e'}));

  // CS modes in the list form: salted digests instead of clear credentials.
  JobResult cs = run_job(
      "QXJobUser=daemon;QXJobExecMode=secured;QXModelMethod=4;QXUseCSModeSecured=Mode2;"
      "QXUseCSModeJobAccount=mode2",
      {{"PRINTER", "lp1"}, {"LANG", "C"}});
  ASSERT_EQ(cs.start_result, 0);
  packets = packets_of(cs);
  ASSERT_FALSE(packets.empty());
  ASSERT_EQ(packets[0].kind, kJobAttrList);
  EXPECT_EQ(packets[0].flags, 0x10);
  EXPECT_EQ(packets[0].dept_id, 0xFFFF0000u);
  auto list = list_attributes(packets[0]);
  ASSERT_EQ(list.count(2438), 1u);
  const Bytes &sec = list[2438];
  ASSERT_EQ(sec.size(), 44u);
  Bytes message = {'4', '2'};  // the PIN 0042 as a number
  message.insert(message.end(), sec.begin() + 3, sec.begin() + 11);
  EXPECT_EQ(telv::test::hex(Bytes(sec.begin() + 12, sec.end())),
            telv::test::python_sha256(message));
  ASSERT_EQ(list.count(353), 1u);
  const Bytes &acc = list[353];
  // Kind 2, department 1234567, user "sue", salt, digest of the password.
  EXPECT_EQ(telv::test::hex(Bytes(acc.begin(), acc.begin() + 9)), "02 00 12 d6 87 03 73 75 65");
  Bytes pw = {0x00, 0x74, 0xcb, 0xb1};
  pw.insert(pw.end(), acc.begin() + 10, acc.begin() + 18);
  EXPECT_EQ(telv::test::hex(Bytes(acc.begin() + 19, acc.end())), telv::test::python_sha256(pw));
  for (const char *secret : {"0042", "7654321", "1234567"})
    EXPECT_EQ(cs.error_output.find(secret), std::string::npos) << secret;

  // A user file anyone could have written is not used.
  files.write("daemon.conf", kUserFile, 1, 0666);
  JobResult planted = run_job("QXJobUser=daemon", {{"PRINTER", "lp1"}, {"LANG", "C"}});
  packets = packets_of(planted);
  ASSERT_FALSE(packets.empty());
  EXPECT_EQ(packets[0].dept_id, 0xFFFF0000u);
}

// The installed form: the module set-user-id root, run by an ordinary user.
// It reads root-only account files, only for the submitting user (or, run
// as the filter user, for the user the filter says was authenticated), and
// ends with every id dropped.
TEST(JobEnvelope, SetUserIdModuleReadsOnlyTheSubmittersAccount) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to install a set-user-id copy";
  TestDir bin;
  chmod(bin.path().c_str(), 0755);
  std::string suid = bin.file("qxpkmodule");
  fs::copy_file(MODULE_ACCOUNTS_PROGRAM, suid);
  ASSERT_EQ(chown(suid.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(suid.c_str(), 04755), 0);
  std::string wrapper = bin.file("run-as");
  std::ofstream(wrapper) << "#!/bin/sh\nexec setpriv --reuid=\"$RUN_UID\" --regid=\"$RUN_UID\" "
                            "--clear-groups "
                         << suid << " \"$@\"\n";
  chmod(wrapper.c_str(), 0755);

  AccountFiles files;
  files.write("status", "<lp1>ON</lp1>\n", 0, 0600);
  files.write("daemon.conf", "<lp1>\nid=111\npassword=222\n</lp1>\n", 1, 0600);
  files.write("bin.conf", "<lp1>\nid=333\npassword=444\n</lp1>\n", 2, 0600);

  struct Case {
    const char *run_uid;
    const char *job_user;
    const char *authenticated;  // TELV_AUTH_USER; "" unset
    uint32_t dept_id;
    uint32_t dept_password;
  };
  const Case cases[] = {
      {"1", "daemon", "", 111, 222},           // the submitter's own account
      {"1", "bin", "", 0xFFFF0000u, 0},        // someone else's: refused
      {"1", "bin", "bin", 0xFFFF0000u, 0},     // only the filter user may vouch
      {"7", "bin", "bin", 333, 444},           // the filter user: the authenticated user
      {"7", "bin", "", 0xFFFF0000u, 0},        // nobody authenticated: no account
      {"7", "bin", "daemon", 0xFFFF0000u, 0},  // the job names another user: refused
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("uid ") + c.run_uid + " as " + c.job_user + ", authenticated " +
                 c.authenticated);
    JobResult r = run_job(std::string("QXJobUser=") + c.job_user,
                          {{"PRINTER", "lp1"},
                           {"LANG", "C"},
                           {"RUN_UID", c.run_uid},
                           {"TELV_AUTH_USER", c.authenticated}},
                          wrapper);
    ASSERT_EQ(r.start_result, 0) << r.error_output;
    auto packets = packets_of(r);
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets[0].dept_id, c.dept_id);
    EXPECT_EQ(packets[0].dept_password, c.dept_password);
    std::string u = c.run_uid;
    EXPECT_EQ(r.uids_after_start, "Uid:\t" + u + "\t" + u + "\t" + u + "\t" + u);
  }
}

TEST(JobEnvelope, FinishingAndImageSettingsReachTheirSections) {
  JobResult r = run_job(
      "Collate=Staple;StapleLocation=TopLeft;QXPunch=Left;QXOutputFace=FaceUp;"
      "QXColorMode=color;ColorDevice=True;QXTonerDensity=9;QXPureBlackProcess=True;"
      "QXRGBPureBlackProcess=False;QXExecuteMethod=8193;QXTonerSaving=True;"
      "QXPreventPostcardFogging=Mode1",
      {{"LANG", "C"}});
  ASSERT_EQ(r.start_result, 0);
  auto packets = packets_of(r);
  auto doc = envelope_test::find_attr(packets, kDocAttr, 2010);
  ASSERT_TRUE(doc);
  EXPECT_EQ(telv::test::hex(*doc), "02 0c 66 00 ca 05 ff 00 d3");
  EXPECT_EQ(envelope_test::find_attr(packets, kDocAttr, 2123), Bytes{1});
  auto density = envelope_test::find_attr(packets, kPageAttr, 2259);
  ASSERT_TRUE(density);
  EXPECT_EQ(telv::test::hex(*density), "04 01 32 07 32 08 32 09 32");
  EXPECT_EQ(envelope_test::find_attr(packets, kPageAttr, 2286), (Bytes{2, 1, 1, 2, 2}));
  std::string text(r.output.begin(), r.output.end());
  EXPECT_NE(text.find("TONER-SAVING\x02ON"), std::string::npos);
  EXPECT_NE(text.find(std::string("\x00\x83\x16POSTCARD-TRANSFER-MODE\x05MODE1", 30)),
            std::string::npos);
}

}  // namespace
