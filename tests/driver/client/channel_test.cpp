// Module channel: frame bytes, response parsing, SIGPIPE safety, the probe,
// the child's arguments and descriptors, SIGTERM.
#include "driver/channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/client.h"
#include "standin.h"

namespace {

using standin::bytes;

// A pipe whose read end stands in for the module's command side (or whose
// write end stands in for its response side).
struct TestPipe {
  // -1 marks an end that is already closed. A test that closes an end itself must set it to -1, or
  // the destructor would close that number again, perhaps after it was reused.
  int r = -1, w = -1;
  TestPipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      r = fds[0];
      w = fds[1];
    }
  }
  ~TestPipe() {
    if (r >= 0) close(r);
    if (w >= 0) close(w);
  }
  // The write end is closed first, since read reports the end only when no writer is left;
  // otherwise the loop would block after the last byte. Nothing can be written to the pipe
  // afterwards.
  std::string drain() {
    close(w);
    w = -1;
    std::string out;
    char buf[8192];
    ssize_t n;
    while ((n = read(r, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }
  // Nobody reads while this writes, so the bytes must fit in the pipe's capacity or the call
  // blocks.
  void put(const std::string &s) const {
    ASSERT_EQ(write(w, s.data(), s.size()), (ssize_t)s.size());
  }
};

TEST(ChannelFrames, CommandFramesAreByteExact) {
  TestPipe p;
  qxprocChannel ch{p.w, -1, -1};
  // The length counts the terminating zero: 4 for A=1, and 5 for 4096 below.
  EXPECT_EQ(qxprocWriteCommand(&ch, QXPROC_CMD_SET_JOB_ATTR, "A=1", 4), 0);
  EXPECT_EQ(qxprocWriteCommand(&ch, QXPROC_CMD_SEND_DATA, "4096", 5), 0);
  EXPECT_EQ(qxprocWriteCommand(&ch, QXPROC_CMD_QUIT, nullptr, 0), 0);
  // A frame is a 16-bit id and a 16-bit payload length, both low byte first, then the payload.
  // Quit is 0xF0 with length 0 and ends after its header.
  EXPECT_EQ(p.drain(), bytes({0x03, 0x00, 0x04, 0x00, 0x41, 0x3D, 0x31, 0x00,        //
                              0x07, 0x00, 0x05, 0x00, 0x34, 0x30, 0x39, 0x36, 0x00,  //
                              0xF0, 0x00, 0x00, 0x00}));
}

TEST(ChannelFrames, LargestPayloadPassesAndLongerIsRefused) {
  TestPipe p;
  qxprocChannel ch{p.w, -1, -1};
  std::string big(QXPROC_MAX_PAYLOAD + 1, 'x');
  // The four bad calls must be refused before a byte is written. The drained size below has room
  // for just the one good frame, 4 + 32767 bytes.
  EXPECT_EQ(qxprocWriteCommand(&ch, 3, big.data(), QXPROC_MAX_PAYLOAD + 1), -1);
  EXPECT_EQ(qxprocWriteCommand(&ch, 3, big.data(), -1), -1);
  EXPECT_EQ(qxprocWriteCommand(&ch, 3, nullptr, 4), -1);
  EXPECT_EQ(qxprocWriteCommand(nullptr, 3, "a", 1), -1);
  // 32767 bytes fit the signed 16-bit length (the pipe holds 64 KiB).
  EXPECT_EQ(qxprocWriteCommand(&ch, 3, big.data(), QXPROC_MAX_PAYLOAD), 0);
  std::string got = p.drain();
  ASSERT_EQ(got.size(), 4u + QXPROC_MAX_PAYLOAD);
  // 32767 is 0x7FFF, so the length travels as FF 7F.
  EXPECT_EQ(got.substr(0, 4), bytes({0x03, 0x00, 0xFF, 0x7F}));
}

TEST(ChannelFrames, DataGoesUnframed) {
  TestPipe p;
  // The data starts with a zero byte, so the length argument must decide how much is sent.
  EXPECT_EQ(qxprocWriteData(p.w, "\x00\x01\x02", 3), 0);
  EXPECT_EQ(qxprocWriteData(p.w, "", 0), 0);
  EXPECT_EQ(qxprocWriteData(p.w, nullptr, 2), -1);
  EXPECT_EQ(p.drain(), bytes({0, 1, 2}));
}

// One response case: bytes on the response pipe, the id expected, and what
// the reader must give back.
struct ResponseCase {
  const char *name;
  std::string wire;
  int expected_id;
  int result;
  int len;
  std::string payload;
};

TEST(ChannelResponses, DecodedOrRefused) {
  const std::string ten = "0123456789";
  // A response header is six bytes: id, result and payload length, each 16 bits, low byte first,
  // the last two signed. FE FF is therefore the result -2, handed through unchanged, and FB FF the
  // length -5, which is refused. A broken response gives -1, length 0 and a null payload, so
  // callers can't tell it from a module that answered -1.
  const ResponseCase cases[] = {
      {"page info with payload", bytes({0x11, 0, 0, 0, 0x0A, 0}) + ten, 17, 0, 10, ten},
      {"result -1", bytes({0x03, 0, 0xFF, 0xFF, 0, 0}), 3, -1, 0, ""},
      {"other negative result", bytes({0x03, 0, 0xFE, 0xFF, 0, 0}), 3, -2, 0, ""},
      {"wrong id", bytes({0x06, 0, 0, 0, 0, 0}), 3, -1, 0, ""},
      {"short header", bytes({0x03, 0, 0}), 3, -1, 0, ""},
      {"nothing at all", "", 3, -1, 0, ""},
      {"negative length", bytes({0x11, 0, 0, 0, 0xFB, 0xFF}) + ten, 17, -1, 0, ""},
      {"payload cut short", bytes({0x11, 0, 0, 0, 0x0A, 0}) + "0123", 17, -1, 0, ""},
  };
  for (const ResponseCase &c : cases) {
    SCOPED_TRACE(c.name);
    TestPipe p;
    p.put(c.wire);
    // With the write end closed the short cases meet the end of the pipe; otherwise the reader
    // would wait for the missing bytes.
    close(p.w);
    p.w = -1;
    qxprocChannel ch{-1, p.r, -1};
    int len = 99;
    // Both outputs start with junk, so the checks prove that they are set on failure too. The free
    // below relies on it, as it must get null or a heap block.
    unsigned char *payload = reinterpret_cast<unsigned char *>(1);
    EXPECT_EQ(qxprocCheckResponse(&ch, c.expected_id, &len, &payload), c.result);
    EXPECT_EQ(len, c.len);
    if (c.payload.empty()) {
      EXPECT_EQ(payload, nullptr);
    } else {
      ASSERT_NE(payload, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char *>(payload), static_cast<size_t>(len)),
                c.payload);
      EXPECT_EQ(payload[len], 0);  // spare terminator
    }
    std::free(payload);
  }
}

TEST(ChannelResponses, UnwantedPayloadIsReadAndDropped) {
  TestPipe p;
  // Two responses lie back to back. If the three payload bytes were left unread, the second header
  // would be read starting at abc.
  p.put(bytes({0x11, 0, 0, 0, 3, 0}) + "abc" + bytes({0x01, 0, 0, 0, 0, 0}));
  qxprocChannel ch{-1, p.r, -1};
  EXPECT_EQ(qxprocCheckResponse(&ch, 17, nullptr, nullptr), 0);
  EXPECT_EQ(qxprocCheckResponse(&ch, 1, nullptr, nullptr), 0);  // still in step
}

int g_sigpipe_count = 0;
void count_sigpipe(int) {
  ++g_sigpipe_count;
}

TEST(ChannelSignals, ClosedPipeFailsWithoutSigpipeAndLeavesHostSettingsAlone) {
  struct sigaction act {
  }, old{};
  act.sa_handler = count_sigpipe;
  sigemptyset(&act.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &act, &old), 0);
  sigset_t mask_before, mask_after;
  // With a null set the call changes nothing and only reports the current mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &mask_before);

  TestPipe p;
  // Without a reader a write fails with EPIPE and would normally raise SIGPIPE as well.
  close(p.r);
  p.r = -1;
  qxprocChannel ch{p.w, -1, p.w};
  g_sigpipe_count = 0;
  EXPECT_EQ(qxprocWriteCommand(&ch, 1, nullptr, 0), -1);
  std::string data(100000, 'd');
  EXPECT_EQ(qxprocWriteData(p.w, data.data(), static_cast<int>(data.size())), -1);
  EXPECT_EQ(g_sigpipe_count, 0);

  pthread_sigmask(SIG_SETMASK, nullptr, &mask_after);
  EXPECT_EQ(sigismember(&mask_after, SIGPIPE), sigismember(&mask_before, SIGPIPE));
  struct sigaction now {};
  // Reads the disposition back, to show that the library did not swap the host's handler for its
  // own setting.
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, count_sigpipe);
  // A SIGPIPE of the host's own still reaches its handler.
  raise(SIGPIPE);
  EXPECT_EQ(g_sigpipe_count, 1);
  sigaction(SIGPIPE, &old, nullptr);
}

