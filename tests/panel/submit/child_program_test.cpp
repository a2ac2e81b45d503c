// The child process that runs lpr and lpoptions: its result reflects the
// program's exit, it inherits nothing from the host but the standard
// descriptors and default signal handling, and an interrupted wait does not
// turn into a failure or a lost child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "panel/submit/submit-private.h"

namespace {

using telv::panel::run_program;

int sh(const std::string &script) {
  return run_program("/bin/sh", {"sh", "-c", script});
}

TEST(RunProgram, ResultFollowsTheExitStatus) {
  struct Case {
    const char *script;
    int result;
  } cases[] = {{"exit 0", 0}, {"exit 1", -1}, {"exit 127", -1}, {"kill -TERM $$", -1}};
  for (const Case &c : cases) EXPECT_EQ(sh(c.script), c.result) << c.script;
}

TEST(RunProgram, AProgramThatCannotBeRunIsAFailure) {
  EXPECT_EQ(run_program("/nonexistent/lpr", {"lpr"}), -1);
  EXPECT_EQ(run_program("/bin/sh", {}), -1);
}

TEST(RunProgram, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  // Shell syntax in an argument stays text: nothing is expanded or run.
  const std::string marker = "::panel-submit-marker::";
  EXPECT_EQ(run_program("/bin/sh",
                        {"sh", "-c", "test \"$1\" = '$(touch /x); a b'", "sh", "$(touch /x); a b"}),
            0);
  EXPECT_EQ(run_program("/usr/bin/test", {"test", marker, "=", marker}), 0);
}

TEST(RunProgram, NoDescriptorButTheStandardThreeIsInherited) {
  int fd = open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(fd, 0);
  int high = fcntl(fd, F_DUPFD, 200);
  ASSERT_GE(high, 200);
  std::string check = "test ! -e /proc/self/fd/" + std::to_string(fd) +
                      " && test ! -e /proc/self/fd/" + std::to_string(high) +
                      " && test -e /proc/self/fd/2";
  EXPECT_EQ(sh(check), 0);
  close(high);
  close(fd);
}

TEST(RunProgram, ChildStartsWithNoBlockedOrIgnoredSignals) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGCHLD);
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &block, &old), 0);
  struct sigaction ignore {
  }, old_pipe{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  int blocked = sh("grep -Eq '^SigBlk:[[:space:]]*0+$' /proc/self/status");
  int ignored = sh("grep -Eq '^SigIgn:[[:space:]]*0+$' /proc/self/status");
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  EXPECT_EQ(blocked, 0);
  EXPECT_EQ(ignored, 0);
}

volatile sig_atomic_t g_alarms = 0;
void on_alarm(int) {
  g_alarms = g_alarms + 1;
}

TEST(RunProgram, InterruptedWaitIsResumed) {
  struct sigaction act {
  }, old{};
  act.sa_handler = on_alarm;  // no SA_RESTART: waitpid fails with EINTR
  ASSERT_EQ(sigaction(SIGALRM, &act, &old), 0);
  struct itimerval every {};
  every.it_interval.tv_usec = 20000;
  every.it_value.tv_usec = 20000;
  setitimer(ITIMER_REAL, &every, nullptr);
  // The child runs until it has seen the parent interrupted several times.
  int result = sh("i=0; while [ $i -lt 50 ]; do i=$((i+1)); sleep 0.01; done; exit 0");
  struct itimerval off {};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_GT(g_alarms, 2);
  EXPECT_EQ(result, 0);
}

}  // namespace
