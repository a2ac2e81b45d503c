// Module client when the module misbehaves: it dies at any point of a job,
// answers with a wrong id, cuts an answer short or announces a negative
// length. Every case must end with -1 results, no hang, no SIGPIPE death of
// the host, and the module reaped.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/client.h"
#include "standin.h"

namespace {

class ModuleFault : public standin::Fixture {
 protected:
  void SetUp() override {
    standin::Fixture::SetUp();
    // The host's default: a SIGPIPE that reached the process would end it.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGPIPE, &dfl, &old_);
  }
  void TearDown() override {
    sigaction(SIGPIPE, &old_, nullptr);
    standin::Fixture::TearDown();
  }
  struct sigaction old_ {};
};

// One step of a job; `buffers_only` marks a step that does no I/O and so
// still succeeds after the module has gone.
struct Step {
  const char *name;
  int commands;  // channel commands the step sends
  bool buffers_only;
  std::function<int(qxpk *)> run;
};

const std::string kData(8192, 'd');

std::vector<Step> job_steps() {
  return {
      {"SetJobAttr", 1, false, [](qxpk *c) { return qxpkSetJobAttr(c, "A=1"); }},
      {"GetPageInfo", 1, false,
       [](qxpk *c) {
         PageInfo info{};
         return qxpkGetPageInfo(c, &info);
       }},
      {"StartOutput", 1, false, [](qxpk *c) { return qxpkStartOutput(c); }},
      {"SendData 8192", 2, false, [](qxpk *c) { return qxpkSendData(c, kData.data(), 8192); }},
      {"SendData 100", 0, true, [](qxpk *c) { return qxpkSendData(c, kData.data(), 100); }},
      {"NextPage", 2, false, [](qxpk *c) { return qxpkNextPage(c); }},
      {"SetPageAttr", 1, false, [](qxpk *c) { return qxpkSetPageAttr(c, "P=1"); }},
      {"SendData 5000", 1, false, [](qxpk *c) { return qxpkSendData(c, kData.data(), 5000); }},
      {"EndOutput", 2, false, [](qxpk *c) { return qxpkEndOutput(c); }},
  };
}

// Runs the job steps against `client`; the index of the first failing step
// (steps.size() when none fails) and whether every I/O step after it failed.
struct Outcome {
  size_t first_failure;
  bool later_all_failed;
};

Outcome run_job(qxpk *client, const std::vector<Step> &steps) {
  Outcome out{steps.size(), true};
  for (size_t i = 0; i < steps.size(); ++i) {
    int r = steps[i].run(client);
    if (out.first_failure == steps.size()) {
      if (r != 0) out.first_failure = i;
    } else if (!steps[i].buffers_only && r != -1) {
      out.later_all_failed = false;
    }
  }
  return out;
}

TEST_F(ModuleFault, ModuleDyingAtAnyCommandFailsTheJobAndIsReaped) {
  std::vector<Step> steps = job_steps();
  int total = 0;
  for (const Step &s : steps) total += s.commands;
  testing::internal::CaptureStderr();
  for (int die_at = 1; die_at <= total; ++die_at) {
    SCOPED_TRACE("module dies on command " + std::to_string(die_at));
    use_prefix("die" + std::to_string(die_at));
    setenv("STANDIN_DIE_AT", std::to_string(die_at).c_str(), 1);
    qxpk *client = qxpkNew(0, output_fd_);
    ASSERT_NE(client, nullptr);
    int pid = client->pid;

    // The step that sends command number die_at fails first.
    size_t expected = 0;
    for (int sent = 0; expected < steps.size(); ++expected) {
      sent += steps[expected].commands;
      if (sent >= die_at) break;
    }
    Outcome out = run_job(client, steps);
    EXPECT_EQ(out.first_failure, expected) << steps[expected].name;
    EXPECT_TRUE(out.later_all_failed);
    // Quit fails, or lands in the pipe of a module that is still exiting.
    int destroyed = qxpkDestroy(client);
    EXPECT_TRUE(destroyed == 0 || destroyed == -1);
    EXPECT_TRUE(standin::process_gone(pid));
  }
  testing::internal::GetCapturedStderr();
}

// A command written to a module that has already ended fails at once and
// says which call failed. (Whether a write in the loop above still lands in
// the pipe of a module that is exiting depends on timing, so the message is
// checked here, after the module is known to be gone.)
TEST_F(ModuleFault, CommandToAModuleThatHasEndedIsReported) {
  setenv("STANDIN_DIE_AT", "1", 1);
  qxpk *client = qxpkNew(0, output_fd_);
  ASSERT_NE(client, nullptr);
  int pid = client->pid;
  EXPECT_EQ(qxpkSetJobAttr(client, "A=1"), -1);
  standin::wait_until_dead(pid);
  testing::internal::CaptureStderr();
  EXPECT_EQ(qxpkEndOutput(client), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR: qxpklib -->qxpkEndOutput\n"), std::string::npos) << err;
  qxpkDestroy(client);
}

TEST_F(ModuleFault, ModuleDyingWhileReadingDataFailsTheNextChunk) {
  setenv("STANDIN_DIE_IN_DATA", "1", 1);
  qxpk *client = qxpkNew(0, output_fd_);
  ASSERT_NE(client, nullptr);
  int pid = client->pid;
  std::string big(40000, 'b');
  // The first chunk is answered before its data is read; the second finds
  // the module gone.
  EXPECT_EQ(qxpkSendData(client, big.data(), static_cast<int>(big.size())), -1);
  standin::wait_until_dead(pid);
  EXPECT_EQ(qxpkSendData(client, big.data(), static_cast<int>(big.size())), -1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(qxpkFlushSendData(client), -1);
  EXPECT_EQ(client->buffered, 0);
  EXPECT_EQ(qxpkNextPage(client), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: qxpklib -->qxpkFlushSendData\n\nERROR: qxpklib -->qxpkNextPage\n\n");
  EXPECT_EQ(qxpkDestroy(client), -1);
  EXPECT_TRUE(standin::process_gone(pid));
}

TEST_F(ModuleFault, KilledModuleFailsEveryOperation) {
  qxpk *client = qxpkNew(0, output_fd_);
  ASSERT_NE(client, nullptr);
  int pid = client->pid;
  ASSERT_EQ(qxpkSetJobAttr(client, "A=1"), 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  standin::wait_until_dead(pid);
  Outcome out = run_job(client, job_steps());
  EXPECT_EQ(out.first_failure, 0u);
  EXPECT_TRUE(out.later_all_failed);
  EXPECT_EQ(qxpkDestroy(client), -1);
  EXPECT_TRUE(standin::process_gone(pid));
}

// A malformed answer to one command, and the client call that must fail.
TEST_F(ModuleFault, MalformedAnswersFail) {
  struct Case {
    const char *setting;
    const char *value;
    std::function<int(qxpk *)> call;
  };
  PageInfo info{};
  std::strcpy(info.page_name, "kept");
  const Case cases[] = {
      {"STANDIN_WRONG_ID", "3", [](qxpk *c) { return qxpkSetJobAttr(c, "A=1"); }},
      {"STANDIN_WRONG_ID", "1", [](qxpk *c) { return qxpkStartOutput(c); }},
      {"STANDIN_WRONG_ID", "7", [](qxpk *c) { return qxpkSendData(c, kData.data(), 4096); }},
      {"STANDIN_TRUNCATE", "17", [&info](qxpk *c) { return qxpkGetPageInfo(c, &info); }},
      {"STANDIN_NEGLEN", "17", [&info](qxpk *c) { return qxpkGetPageInfo(c, &info); }},
  };
  int index = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.setting) + "=" + c.value);
    use_prefix("bad" + std::to_string(index++));
    for (const char *name : standin::kSettings) unsetenv(name);
    setenv(c.setting, c.value, 1);
    qxpk *client = qxpkNew(0, output_fd_);
    ASSERT_NE(client, nullptr);
    int pid = client->pid;
    EXPECT_EQ(c.call(client), -1);
    EXPECT_STREQ(info.page_name, "kept");
    qxpkDestroy(client);  // Quit may or may not still be writable
    EXPECT_TRUE(standin::process_gone(pid));
  }
}

TEST_F(ModuleFault, EachModuleInheritsOnlyItsOwnDescriptors) {
  std::string first = use_prefix("first");
  qxpk *a = qxpkNew(0, output_fd_);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(qxpkSetJobAttr(a, "A=0"), 0);  // the first module is up and recording
  std::string second = use_prefix("second");
  qxpk *b = qxpkNew(0, output_fd_);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(qxpkSetJobAttr(b, "B=1"), 0);  // the second module is up and recording

  // Both modules see the same count: stdio, the output and their own three
  // pipe ends; the second holds none of the first client's pipe ends.
  EXPECT_EQ(fds(first).size(), fds(second).size());
  std::vector<int> second_fds = fds(second);
  std::vector<std::string> second_args = args(second);
  std::vector<int> given{output_fd_};
  for (int i = 3; i <= 5; ++i) given.push_back(std::stoi(second_args[i].substr(9)));
  for (int fd : second_fds)
    EXPECT_TRUE(fd <= 2 || std::find(given.begin(), given.end(), fd) != given.end())
        << "descriptor " << fd << " leaked into the module";

  // The first module dies; its client notices at once although the second
  // module is still running.
  int pid_a = a->pid;
  ASSERT_EQ(kill(pid_a, SIGKILL), 0);
  standin::wait_until_dead(pid_a);
  EXPECT_EQ(qxpkSetJobAttr(a, "A=1"), -1);
  EXPECT_EQ(qxpkDestroy(a), -1);
  EXPECT_TRUE(standin::process_gone(pid_a));
  EXPECT_EQ(qxpkSetJobAttr(b, "B=2"), 0);
  EXPECT_EQ(qxpkDestroy(b), 0);
}

}  // namespace