// A host that keeps SIGPIPE blocked itself: a SIGPIPE it had pending before
// stays pending (it is the host's), one raised by our failed writes does not
// stay behind; a write that succeeds leaves the pending set as it was.
TEST(ChannelSignals, HostBlockedSigpipeKeepsOnlyTheHostsOwn) {
  struct sigaction act {
  }, old{};
  act.sa_handler = count_sigpipe;
  sigemptyset(&act.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &act, &old), 0);
  sigset_t pipe_set, host_mask;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipe_set, &host_mask), 0);
  // True when a blocked SIGPIPE is waiting to be delivered.
  auto pending = [] {
    sigset_t set;
    sigemptyset(&set);
    sigpending(&set);
    return sigismember(&set, SIGPIPE) == 1;
  };
  g_sigpipe_count = 0;
  // The order matters: the signal raised in the second round stays pending until the mask is
  // restored, so the round without one has to come first.
  for (bool host_pending : {false, true}) {
    SCOPED_TRACE(host_pending);
    if (host_pending) raise(SIGPIPE);
    TestPipe open_pipe;
    qxprocChannel ok{open_pipe.w, -1, open_pipe.w};
    EXPECT_EQ(qxprocWriteCommand(&ok, 1, nullptr, 0), 0);
    EXPECT_EQ(pending(), host_pending);
    TestPipe p;
    close(p.r);
    p.r = -1;
    qxprocChannel ch{p.w, -1, p.w};
    EXPECT_EQ(qxprocWriteCommand(&ch, 1, nullptr, 0), -1);
    // Standard signals do not queue, so one raised by the failed write merges with the host's
    // pending one. The library has to know what was pending before the write to decide whether to
    // remove it.
    EXPECT_EQ(pending(), host_pending);
  }
  // Unblocking delivers exactly the host's own one.
  pthread_sigmask(SIG_SETMASK, &host_mask, nullptr);
  EXPECT_EQ(g_sigpipe_count, 1);
  sigaction(SIGPIPE, &old, nullptr);
}

