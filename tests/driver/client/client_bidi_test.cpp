// Bidirectional client against the stand-in bidi program.
#include <gtest/gtest.h>

#include <string>

#include "driver/client.h"
#include "standin.h"

namespace {

using standin::bytes;
using standin::frame;

using BidiClient = standin::Fixture;

TEST_F(BidiClient, FramesCarryTheIntAndQuitCarriesFourZeroBytes) {
  qxpk *client = qxpkbidiNew(2, output_fd_, "QXDeviceType=1;Duplex=True");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->mode, 1);
  // Copied now because the client is freed by the destroy call, while the pid is still needed
  // afterwards.
  int pid = client->pid;
  EXPECT_EQ(qxpkBidiStart(client, 5), 0);
  // Four different bytes make the order visible: 0x01020304 is sent as 4, 3, 2, 1.
  EXPECT_EQ(qxpkBidiCmdCtrl(client, 0x01020304), 0);
  EXPECT_EQ(qxpkBidiDestroy(client), 0);
  EXPECT_TRUE(standin::process_gone(pid));

  // The ints travel in host byte order (little-endian here).
  EXPECT_EQ(commands(), frame(18, bytes({5, 0, 0, 0})) + frame(19, bytes({4, 3, 2, 1})) +
                            frame(240, bytes({0, 0, 0, 0})));
  std::vector<std::string> a = args();
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a[1], "--format=2");
  EXPECT_EQ(a[6], "--opt_list=QXDeviceType=1;Duplex=True");
}

TEST_F(BidiClient, FailuresAndAGoneProgram) {
  // Set before the client is created, since the program gets its environment when it starts. 19 is
  // the id of the CmdCtrl command, so Start still succeeds.
  setenv("STANDIN_FAIL", "19", 1);
  qxpk *client = qxpkbidiNew(0, output_fd_, nullptr);
  ASSERT_NE(client, nullptr);
  int pid = client->pid;
  EXPECT_EQ(qxpkBidiStart(client, 1), 0);
  EXPECT_EQ(qxpkBidiCmdCtrl(client, 1), -1);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  standin::wait_until_dead(pid);
  EXPECT_EQ(qxpkBidiStart(client, 1), -1);
  // Quit can't be delivered any more, hence -1, but the program is still reaped and the client
  // released.
  EXPECT_EQ(qxpkBidiDestroy(client), -1);
  EXPECT_TRUE(standin::process_gone(pid));
  // A null option list reaches the program as an empty value; the argument is not left out.
  EXPECT_EQ(args().back(), "--opt_list=");

  EXPECT_EQ(qxpkBidiStart(nullptr, 1), -1);
  EXPECT_EQ(qxpkBidiCmdCtrl(nullptr, 1), -1);
  EXPECT_EQ(qxpkBidiDestroy(nullptr), 0);
}

}  // namespace
