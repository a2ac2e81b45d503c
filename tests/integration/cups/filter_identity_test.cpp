// Who a job belongs to: the user the print system authenticated, and the
// jobs that are refused when it authenticated nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/cups-filter/filter.h"

namespace {

using telv::filter::FilterArgs;

TEST(FilterIdentity, AuthenticatedOnlyWhenCupsNamedTheJobsUser) {
  struct Case {
    const char *user;           // argv[2]
    const char *auth_username;  // AUTH_USERNAME; nullptr: not set
    const char *expected;
  };
  const Case cases[] = {
      {"alice", "alice", "alice"},
      {"alice", nullptr, ""},  // the stock policy: a claimed name
      {"alice", "", ""},
      {"alice", "bob", ""},  // a mismatch is not trusted either way
  };
  for (const Case &c : cases) {
    FilterArgs args;
    args.user = c.user;
    EXPECT_EQ(telv::filter::authenticated_user(args, c.auth_username), c.expected)
        << c.user << " / " << (c.auth_username ? c.auth_username : "(unset)");
  }
}

TEST(FilterIdentity, JobsThatNeedCredentialsAreNamed) {
  struct Case {
    const char *attributes;
    int queue_status;
    bool refused;
  };
  const Case cases[] = {
      {"PageSize=A4;QXJobExecMode=print", 0, false},
      {"PageSize=A4;QXJobExecMode=secured", 0, true},
      {"QXJobExecMode=Secured;PageSize=A4", 0, true},
      {"QXJobExecMode=secured;QXJobExecMode=print", 0, false},  // the last one counts
      {"QXDocName=QXJobExecMode=secured", 0, false},            // a value, not the key
      {"PageSize=A4", 1, true},
      {"PageSize=A4", 2, true},
      // The exemption of mono jobs from department accounting.
      {"QXDisableJobAccountingBW=True;QXColorMode=Mono;ColorDevice=true", 1, false},
      {"QXDisableJobAccountingBW=True;QXColorMode=Mono;ColorDevice=true", 2, true},
      {"QXDisableJobAccountingBW=True;QXColorMode=color;ColorDevice=true", 1, true},
      {"QXDisableJobAccountingBW=True;QXColorMode=Mono;ColorDevice=false", 1, true},
      {"QXDisableJobAccountingBW=True;QXColorMode=Mono;ColorDevice=true;QXJobExecMode=secured", 1,
       true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(!telv::filter::credentials_refusal(c.attributes, c.queue_status).empty(), c.refused)
        << c.attributes << " status " << c.queue_status;
  }
}

// The status file is read as the job module reads it: a file of root's in a
// folder of root's.
TEST(FilterIdentity, QueueStatusFromTheAccountFolder) {
  if (getuid() != 0) GTEST_SKIP() << "the status file must be root's";
  char tmpl[] = "/tmp/telv-filter-account-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/status") << "<mfp>ON</mfp>\n<desk>U_ON</desk>\n<office>OFF</office>\n";
  ASSERT_EQ(chmod((dir + "/status").c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir.c_str(), 01733), 0);
  const std::pair<const char *, int> cases[] = {
      {"mfp", 1}, {"desk", 2}, {"office", 0}, {"other", 0}, {"", 0}};
  for (const auto &[queue, status] : cases)
    EXPECT_EQ(telv::filter::queue_account_status(dir, queue), status) << queue;
  EXPECT_EQ(telv::filter::queue_account_status(dir, nullptr), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