TEST(ChannelSignals, DefaultSigpipeDispositionDoesNotKillTheHost) {
  struct sigaction dfl {
  }, old{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // The default action ends the process, so reaching the checks below is already part of the
  // result.
  ASSERT_EQ(sigaction(SIGPIPE, &dfl, &old), 0);
  TestPipe p;
  close(p.r);
  p.r = -1;
  qxprocChannel ch{p.w, -1, p.w};
  EXPECT_EQ(qxprocWriteCommand(&ch, 7, "1", 2), -1);
  EXPECT_EQ(qxprocWriteData(p.w, "x", 1), -1);
  sigaction(SIGPIPE, &old, nullptr);
}

using ChannelProcess = standin::Fixture;

TEST_F(ChannelProcess, ProbeFindsTheProgram) {
  EXPECT_EQ(qxprocCanExecModule(), 1);
}

TEST_F(ChannelProcess, HostThatIgnoresSigchldStillGetsModuleMode) {
  // With SIGCHLD ignored the kernel reaps children itself and waitpid fails;
  // the probe and the close must cope.
  struct sigaction ign {
  }, old{};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &ign, &old), 0);
  EXPECT_EQ(qxprocCanExecModule(), 1);
  qxpk *client = qxpkNew(0, output_fd_);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->mode, 1);
  EXPECT_EQ(qxpkSetJobAttr(client, "A=1"), 0);
  // Closing must report success although the child's exit status can no longer be had.
  EXPECT_EQ(qxpkDestroy(client), 0);
  sigaction(SIGCHLD, &old, nullptr);
}

TEST_F(ChannelProcess, ChildGetsItsArgumentsAndOnlyItsDescriptors) {
  // A descriptor of the host without close-on-exec must not reach the child.
  int stray = open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  int pid = 0, cmd = -1, res = -1, dat = -1;
  ASSERT_EQ(qxprocCreateProcess(&pid, &cmd, &res, &dat, 5, output_fd_), 0);
  // Without close-on-exec a module started later would inherit these ends and hold the pipes open
  // after this client or its module has gone.
  for (int fd : {cmd, res, dat}) EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

  qxprocChannel ch{cmd, res, dat};
  ASSERT_EQ(qxprocWriteCommand(&ch, QXPROC_CMD_QUIT, nullptr, 0), 0);
  int status = 0;
  // Waiting for the child first makes sure that what it recorded is complete before it is read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::vector<std::string> a = args();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[1], "--format=5");
  EXPECT_EQ(a[2], "--output=" + std::to_string(output_fd_));
  // Each of the three prefixes is nine characters long, so the number starts at index 9:
  // --cmd_fd=7 gives 7.
  int child_cmd = std::stoi(a[3].substr(9));
  int child_res = std::stoi(a[4].substr(9));
  int child_dat = std::stoi(a[5].substr(9));
  EXPECT_EQ(a[3].substr(0, 9), "--cmd_fd=");
  EXPECT_EQ(a[4].substr(0, 9), "--res_fd=");
  EXPECT_EQ(a[5].substr(0, 9), "--dat_fd=");

  std::vector<int> expected{output_fd_, child_cmd, child_res, child_dat};
  // Standard descriptors are expected in the child only if they are open in the test process.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) >= 0) expected.push_back(fd);
  std::sort(expected.begin(), expected.end());
  std::vector<int> got = fds();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  close(stray);
  close(cmd);
  close(res);
  close(dat);
}

TEST_F(ChannelProcess, BidiChildGetsTheOptionListArgument) {
  int pid = 0, cmd = -1, res = -1, dat = -1;
  // The semicolon and the blank must arrive inside one argument, the seventh, with no shell
  // splitting them.
  ASSERT_EQ(qxprocCreateProcess_BIDI(&pid, &cmd, &res, &dat, 0, output_fd_, "a=1;b c=2"), 0);
  close(cmd);  // the end of the command pipe ends the stand-in
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::vector<std::string> a = args();
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a[6], "--opt_list=a=1;b c=2");
  close(res);
  close(dat);
}

TEST_F(ChannelProcess, TermProcessSendsSigterm) {
  // kill would take 0 as the caller's own process group and -5 as group 5, so such values must be
  // refused before they reach it.
  EXPECT_EQ(qxprocTermProcess(0), -1);
  EXPECT_EQ(qxprocTermProcess(-5), -1);
  int pid = 0, cmd = -1, res = -1, dat = -1;
  ASSERT_EQ(qxprocCreateProcess(&pid, &cmd, &res, &dat, 0, output_fd_), 0);
  EXPECT_EQ(qxprocTermProcess(pid), 0);
  int status = 0;
  // qxprocTermProcess only sends the signal; reaping the child is left to the caller.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  close(cmd);
  close(res);
  close(dat);
}

}  // namespace
